#!/usr/bin/env bash
# The whole program against the tools a user would otherwise take, in the same run:
#   - the builder at each level against tar -czf and tar -cJf of the same tree (time, size);
#   - an unattended installation of that tree (about 230 MB: four copies of the benchmark
#     corpus, many small files and some large ones) onto a mapped drive, against tar -xf of
#     the tree and tar -xzf of its gzip form into a fresh folder on the same disk
#     (wall time, CPU time, peak RSS);
#   - start-up to the first page of an installer of 1 MB and of 1 GB, and a page change in
#     the 1 GB one, against their targets;
#   - instruction counts of decoding the corpus under callgrind against gzip -d
#     (PMSFX_BENCH_CALLGRIND=1; the counts are written to bench/callgrind-decode.txt).
# Every figure is one line: ours, the peer's, peer / ours (above 1: we are faster or smaller).
#
# Usage: bench/install_bench.sh BUILD_DIR     (BUILD_DIR/bin holds pmsfx-build and pmsfx-stub)
# Environment: PMSFX_BENCH_LEVELS (default "fast normal best"), PMSFX_BENCH_RUNS (default 3;
# the fastest run counts), PMSFX_BENCH_COPIES (default 4), TMPDIR for the scratch folder,
# PMSFX_BENCH_KEEP=1 to keep it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:?usage: install_bench.sh BUILD_DIR}" && pwd)/bin
levels=${PMSFX_BENCH_LEVELS:-fast normal best}
runs=${PMSFX_BENCH_RUNS:-3}
copies=${PMSFX_BENCH_COPIES:-4}
work=$(mktemp -d "${TMPDIR:-/tmp}/pmsfx-install-bench-XXXXXX")
[[ ${PMSFX_BENCH_KEEP:-0} == 1 ]] || trap 'rm -rf "$work"' EXIT
echo "scratch folder $work"
source "$root/bench/bench_lib.sh"

# --- helpers ---------------------------------------------------------------------------

# line WHAT OURS_MS PEER_NAME PEER_MS: a time figure (ratio = peer / ours).
line() {
  awk -v w="$1" -v o="$2" -v p="$3" -v q="$4" 'BEGIN {
    printf "%-38s ours %10.1f ms   %-14s %10.1f ms   ratio %.2fx\n", w, o, p, q, (o > 0 ? q / o : 0) }'
}
# size_line WHAT OURS_BYTES PEER_NAME PEER_BYTES: a size figure (ratio = ours / peer).
size_line() {
  awk -v w="$1" -v o="$2" -v p="$3" -v q="$4" 'BEGIN {
    printf "%-38s ours %10.2f MB   %-14s %10.2f MB   ratio %.3f of it\n", w, o / 1e6, p, q / 1e6, (q > 0 ? o / q : 0) }'
}
# rss_line WHAT OURS_KB PEER_NAME PEER_KB
rss_line() {
  awk -v w="$1" -v o="$2" -v p="$3" -v q="$4" 'BEGIN {
    printf "%-38s ours %10.1f MB   %-14s %10.1f MB   ratio %.2fx\n", w, o / 1024, p, q / 1024, (o > 0 ? q / o : 0) }'
}

# timed NAME PREPARE COMMAND...: runs PREPARE (untimed) and COMMAND $runs times and keeps the
# fastest run's wall ms, CPU ms (user + system) and peak RSS (KB) in best_wall, best_cpu,
# best_rss. A failing command ends the benchmark.
timed() {
  local name=$1 prepare=$2
  shift 2
  best_wall=0 best_cpu=0 best_rss=0
  for ((i = 0; i < runs; i++)); do
    local t wall user sys rss w c
    t=$(time_once "$prepare" "$@") || { echo "$name failed" >&2; exit 1; }
    read -r wall user sys rss <<<"$t"
    w=$(awk -v a="$wall" 'BEGIN { printf "%.1f", a * 1000 }')
    c=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.1f", (u + s) * 1000 }')
    if [[ $best_wall == 0 ]] || awk -v a="$w" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then
      best_wall=$w best_cpu=$c best_rss=$rss
    fi
  done
}

