#!/usr/bin/env bash
# Configures an optimised build with the benchmarks, builds them and runs each one, then the
# whole-program benchmark (install_bench.sh). Every figure is one line: ours, the peer's and
# the ratio; the lines are gathered again at the end.
# Usage: bench/run.sh [BENCH_NAME_REGEX]   (build folder: $PMSFX_BENCH_DIR, default build-bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${PMSFX_BENCH_DIR:-$root/build-bench}
filter=${1:-.}
cmake -S "$root" -B "$dir" -G Ninja -DPMSFX_BENCH=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$dir" --target benchmarks pmsfx-stub pmsfx-build -j "${PMSFX_JOBS:-4}"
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
