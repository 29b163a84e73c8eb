#!/usr/bin/env bash
# The installer and the builder side by side with the tools a user would otherwise take, on
# the trees of bench/make_corpus.sh, in one run:
#   - install: an unattended installation (the installer's whole start-up included, built at
#     normal) against tar -xzf and tar -xJf of the same tree into a fresh folder on the same
#     disk; every installer run is followed by its tar runs, round after round, and the
#     medians of wall, user and system time and of peak RSS count;
#   - build: the builder at each level against tar piped to gzip -9, xz -6 and zstd -19
#     (zstd only when installed): medians of the time, and the bytes (ours: the installer
#     less the stub);
#   - time to the first page: an installer of one file started to its first page, whose
#     Cancel ends it;
#   - system calls per installed file (strace -c -f of one run of each, outside the timing).
# It prints a table and writes the figures as JSON.
#
# Usage: bench/side_by_side.sh BUILD_DIR [options]   (BUILD_DIR/bin holds pmsfx-build, pmsfx-stub)
#   --runs N         rounds of each measurement (default 5)
#   --build-runs N   rounds of each build measurement (default: --runs)
#   --cases "a b c"  the trees, of a b c one (default all four)
#   --levels "..."   builder levels (default "fast normal best")
#   --peers "..."    compressors the builder is measured against, of gzip xz zstd (default all)
#   --scale S        trees S times smaller (make_corpus.sh's SCALE; default 1)
#   --quick          --runs 3 --scale 8: a quick look, not figures to compare
#   --no-build, --no-install, --no-strace   leave that part out
#   --jobs N         the builder's --jobs (default: its own default)
#   --old-builder F  also build with the pmsfx-build F at each level ("old LEVEL" rows), for a
#                    before-and-after in the same run
#   --old-stub F     also install with an installer of the same payload on the stub F in every
#                    round ("old stub" rows), for a before-and-after in the same run
#   --json FILE      where the JSON goes (default build/bench.json in the source tree)
# Environment: TMPDIR for the scratch folder (the installs go there; keep it on a disk, not a
# tmpfs, to compare with tar), PMSFX_BENCH_KEEP=1 to keep it; trees are kept between runs in
# BUILD_DIR/bench-corpus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:?usage: side_by_side.sh BUILD_DIR [options]}" && pwd)
shift
bin=$build_dir/bin
runs=5 build_runs= cases="a b c one" levels="fast normal best" scale=1 peers="gzip xz zstd"
do_build=1 do_install=1 do_strace=1 old_builder= old_stub= jobs_args=()
json=$root/build/bench.json
while [[ $# -gt 0 ]]; do
  case $1 in
    --runs) runs=$2; shift ;;
    --build-runs) build_runs=$2; shift ;;
    --cases) cases=$2; shift ;;
    --levels) levels=$2; shift ;;
    --peers) peers=$2; shift ;;
    --scale) scale=$2; shift ;;
    --quick) runs=3 scale=8 ;;
    --no-build) do_build=0 ;;
    --no-install) do_install=0 ;;
    --no-strace) do_strace=0 ;;
    --json) json=$2; shift ;;
    --old-builder) old_builder=$2; shift ;;
    --jobs) jobs_args=(--jobs "$2"); shift ;;
    --old-stub) old_stub=$(realpath "$2"); shift ;;
    *) echo "side_by_side.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
build_runs=${build_runs:-$runs}
have_zstd=0
command -v zstd >/dev/null && [[ " $peers " == *" zstd "* ]] && have_zstd=1
command -v strace >/dev/null || do_strace=0

work=$(mktemp -d "${TMPDIR:-/tmp}/pmsfx-side-by-side-XXXXXX")
[[ ${PMSFX_BENCH_KEEP:-0} == 1 ]] || trap 'rm -rf "$work"' EXIT
source "$root/bench/bench_lib.sh"
stub_bytes=$(stat -c %s "$bin/pmsfx-stub")
stub_args=(--drives "C=$work/drive" --boot-drive C --display headless)
printf 'wait run\npress 101\n' >"$work/install.rsp"
printf 'press 102\n' >"$work/first-page.rsp"

# --- measuring ---------------------------------------------------------------------------

# The figures as "path value" lines, in the order of the JSON object they make.
figures=$work/figures.txt
: >"$figures"
fig() { printf '%s %s\n' "$1" "$2" >>"$figures"; }

# run_timed TAG PREPARE COMMAND...: time_once, its figures appended to $work/TAG.times. A
# failing command ends the run.
run_timed() {
  local tag=$1
  shift
  local t
  t=$(time_once "$@") || exit 1
  echo "$t" >>"$work/$tag.times"
}