stub_args=(--drives "C=$work/drive" --boot-drive C --display headless)

# --- the product tree ------------------------------------------------------------------

tree=$work/tree
copy_corpus "$tree" "$copies"
tree_bytes=$(du -sb "$tree" | cut -f1)
echo "tree: $(find "$tree" -type f | wc -l) files in $(find "$tree" -type d | wc -l) folders, $((tree_bytes / 1000000)) MB"

# --- the builder against tar -czf and tar -cJf -----------------------------------------

timed "tar -czf" "rm -f '$work/tree.tar.gz'" tar -czf "$work/tree.tar.gz" -C "$tree" .
gz_ms=$best_wall
gz_bytes=$(stat -c %s "$work/tree.tar.gz")
xz_ms=0
if [[ " $levels " == *" best "* ]]; then
  runs_saved=$runs runs=1
  timed "tar -cJf" "rm -f '$work/tree.tar.xz'" tar -cJf "$work/tree.tar.xz" -C "$tree" .
  runs=$runs_saved
  xz_ms=$best_wall
  xz_bytes=$(stat -c %s "$work/tree.tar.xz")
fi
tar -cf "$work/tree.tar" -C "$tree" .

write_product "$work/product.toml" "$root/bench/install/pages" "Product=$tree"
stub_bytes=$(stat -c %s "$bin/pmsfx-stub")
for level in $levels; do
  level_runs=$runs
  [[ $level == best ]] && level_runs=1
  runs_saved=$runs runs=$level_runs
  timed "build $level" "rm -f '$work/setup-$level'" \
    "$bin/pmsfx-build" build "$work/product.toml" -o "$work/setup-$level" --level "$level" -q
  runs=$runs_saved
  line "build, $level" "$best_wall" "tar -czf" "$gz_ms"
  [[ $xz_ms != 0 ]] && line "build, $level" "$best_wall" "tar -cJf" "$xz_ms"
  payload=$(($(stat -c %s "$work/setup-$level") - stub_bytes))
  size_line "archive size, $level" "$payload" "gzip" "$gz_bytes"
  [[ $xz_ms != 0 ]] && size_line "archive size, $level" "$payload" "xz" "$xz_bytes"
done

# --- the installation against tar -xf and tar -xzf --------------------------------------

level=normal
[[ " $levels " == *" normal "* ]] || level=${levels%% *}
printf 'wait run\npress 101\n' >"$work/install.rsp"
timed "install" fresh_drive "$work/setup-$level" "${stub_args[@]}" --response "$work/install.rsp"
ours_wall=$best_wall ours_cpu=$best_cpu ours_rss=$best_rss
installed=$(find "$work/drive/APPS/BENCH" -type f | wc -l)
[[ $installed == "$(find "$tree" -type f | wc -l)" ]] || {
  echo "the installation left $installed files" >&2
  exit 1
}
timed "tar -xf" "rm -rf '$work/out'; mkdir '$work/out'" tar -xf "$work/tree.tar" -C "$work/out"
tar_wall=$best_wall tar_cpu=$best_cpu tar_rss=$best_rss
timed "tar -xzf" "rm -rf '$work/out'; mkdir '$work/out'" tar -xzf "$work/tree.tar.gz" -C "$work/out"
tgz_wall=$best_wall tgz_cpu=$best_cpu tgz_rss=$best_rss
rm -rf "$work/out"
line "install, wall ($level)" "$ours_wall" "tar -xf" "$tar_wall"
line "install, wall ($level)" "$ours_wall" "tar -xzf" "$tgz_wall"
line "install, CPU ($level)" "$ours_cpu" "tar -xf" "$tar_cpu"
line "install, CPU ($level)" "$ours_cpu" "tar -xzf" "$tgz_cpu"
rss_line "install, peak RSS ($level)" "$ours_rss" "tar -xzf" "$tgz_rss"
rss_line "install, peak RSS ($level)" "$ours_rss" "target" $((32 * 1024))

