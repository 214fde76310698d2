#!/usr/bin/env bash
# Sets up, builds and starts the broadcasting assistant from its program folder. Only the
# programs and the staged program folder are built, not the tests or the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target program_folder
exec build/default/program/speaker
