#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs each of them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTREVASKO_BUILD_TESTS=OFF
cmake --build build-bench
for b in $(find build-bench -maxdepth 3 -type f -executable -name 'bench_*' | sort); do
  echo "== $b"
  "$b"
done
