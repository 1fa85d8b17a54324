#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
# The tests need the files and lines of stack traces, not a debugger's
# locals: line tables only are cheaper to compile and link
# (DEBUG_LINES_ONLY=OFF keeps full debug information). Given on every run,
# so the folder follows the last run's choice.
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTREVASKO_SANITIZE=ON \
  -DTREVASKO_DEBUG_LINES_ONLY="${DEBUG_LINES_ONLY:-ON}"
jobs="${JOBS:-$(nproc)}"
cmake --build build-tests -j "$jobs"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd build-tests
ctest --output-on-failure -j "$jobs"
