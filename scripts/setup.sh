#!/usr/bin/env bash
# Installs everything needed to build, run and test Brellowmarsh on Debian 12: the Debian packages
# (only when one is missing) and the npm packages from the committed lock. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/npm-ci.sh

DEBIAN_PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config git
  libboost-json1.81-dev libcurl4-openssl-dev libbrotli-dev brotli libglib2.0-dev libxxhash-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang-format
  # real-window and browser tests
  xvfb xauth webkit2gtk-driver chromium imagemagick xdotool dbus-x11 xclip
  # the window tests ask the window to close as a window manager would (python3 with libX11) and
  # start a private session bus (dbus-daemon)
  python3 libx11-6 dbus-daemon
  # a real window manager where a test closes the window with Alt+F4 as a user does (xprop tells
  # when it runs)
  openbox x11-utils
  # the set-up test's proxy makes its own certificate authority
  openssl
  # Korean typed through a real input method in the window tests: ibus with its Hangul engine and
  # its GTK 3 module, and the settings store the engine reads its start mode from
  ibus ibus-gtk3 ibus-hangul dconf-gsettings-backend
  # real readers for exported files (Word through pandoc, PDF page size through pdfinfo); a Word
  # export laid out in pages by LibreOffice's writer, headless (the GUI-free build: no toolkit)
  pandoc poppler-utils libreoffice-writer-nogui
  # checks of the installed desktop files: the launcher entry, the AppStream description, and the
  # map file type through the shared MIME database (xdg-mime reads it through File::MimeInfo)
  desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl
  # fonts: Noto CJK, the Korean fallback behind the bundled Pretendard, whose Noto Serif CJK KR and
  # Noto Sans CJK KR stand in for the font menu's Windows faces; Nanum, the menu's 나눔고딕 and 나눔명조
  fonts-noto-cjk fonts-nanum
  # bench
  hyperfine
)

# Node.js and npm: the machine's own when present (Debian's npm conflicts with other Node builds).
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  DEBIAN_PACKAGES+=(nodejs npm)
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi

missing=()
for p in "${DEBIAN_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The locked build and test tools need a newer Node.js than some systems bring (Debian 12's own is
# 18; package.json's "engines" says which). Then the system's npm installs the official Node.js
# build and npm from the npm registry, checked against the integrity hashes of tools/node's lock,
# into tools/node; the system's Node.js stays as it is, and the scripts put the one in tools/node
# first on PATH (scripts/node-env.sh).
export PATH=${PATH//"$PWD/tools/node/bin:"/}
wanted=
if ! wanted=$(node scripts/node-ok.cjs); then
  tools_hash=$(sha256sum tools/node/package-lock.json | cut -d' ' -f1)
  if [ "$(cat tools/node/node_modules/.bm-lock-hash 2>/dev/null)" != "$tools_hash" ]; then
    echo "setup: Node.js $(node --version) is older than the build tools accept ($wanted);" \
      "installing Node.js into tools/node"
    bm_npm_ci tools/node "Node.js and npm into tools/node"
    echo "$tools_hash" > tools/node/node_modules/.bm-lock-hash
  fi
  # npm links no program named "node", so the folder put on PATH is ours. Of the Node.js packages
  # only the one for this machine's processor is installed.
  mkdir -p tools/node/bin
  for node_bin in tools/node/node_modules/node-linux-*/bin/node; do
    if [ -x "$node_bin" ]; then ln -sfn "../${node_bin#tools/node/}" tools/node/bin/node; fi
  done
  ln -sfn ../node_modules/npm/bin/npm-cli.js tools/node/bin/npm
  ln -sfn ../node_modules/npm/bin/npx-cli.js tools/node/bin/npx
fi
. scripts/node-env.sh
if ! node scripts/node-ok.cjs >/dev/null; then
  echo "setup: found no Node.js $wanted for this machine ($(uname -m)); install one and run again" >&2
  exit 1
fi

# npm packages: reinstall only when the lock changed since the last install.
lock_hash=$(sha256sum package-lock.json | cut -d' ' -f1)
if [ "$(cat node_modules/.bm-lock-hash 2>/dev/null)" != "$lock_hash" ]; then
  bm_npm_ci . "the npm packages"
  echo "$lock_hash" > node_modules/.bm-lock-hash
fi
