#!/usr/bin/env bash
# Sets up, builds and runs every test: formatting and type checks, the core unit tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, the page's unit tests, the MCP server against the
# official SDK client, the page in Chromium and the real window under Xvfb.
set -uo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C.UTF-8

scripts/setup.sh || exit 1
. scripts/node-env.sh
JOBS=$(nproc)
failed=()
passed=0

# Runs node's test runner over a folder, when the folder has tests.
node_tests() {
  local dir=$1
  shift
  compgen -G "$dir/*.test.mjs" >/dev/null || { echo "(no tests in $dir)"; return 0; }
  node --test "$@" "$dir"/*.test.mjs
}

step() {
  local name=$1
  shift
  echo
  echo "=== $name"
  local start=$SECONDS
  if "$@"; then
    passed=$((passed + 1))
    echo "=== $name: ok ($((SECONDS - start)) s)"
  else
    failed+=("$name")
    echo "=== $name: FAILED ($((SECONDS - start)) s)"
  fi
}

format_check() {
  git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.hpp' |
    xargs -0 -r clang-format --dry-run -Werror &&
    npx prettier --check --log-level warn .
}

core_tests() {
  cmake -S . -B build-asan -G Ninja -DBM_APP=OFF -DBM_SANITIZE=ON -DBM_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null &&
    ninja -C build-asan core_tests &&
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --test-dir build-asan --output-on-failure -j "$JOBS" --timeout 600
}

# A few seconds of each fuzz target under the sanitizers, with a fixed seed so that a failure can be
# replayed (tools/fuzz/run.sh runs longer and with other seeds), then the outline parser against
# its second implementation.
fuzz_smoke() {
  ninja -C build-asan fuzz_core || return 1
  local target
  for target in json outline doc mcp store; do
    build-asan/fuzz_core "$target" 3 1 || return 1
  done
  python3 tools/fuzz/outline_diff.py build-asan/fuzz_core 2 1
}

app_build() {
  cmake -S . -B build -G Ninja -DBM_TESTS=OFF >/dev/null && ninja -C build
}

step "format" format_check
step "typecheck" npx tsc --noEmit -p tsconfig.json
step "page unit tests" npx vitest run
step "set-up scripts" node_tests tests/setup
# The application first: the core tests' MCP self-test starts the real executable.
step "application build" app_build
step "core unit tests (sanitizers)" core_tests
step "fuzz smoke (sanitizers)" fuzz_smoke
if [ -x build/brellowmarsh ]; then
  step "mcp (SDK client)" node_tests tests/mcp --test-concurrency="$JOBS"
  step "page in Chromium" node_tests tests/browser
  step "real window" xvfb-run -a -s "-screen 0 1280x800x24" bash -c "$(declare -f node_tests); node_tests tests/window --test-concurrency=1"
fi

echo
echo "test layers: $passed passed, ${#failed[@]} failed"
if [ "${#failed[@]}" -gt 0 ]; then
  printf 'failed: %s\n' "${failed[@]}"
  exit 1
fi
