#!/usr/bin/env bash
# Builds the fuzz driver (CMake option BM_FUZZ) and runs it.
#   bash tools/fuzz/run.sh <target> <seconds> [seed]    (targets: json outline doc mcp store all)
#   bash tools/fuzz/run.sh time                         (large adversarial inputs, release build)
#   python3 tools/fuzz/outline_diff.py build-asan/fuzz_core 50   (outline parser, differential)
# The targets run in the sanitizer build (build-asan), the timing in a release build of its own;
# BM_FUZZ_BUILD names another build folder.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [[ "${1:-}" == time ]]; then
  build=${BM_FUZZ_BUILD:-build-fuzz-release}
  flags=(-DCMAKE_BUILD_TYPE=Release)
else
  build=${BM_FUZZ_BUILD:-build-asan}
  flags=(-DBM_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
fi
cmake -S . -B "$build" -G Ninja -DBM_APP=OFF -DBM_FUZZ=ON "${flags[@]}" >/dev/null
ninja -C "$build" fuzz_core >/dev/null
exec "$build/fuzz_core" "$@"
