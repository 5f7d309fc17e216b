# Sourced by the scripts, from the repository's root. Puts first on PATH the Node.js that setup.sh
# installed into tools/node when the system's own is older than the locked build and test tools
# accept (package.json's "engines"); the system's Node.js stays as it is.
BM_TOOLS_NODE_BIN=$PWD/tools/node/bin
if [ -x "$BM_TOOLS_NODE_BIN/node" ] && ! { command -v node >/dev/null && node scripts/node-ok.cjs >/dev/null; }; then
  # The npm in tools/node reads its own global configuration, and its Node.js trusts only the
  # certificates built into it: behind a proxy that inspects HTTPS, it gets the system npm's global
  # configuration and certificate file, and the system's certificates, as the system's npm has them.
  if [ -z "${npm_config_globalconfig:-}${NPM_CONFIG_GLOBALCONFIG:-}" ] && command -v npm >/dev/null; then
    bm_npm_config=$(npm config get globalconfig cafile 2>/dev/null || true)
    while IFS='=' read -r bm_key bm_value; do
      case "$bm_key:$bm_value" in
        globalconfig:?*) export npm_config_globalconfig="$bm_value" ;;
        cafile:null | cafile:undefined | cafile:) ;;
        cafile:*) [ -n "${npm_config_cafile:-}${NPM_CONFIG_CAFILE:-}" ] || export npm_config_cafile="$bm_value" ;;
      esac
    done <<EOF
$bm_npm_config
EOF
    unset bm_npm_config bm_key bm_value
  fi
  # The file OpenSSL, and with it the system's Node.js, reads its trusted certificates from.
  bm_system_certs=${SSL_CERT_FILE:-/etc/ssl/certs/ca-certificates.crt}
  if [ -z "${NODE_EXTRA_CA_CERTS:-}" ] && [ -r "$bm_system_certs" ]; then
    export NODE_EXTRA_CA_CERTS="$bm_system_certs"
  fi
  unset bm_system_certs
  export PATH="$BM_TOOLS_NODE_BIN:$PATH"
fi
