#!/usr/bin/env bash
# Sets up, builds and starts the broadcasting assistant from its program folder. Only the
# programs and the staged program folder are built, not the tests or the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# A first build starts from nothing: precompiled headers, sources compiled in batches and the
# mold linker make it about twice as fast. A build folder that exists keeps the choices it was
# made with.
if [ -f build/default/CMakeCache.txt ]; then
  cmake --preset default >/dev/null
else
  cmake --preset default -DSPEAKER_PRECOMPILED_HEADERS=ON -DSPEAKER_UNITY_BUILD=ON \
    -DSPEAKER_LINK_WITH_MOLD=ON >/dev/null
fi
cmake --build --preset default --target program_folder
exec build/default/program/speaker
