# Sourced by the scripts, from the repository's root. Puts first on PATH the Node.js that setup.sh
# installed into tools/node when the system's own is older than the locked build and test tools
# accept (package.json's "engines"); the system's Node.js stays as it is.
BM_TOOLS_NODE_BIN=$PWD/tools/node/bin
if [ -x "$BM_TOOLS_NODE_BIN/node" ] && ! { command -v node >/dev/null && node scripts/node-ok.cjs >/dev/null; }; then
  export PATH="$BM_TOOLS_NODE_BIN:$PATH"
fi
