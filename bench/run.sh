#!/usr/bin/env bash
# Configures an optimised build with the benchmarks and builds the tools, then measures the
# installer and the builder side by side with tar, gzip, xz and zstd on three trees
# (side_by_side.sh: a table, and the figures as JSON in build/bench.json).
#
# Usage: bench/run.sh [side_by_side.sh options]   e.g. --quick, --runs 7, --cases "a c"
#        bench/run.sh --micro [BENCH_NAME_REGEX]  the Google Benchmark programs and
#                                                 install_bench.sh, each figure one line
# Build folder: $PMSFX_BENCH_DIR (default build-bench); $PMSFX_JOBS build jobs (default 3).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${PMSFX_BENCH_DIR:-$root/build-bench}
cmake -S "$root" -B "$dir" -G Ninja -DPMSFX_BENCH=ON -DCMAKE_BUILD_TYPE=Release >/dev/null

if [[ ${1:-} != --micro ]]; then
  cmake --build "$dir" --target pmsfx-stub pmsfx-build -j "${PMSFX_JOBS:-3}"
  exec "$root/bench/side_by_side.sh" "$dir" "$@"
fi

filter=${2:-.}
cmake --build "$dir" --target benchmarks pmsfx-stub pmsfx-build -j "${PMSFX_JOBS:-3}"
log=$(mktemp "${TMPDIR:-/tmp}/pmsfx-bench-log-XXXXXX")
trap 'rm -f "$log"' EXIT
status=0
for bench in "$dir"/bin/*_bench "$root/bench/install_bench.sh"; do
  name=$(basename "$bench" .sh)
  [[ $name =~ $filter ]] || continue
  echo "== $name"
  if [[ $bench == *.sh ]]; then
    "$bench" "$dir" | tee -a "$log" || status=1
  else
    "$bench" --benchmark_color=false | tee -a "$log" || status=1
  fi
done
echo "== figures (ratio above 1: ours is faster, or for sizes: the share of the peer's size)"
grep -E ' ours .* ratio ' "$log" || true
exit $status