# median TAG COLUMN: the median of that column (1 wall, 2 user, 3 sys, 4 rss) of TAG's runs.
median() {
  awk -v c="$2" '{ print $c }' "$work/$1.times" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# record PATH TAG: the medians of TAG's runs as PATH.wall/.user/.sys (s) and .rss_mb.
record() {
  fig "$1.wall" "$(median "$2" 1)"
  fig "$1.user" "$(median "$2" 2)"
  fig "$1.sys" "$(median "$2" 3)"
  fig "$1.rss_mb" "$(awk -v k="$(median "$2" 4)" 'BEGIN { printf "%.1f", k / 1024 }')"
}

# syscalls_per_file TAG FILES COMMAND...: strace -c -f of one run; the calls per file and the
# five most frequent calls, recorded under TAG.
syscalls_per_file() {
  local tag=$1 files=$2
  shift 2
  strace -f -c -o "$work/strace.txt" "$@" >"$work/out.txt" 2>&1 || {
    echo "strace of $tag failed" >&2
    cat "$work/out.txt" >&2
    exit 1
  }
  local total
  total=$(awk '$NF == "total" { print $4 }' "$work/strace.txt")
  fig "$tag.per_file" "$(awk -v t="$total" -v f="$files" 'BEGIN { printf "%.1f", t / f }')"
  fig "$tag.total" "$total"
  awk '/^-/ { rule++; next } rule == 1 && NF >= 5 { print $NF, $4 }' "$work/strace.txt" |
    sort -k2,2nr | head -5 | while read -r name calls; do fig "$tag.top.$name" "$calls"; done
}

out_dir() { rm -rf "$work/out" && mkdir "$work/out"; }

# --- one case ----------------------------------------------------------------------------

corpus_dir=$build_dir/bench-corpus
mkdir -p "$corpus_dir"

for case_name in $cases; do
  tree=$corpus_dir/$case_name-$scale
  if [[ ! -s $tree.stats ]]; then
    echo "making tree ($case_name) in $tree" >&2
    "$root/bench/make_corpus.sh" "$case_name" "$tree" "$scale" >"$tree.stats"
  fi
  read -r files bytes <"$tree.stats"
  echo "== ($case_name) $files files, $bytes bytes" >&2
  fig "cases.$case_name.files" "$files"
  fig "cases.$case_name.bytes" "$bytes"
  write_product "$work/$case_name.toml" "$root/bench/install/pages" "Product=$tree"
  rm -f "$work"/*.times

  # Build: each level against the compressors, round after round.
  if [[ $do_build == 1 ]]; then
    for ((r = 0; r < build_runs; r++)); do
      for level in $levels; do
        run_timed "build-$level" "rm -f '$work/setup-$level'" "$bin/pmsfx-build" build \
          "$work/$case_name.toml" -o "$work/setup-$level" --level "$level" --stub "$bin/pmsfx-stub" -q \
          ${jobs_args[@]+"${jobs_args[@]}"}
        [[ -n $old_builder ]] && run_timed "build-old_$level" "rm -f '$work/setup-old_$level'" \
          "$old_builder" build "$work/$case_name.toml" -o "$work/setup-old_$level" --level "$level" \
          --stub "$bin/pmsfx-stub" -q
      done
      [[ " $peers " == *" gzip "* ]] &&
        run_timed gzip "rm -f '$work/t.gz'" bash -c "tar -cf - -C '$tree' . | gzip -9 >'$work/t.gz'"
      [[ " $peers " == *" xz "* ]] &&
        run_timed xz "rm -f '$work/t.xz'" bash -c "tar -cf - -C '$tree' . | xz -6 >'$work/t.xz'"
      [[ $have_zstd == 1 ]] &&
        run_timed zstd "rm -f '$work/t.zst'" bash -c "tar -cf - -C '$tree' . | zstd -q -19 >'$work/t.zst'"
    done
    built_levels=$levels
    [[ -n $old_builder ]] && for level in $levels; do built_levels+=" old_$level"; done
    for level in $built_levels; do
      fig "cases.$case_name.build.$level.seconds" "$(median "build-$level" 1)"
      fig "cases.$case_name.build.$level.cpu_seconds" "$(awk -v u="$(median "build-$level" 2)" -v k="$(median "build-$level" 3)" 'BEGIN { print u + k }')"
      fig "cases.$case_name.build.$level.bytes" $(($(stat -c %s "$work/setup-$level") - stub_bytes))
      fig "cases.$case_name.build.$level.rss_mb" "$(awk -v k="$(median "build-$level" 4)" 'BEGIN { printf "%.1f", k / 1024 }')"
    done
    for peer in gzip:gz xz:xz zstd:zst; do
      [[ -e $work/${peer%:*}.times ]] || continue
      fig "cases.$case_name.build.${peer%:*}.seconds" "$(median "${peer%:*}" 1)"
      fig "cases.$case_name.build.${peer%:*}.cpu_seconds" "$(awk -v u="$(median "${peer%:*}" 2)" -v k="$(median "${peer%:*}" 3)" 'BEGIN { print u + k }')"
      fig "cases.$case_name.build.${peer%:*}.bytes" "$(stat -c %s "$work/t.${peer#*:}")"
    done
  fi

  # Install: the installer, then tar -xzf and tar -xJf, round after round.
  if [[ $do_install == 1 ]]; then
    [[ -e $work/setup-normal ]] ||
      "$bin/pmsfx-build" build "$work/$case_name.toml" -o "$work/setup-normal" --level normal -q
    [[ -n $old_stub ]] &&
      "$bin/pmsfx-build" build "$work/$case_name.toml" -o "$work/setup-old" --level normal \
        --stub "$old_stub" -q
    tar -czf "$work/i.tar.gz" -C "$tree" .
    tar -cJf "$work/i.tar.xz" -C "$tree" .
    for ((r = 0; r < runs; r++)); do
      run_timed install fresh_drive "$work/setup-normal" "${stub_args[@]}" --response "$work/install.rsp"
      if [[ $r == 0 ]]; then
        installed=$(find "$work/drive/APPS/BENCH" -type f | wc -l)
        [[ $installed == "$files" ]] || { echo "($case_name): the installation left $installed of $files files" >&2; exit 1; }
      fi
      run_timed tgz out_dir tar -xzf "$work/i.tar.gz" -C "$work/out"
      [[ -n $old_stub ]] &&
        run_timed install_old fresh_drive "$work/setup-old" "${stub_args[@]}" --response "$work/install.rsp"
      run_timed txz out_dir tar -xJf "$work/i.tar.xz" -C "$work/out"
    done
    record "cases.$case_name.install.pmsfx" install
    [[ -n $old_stub ]] && record "cases.$case_name.install.pmsfx_old_stub" install_old
    record "cases.$case_name.install.tar_xzf" tgz
    record "cases.$case_name.install.tar_xJf" txz
    if [[ $do_strace == 1 ]]; then
      fresh_drive
      syscalls_per_file "cases.$case_name.syscalls.pmsfx" "$files" \
        "$work/setup-normal" "${stub_args[@]}" --response "$work/install.rsp"
      out_dir
      syscalls_per_file "cases.$case_name.syscalls.tar_xzf" "$files" tar -xzf "$work/i.tar.gz" -C "$work/out"
    fi
    # Time to the first page, on the one-file tree: an installer whose first page waits.
    if [[ $case_name == one ]]; then
      write_product "$work/first.toml" "$root/bench/install/browse" "Product=$tree"
      "$bin/pmsfx-build" build "$work/first.toml" -o "$work/setup-first" -q
      rm -f "$work/first.times"
      for ((r = 0; r < runs * 2; r++)); do
        run_timed first fresh_drive "$work/setup-first" "${stub_args[@]}" --response "$work/first-page.rsp"
      done
      record "first_page" first
    fi
    rm -rf "$work/out" "$work/drive"
  fi
  rm -f "$work"/setup-* "$work"/t.* "$work"/i.tar.*
done

# --- the table ---------------------------------------------------------------------------

get() { awk -v k="$1" '$1 == k { print $2; found = 1 } END { if (!found) print "" }' "$figures"; }
echo
echo "pmsfx side by side ($(date -u +%F\ %H:%M) UTC, $(nproc) cores, medians of $runs install rounds, $build_runs build rounds, scale $scale)"
if [[ $do_install == 1 ]]; then
  printf '\n%-28s %-22s %-22s %-7s %-22s %-7s %s\n' "install: wall / user / sys" "pmsfx (normal)" "tar -xzf" "ratio" "tar -xJf" "ratio" "peak RSS pmsfx / tar -xzf"
  for case_name in $cases; do
    p=cases.$case_name
    triple() { printf '%.3f / %.3f / %.3f' "$(get "$1.wall")" "$(get "$1.user")" "$(get "$1.sys")"; }
    ratio() { awk -v a="$(get "$1.wall")" -v b="$(get "$2.wall")" 'BEGIN { printf "%.2fx", (b > 0 ? a / b : 0) }'; }
    printf '%-28s %-22s %-22s %-7s %-22s %-7s %s MB / %s MB\n' \
      "($case_name) $(get $p.files) files, $(awk -v b="$(get $p.bytes)" 'BEGIN { printf "%.1f MB", b / 1e6 }')" \
      "$(triple $p.install.pmsfx)" "$(triple $p.install.tar_xzf)" "$(ratio $p.install.pmsfx $p.install.tar_xzf)" \
      "$(triple $p.install.tar_xJf)" "$(ratio $p.install.pmsfx $p.install.tar_xJf)" \
      "$(get $p.install.pmsfx.rss_mb)" "$(get $p.install.tar_xzf.rss_mb)"
    [[ -n $old_stub ]] &&
      printf '%-28s %-22s %-22s %-7s %-22s %-7s %s MB\n' "($case_name) old stub" \
        "$(triple $p.install.pmsfx_old_stub)" "" "$(ratio $p.install.pmsfx_old_stub $p.install.tar_xzf)" \
        "" "$(ratio $p.install.pmsfx_old_stub $p.install.tar_xJf)" "$(get $p.install.pmsfx_old_stub.rss_mb)"
  done
  if [[ $do_strace == 1 ]]; then
    printf '\n%-28s %-10s %-10s %s\n' "system calls per file" "pmsfx" "tar -xzf" "pmsfx's most frequent"
    for case_name in $cases; do
      p=cases.$case_name.syscalls
      printf '%-28s %-10s %-10s %s\n' "($case_name)" "$(get $p.pmsfx.per_file)" "$(get $p.tar_xzf.per_file)" \
        "$(awk -v k="$p.pmsfx.top." 'index($1, k) == 1 { printf "%s %s  ", substr($1, length(k) + 1), $2 }' "$figures")"
    done
  fi
  [[ -n $(get first_page.wall) ]] &&
    printf '\ntime to the first page (1-file installer, started and closed at its first page): %.1f ms\n' \
      "$(awk -v w="$(get first_page.wall)" 'BEGIN { print w * 1000 }')"
fi
if [[ $do_build == 1 ]]; then
  printf '\n%-10s %-11s %10s %9s %12s %8s   %-18s %-18s %s\n' "build" "" "seconds" "cpu s" "bytes" "RSS MB" "vs gzip -9: time size" "vs xz -6" "vs zstd -19"
  for case_name in $cases; do
    p=cases.$case_name.build
    for who in $levels ${old_builder:+$(printf 'old_%s ' $levels)} gzip xz zstd; do
      [[ -n $(get "$p.$who.seconds") ]] || continue
      s=$(get "$p.$who.seconds") b=$(get "$p.$who.bytes")
      vs() {
        local peer=$1
        [[ -n $(get "$p.$peer.seconds") ]] || { printf '%-18s ' "-"; return; }
        awk -v s="$s" -v b="$b" -v ps="$(get "$p.$peer.seconds")" -v pb="$(get "$p.$peer.bytes")" \
          'BEGIN { printf "%-18s ", sprintf("%.2fx %.3fx", ps > 0 ? s / ps : 0, pb > 0 ? b / pb : 0) }'
      }
      label=$who
      case $who in
        gzip) label="gzip -9" ;; xz) label="xz -6" ;; zstd) label="zstd -19" ;; old_*) label="old ${who#old_}" ;;
      esac
      printf '%-10s %-11s %10.3f %9s %12d %8s   %s%s%s\n' "($case_name)" "$label" "$s" "$(get "$p.$who.cpu_seconds")" "$b" \
        "$(get "$p.$who.rss_mb")" "$(vs gzip)" "$(vs xz)" "$(vs zstd)"
    done
  done
fi

# --- the JSON ----------------------------------------------------------------------------
# Dotted paths to nested objects; the paths of one object are contiguous in $figures.
mkdir -p "$(dirname "$json")"
{
  printf 'meta.date "%s"\nmeta.cores %s\nmeta.runs %s\nmeta.build_runs %s\nmeta.scale %s\n' \
    "$(date -u +%FT%TZ)" "$(nproc)" "$runs" "$build_runs" "$scale"
  printf 'meta.commit "%s"\nmeta.stub_bytes %s\n' "$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)" "$stub_bytes"
  cat "$figures"
} | awk '
  function close_to(depth) { while (open > depth) { printf "\n%*s}", 2 * (open - 1), ""; open-- } }
  BEGIN { printf "{"; open = 1 }
  {
    n = split($1, part, ".")
    common = 0
    while (common < n - 1 && common < prev_n - 1 && part[common + 1] == prev[common + 1]) common++
    close_to(common + 1)
    for (i = common + 1; i < n; i++) {
      printf "%s\n%*s\"%s\": {", (first_in[open] ? "," : ""), 2 * open, "", part[i]
      first_in[open] = 1; open++; first_in[open] = 0
    }
    value = $2
    if (value == "") value = "null"
    printf "%s\n%*s\"%s\": %s", (first_in[open] ? "," : ""), 2 * open, "", part[n], value
    first_in[open] = 1
    prev_n = n
    for (i = 1; i <= n; i++) prev[i] = part[i]
  }
  END { close_to(1); printf "\n}\n" }' >"$json"
echo
echo "figures written to $json"
