#!/usr/bin/env bash
# Stubs of different builds against each other on the same payload: for each stub its size
# (all of an installer's overhead over its payload), an unattended installation of the
# benchmark corpus and the start-up to the first page, in rounds that take the stubs in turn
# so that the machine's load falls on all of them alike. The fastest run of each counts.
#
# Usage: bench/stub_bench.sh BUILDER STUB...   (BUILDER: a pmsfx-build; STUB: pmsfx-stub files)
# Environment: PMSFX_BENCH_RUNS (rounds, default 5), PMSFX_BENCH_COPIES (copies of the corpus
# in the product, default 2), TMPDIR for the scratch folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
builder=${1:?usage: stub_bench.sh BUILDER STUB...}
shift
[[ $# -ge 1 ]] || { echo "usage: stub_bench.sh BUILDER STUB..." >&2; exit 2; }
runs=${PMSFX_BENCH_RUNS:-5}
copies=${PMSFX_BENCH_COPIES:-2}
work=$(mktemp -d "${TMPDIR:-/tmp}/pmsfx-stub-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

source "$root/bench/bench_lib.sh"

tree=$work/tree
copy_corpus "$tree" "$copies"
files=$(find "$tree" -type f | wc -l)
small=$work/small
small_product "$small"

# payload NAME PAGES SOURCE: the payload of that product in $work/NAME.payload.
payload() {
  write_product "$work/$1.toml" "$2" "Product=$3"
  "$builder" build "$work/$1.toml" -o "$work/built" --stub "$first" -q
  tail -c +$(($(stat -c %s "$first") + 1)) "$work/built" >"$work/$1.payload"
  rm -f "$work/built"
}
first=$1
payload install "$root/bench/install/pages" "$tree"
payload start "$root/bench/install/browse" "$small"
echo "install payload: $files files, $(($(stat -c %s "$work/install.payload") / 1000)) kB packed"

i=0
for stub in "$@"; do
  cat "$stub" "$work/install.payload" >"$work/setup$i"
  cat "$stub" "$work/start.payload" >"$work/start$i"
  chmod +x "$work/setup$i" "$work/start$i"
  best_install[i]=0 best_start[i]=0
  i=$((i + 1))
done
printf 'wait run\npress 101\n' >"$work/install.rsp"
printf 'press 102\n' >"$work/start.rsp"

# run_ms SETUP RESPONSE: wall ms of one run on a fresh boot drive.
run_ms() {
  fresh_drive
  sync
  local start=$EPOCHREALTIME
  "$1" --drives "C=$work/drive" --boot-drive C --display headless --response "$2" >"$work/out.txt" 2>&1 ||
    { echo "$1 failed:" >&2; cat "$work/out.txt" >&2; exit 1; }
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", (b - a) * 1000 }'
}
smaller() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(b == 0 || a < b) }'; }

for ((r = 0; r < runs; r++)); do
  for ((i = 0; i < $#; i++)); do
    ms=$(run_ms "$work/setup$i" "$work/install.rsp")
    smaller "$ms" "${best_install[i]}" && best_install[i]=$ms
    for _ in 1 2 3 4; do
      ms=$(run_ms "$work/start$i" "$work/start.rsp")
      smaller "$ms" "${best_start[i]}" && best_start[i]=$ms
    done
  done
done

i=0
for stub in "$@"; do
  printf '%-44s %9d bytes   install %8.1f ms   start-up %6.1f ms\n' "$stub" "$(stat -c %s "$stub")" \
    "${best_install[i]}" "${best_start[i]}"
  i=$((i + 1))
done
