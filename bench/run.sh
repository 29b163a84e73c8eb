#!/usr/bin/env bash
# Configures an optimised build with the benchmarks, builds them and runs each one.
# Usage: bench/run.sh [BENCH_NAME_REGEX]   (build folder: $PMSFX_BENCH_DIR, default build-bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${PMSFX_BENCH_DIR:-$root/build-bench}
filter=${1:-.}
cmake -S "$root" -B "$dir" -G Ninja -DPMSFX_BENCH=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$dir" --target benchmarks -j "${PMSFX_JOBS:-4}"
status=0
for bench in "$dir"/bin/*_bench; do
  name=$(basename "$bench")
  [[ $name =~ $filter ]] || continue
  echo "== $name"
  "$bench" || status=1
done
exit $status
