#!/usr/bin/env bash
# Builds everything with ThreadSanitizer in build-tsan and runs every test
# headless. Not part of CI: the build and the run take several times as long
# as the sanitizer build's. Qt and ALSA are not built with ThreadSanitizer:
# what it cannot see there is suppressed in tools/tsan.supp, each with its
# reason; the project's own code carries annotations where its hand-offs go
# through such code.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTREVASKO_TSAN=ON \
  -DTREVASKO_DEBUG_LINES_ONLY=ON -DTREVASKO_BUILD_BENCH=OFF
cmake --build build-tsan -j "${JOBS:-4}"
export QT_QPA_PLATFORM=offscreen
# ignore_noninstrumented_modules: the calls that Qt and ALSA, built without
# ThreadSanitizer, make into the C library (their allocations, copies and
# locks) are not checked, only what the project's own code does;
# halt_on_error: the first report ends the test.
export TSAN_OPTIONS="suppressions=$PWD/tools/tsan.supp:ignore_noninstrumented_modules=1:halt_on_error=1:second_deadlock_stack=1:history_size=4"
cd build-tsan
ctest --output-on-failure -j "${TEST_JOBS:-2}" --timeout 900 "$@"
