#!/usr/bin/env bash
# Builds the executable at build/brellowmarsh (the page included).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/node-env.sh
cmake -S . -B build -G Ninja -DBM_TESTS=OFF >/dev/null
ninja -C build
