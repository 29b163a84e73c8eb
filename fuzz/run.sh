#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour checks) and runs
# each one for SECONDS seconds on its seed folder fuzz/seeds/<target>/. Findings are written
# to fuzz/build/findings/<target>/; the exit status is non-zero when any target failed.
# Usage: fuzz/run.sh SECONDS [TARGET_REGEX]
set -euo pipefail
seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET_REGEX]}
filter=${2:-.}
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${PMSFX_FUZZ_DIR:-$root/fuzz/build}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "${PMSFX_FUZZ_SOURCE:-$root}" -B "$dir" -G Ninja -DPMSFX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$dir" --target fuzzers -j "${PMSFX_JOBS:-4}"
status=0
for target in "$dir"/bin/*_fuzz; do
  [[ -x $target ]] || continue
  name=$(basename "$target")
  [[ $name =~ $filter ]] || continue
  seeds=$root/fuzz/seeds/$name
  work=$dir/corpus/$name
  findings=$dir/findings/$name
  mkdir -p "$seeds" "$work" "$findings"
  if [[ $name == ace_archive_fuzz && -z $(ls -A "$seeds") ]]; then "$dir/bin/ace_seed_writer" "$seeds"; fi
  if [[ -z $(ls -A "$seeds") ]]; then "$dir/bin/seed_writer" "$name" "$seeds"; fi
  echo "== $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$findings/" "$work" "$seeds"; then
    echo "$name: failure, see $findings" >&2
    status=1
  fi
done
exit $status
