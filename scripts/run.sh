#!/usr/bin/env bash
# Sets up, builds and opens the editor window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/brellowmarsh "$@"
