# Sourced by setup.sh (bash). `bm_npm_ci <folder> <what>` installs the folder's npm packages from
# its lock (`npm ci`). When that fails it says what was being installed, with which npm and Node.js,
# through which registry, proxy and certificate file, and what npm's log holds about the failure:
# npm itself may print no more than "Exit handler never called!" when a connection fails.
bm_npm_ci() {
  local dir=$1 what=$2 status=0 since
  since=$(mktemp)
  (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error) || status=$?
  if [ "$status" -ne 0 ]; then bm_npm_ci_report "$dir" "$what" "$status" "$since" || true; fi
  rm -f "$since"
  return "$status"
}

bm_npm_ci_report() {
  local dir=$1 what=$2 status=$3 since=$4 key value log
  local -A c=([registry]=? [https-proxy]=null [proxy]=null [cafile]=null [globalconfig]=? [logs-dir]=null [cache]=null)
  # A proxy's address may carry a user name and password: they are left out.
  while IFS='=' read -r key value; do
    [ -n "$key" ] && c[$key]=$value
  done <<<"$(cd "$dir" && npm config get registry https-proxy proxy cafile globalconfig logs-dir cache 2>/dev/null |
    sed -E 's#(://)[^/@]*@#\1#' || true)"
  local proxy=${c[https-proxy]}
  [ "$proxy" != null ] || proxy=${c[proxy]}
  local logs=${c[logs-dir]}
  [ "$logs" != null ] && [ "$logs" != undefined ] || logs=${c[cache]}/_logs
  # The oldest log since the install began is its own; the questions above wrote later ones.
  log=$(find "$logs" -maxdepth 1 -name '*-debug-*.log' -newer "$since" 2>/dev/null | sort | head -n 1 || true)
  {
    echo "setup: installing $what failed: 'npm ci' in $dir ended with status $status" \
      "(npm $(cd "$dir" && npm --version 2>/dev/null || true) on Node.js $(node --version 2>/dev/null || true))."
    echo "setup: registry ${c[registry]}; proxy ${proxy/#null/none}; certificate file ${c[cafile]/#null/none};" \
      "global npm configuration ${c[globalconfig]}."
    if [ -n "$log" ]; then
      echo "setup: what npm's log ($log) says of the failure:"
      { grep -E ' (error|warn|verbose stack|verbose cause) |fail|ERR|E[A-Z]{4,}' "$log" || true; } |
        grep -v -E '^[0-9]+ (timing |silly |verbose stack +at )' | sed -E 's#(://)[^/@ ]*@#\1#g' | tail -n 12 | sed 's/^/  /'
      if grep -q -E 'CERT|SELF_SIGNED|UNABLE_TO_VERIFY|certificate' "$log"; then
        echo "setup: the certificate was not trusted. Behind a proxy that inspects HTTPS, add its" \
          "certificate to the system's (update-ca-certificates) or name it as cafile in ${c[globalconfig]}."
      fi
    fi
  } >&2
}