# --- start-up and page change ------------------------------------------------------------
# An installer of about 1 MB (the stub and a small package) and one of about 1 GB
# (packages 1 to 18 are copies of the corpus, stored, package 19 small). Start-up is timed
# to the end of a run whose only step presses the first page's Cancel ("exit"), so it is an
# upper bound of start to first page; the page change is the difference made by a Next
# press that extracts and runs page2.cmd before the exit.

small=$work/small
small_product "$small"
write_product "$work/small.toml" "$root/bench/install/browse" "Small=$small"
"$bin/pmsfx-build" build "$work/small.toml" -o "$work/setup-1mb" -q
pairs=()
for ((p = 1; p <= 18; p++)); do pairs+=("Part $p=$tree/copy1"); done
pairs+=("Last=$small")
write_product "$work/large.toml" "$root/bench/install/browse" "${pairs[@]}"
"$bin/pmsfx-build" build "$work/large.toml" -o "$work/setup-1gb" --stored -q
printf 'press 102\n' >"$work/start.rsp"
printf 'press 101\npress 201\n' >"$work/change.rsp"
runs_saved=$runs
runs=$((runs * 4))
for size in 1mb 1gb; do
  echo "installer $size: $(($(stat -c %s "$work/setup-$size") / 1000000)) MB"
  cat "$work/setup-$size" >/dev/null  # in the page cache, as a program just started is
  timed "start-up $size" fresh_drive "$work/setup-$size" "${stub_args[@]}" --response "$work/start.rsp"
  start_ms=$best_wall
  line "start-up to first page, $size" "$start_ms" "target" 50
  if [[ $size == 1gb ]]; then
    timed "page change" fresh_drive "$work/setup-$size" "${stub_args[@]}" --response "$work/change.rsp"
    change=$(awk -v a="$best_wall" -v b="$start_ms" 'BEGIN { d = a - b; printf "%.1f", d < 0.1 ? 0.1 : d }')
    line "page change, 1gb" "$change" "target" 20
  fi
done
runs=$runs_saved

# --- instruction counts of decoding ------------------------------------------------------

if [[ ${PMSFX_BENCH_CALLGRIND:-0} == 1 ]]; then
  corpus=$tree/copy1
  write_product "$work/corpus.toml" "$root/bench/install/pages" "Corpus=$corpus"
  "$bin/pmsfx-build" build "$work/corpus.toml" -o "$work/setup-corpus" -q
  tar -czf "$work/corpus.tar.gz" -C "$corpus" .
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.ours" \
    "$bin/pmsfx-build" verify "$work/setup-corpus" -q >/dev/null 2>"$work/cg.ours.log"
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.gzip" \
    gzip -dc "$work/corpus.tar.gz" >/dev/null 2>"$work/cg.gzip.log"
  ours_ir=$(callgrind_annotate "$work/cg.ours" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
  gzip_ir=$(callgrind_annotate "$work/cg.gzip" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
  out=$root/bench/callgrind-decode.txt
  {
    echo "# Instructions to decode the benchmark corpus (bench/corpus.txt, one copy, $(du -sb "$corpus" | cut -f1) bytes)"
    echo "# ours: pmsfx-build verify of an installer built at normal (decodes and checks every entry);"
    echo "# peer: gzip -dc of the same tree's tar.gz. Written by bench/install_bench.sh with"
    echo "# PMSFX_BENCH_CALLGRIND=1; compare before and after a change on the same machine."
    echo "ours_instructions $ours_ir"
    echo "gzip_instructions $gzip_ir"
    echo "# ours by function (self), the first 12:"
    callgrind_annotate "$work/cg.ours" |
      awk '/file:function/ { on = 1; next } on && /^ *[0-9][0-9,]* \(/ { print "#   " $0 }' | head -12
  } >"$out"
  awk -v w="decode instructions (callgrind)" -v o="$ours_ir" -v q="$gzip_ir" 'BEGIN {
    printf "%-38s ours %10.1f M      %-14s %10.1f M      ratio %.2fx\n", w, o / 1e6, "gzip -d", q / 1e6, (o > 0 ? q / o : 0) }'
fi
