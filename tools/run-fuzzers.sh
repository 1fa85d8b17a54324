#!/usr/bin/env bash
# Builds the libFuzzer drivers with clang in build-fuzz (AddressSanitizer and
# UndefinedBehaviorSanitizer, -fsanitize=fuzzer,address,undefined) and runs
# each for the given time, a few at a time and at low priority.
#
#   bash tools/run-fuzzers.sh <seconds> [name...]
#
# The names are those of tests/fuzz/<name>/corpus (all of them by default).
# Each fuzzer starts from its seed corpus there and keeps what it finds in
# build-fuzz/corpus/<name>; a failing input is saved as
# build-fuzz/artifacts/<name>/crash-... (or leak-, timeout-, oom-), its
# report in build-fuzz/logs/<name>.log. PARALLEL (3) fuzzers run at once,
# JOBS (3) compile jobs build them. Replay an input with
# build-fuzz/tools/fuzz/fuzz_<name> <file>; a fixed one belongs in the seed
# corpus, which every build's tests replay (tests/fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 <seconds> [name...]" >&2
  exit 2
fi
seconds=$1
shift
bash tools/deps.sh

# -O1 for speed; line tables keep the reports' files and lines.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DTREVASKO_SANITIZE=ON -DTREVASKO_FUZZ=ON -DTREVASKO_DEBUG_LINES_ONLY=ON \
  -DTREVASKO_BUILD_TESTS=OFF -DTREVASKO_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-O1 -fsanitize=fuzzer-no-link" >/dev/null

if [ $# -gt 0 ]; then
  names=("$@")
else
  names=()
  for dir in tests/fuzz/*/corpus; do
    names+=("$(basename "$(dirname "$dir")")")
  done
fi
targets=()
for name in "${names[@]}"; do
  [ -d "tests/fuzz/$name/corpus" ] || { echo "no corpus tests/fuzz/$name/corpus" >&2; exit 2; }
  targets+=("fuzz_$name")
done
nice cmake --build build-fuzz -j "${JOBS:-3}" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

fuzz() {
  local name=$1
  mkdir -p "build-fuzz/corpus/$name" "build-fuzz/artifacts/$name" build-fuzz/logs
  nice build-fuzz/tools/fuzz/"fuzz_$name" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/artifacts/$name/" \
    "build-fuzz/corpus/$name" "tests/fuzz/$name/corpus" >"build-fuzz/logs/$name.log" 2>&1
}

running=0
status=0
for name in "${names[@]}"; do
  if [ "$running" -ge "${PARALLEL:-3}" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  echo "fuzzing $name for ${seconds}s"
  fuzz "$name" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done

for name in "${names[@]}"; do
  log="build-fuzz/logs/$name.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  found=$(ls "build-fuzz/artifacts/$name" 2>/dev/null | tr '\n' ' ')
  echo "$name: ${runs:-?} runs, $(ls "build-fuzz/corpus/$name" | wc -l) inputs kept${found:+, FAILED: $found}"
done
exit "$status"
