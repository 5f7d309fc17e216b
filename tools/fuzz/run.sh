#!/usr/bin/env bash
# Builds the fuzz driver against the sanitizer build of the core and runs it.
#   bash tools/fuzz/run.sh <target> <seconds> [seed]    (targets: json outline doc mcp store all)
#   bash tools/fuzz/run.sh time                         (large adversarial inputs, release build)
#   python3 tools/fuzz/outline_diff.py build-asan/fuzz_core 50   (outline parser, differential)
# The sanitizer build must exist: cmake -S . -B build-asan -G Ninja -DBM_APP=OFF -DBM_SANITIZE=ON
# -DCMAKE_BUILD_TYPE=Debug && ninja -C build-asan bm_core
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BM_FUZZ_BUILD:-build-asan}
flags=(-std=c++20 -g -O1 -Isrc -Ibench -DBOOST_JSON_NO_LIB $(pkg-config --cflags glib-2.0 gio-2.0))
if [[ "${1:-}" == time ]]; then
  build=${BM_FUZZ_BUILD:-build}
  flags+=(-O2)
else
  flags+=(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
fi
ninja -C "$build" bm_core >/dev/null
out="$build/fuzz_core"
g++ "${flags[@]}" tools/fuzz/fuzz_core.cpp "$build/libbm_core.a" -o "$out" \
  -lboost_json -lboost_container $(pkg-config --libs glib-2.0 gio-2.0 libbrotlidec libbrotlienc) -lpthread
exec "$out" "$@"
