#!/usr/bin/env bash
# Installation against tar -xzf of the same tree, case by case, with the system calls each
# installed file costs:
#   a      about 800 files, 21 MB: the benchmark corpus without its largest binary
#   c      20,000 files of 1-4 KB in 20 folders of 1,000
#   one    a one-file installer: the fixed cost of start-up, run and end
# Each round runs the installer and then tar -xzf into a fresh folder (alternating, so the
# machine's load falls on both alike); the figures are medians of the rounds. System calls
# come from one run of each under strace -f -c (syscalls / files).
#
# Usage: bench/install_cases.sh BUILD_DIR [CASES]   (CASES default "a c one")
# Environment: PMSFX_BENCH_RUNS (default 7), TMPDIR, PMSFX_BENCH_KEEP=1 keeps the scratch
# folder, PMSFX_BENCH_STRACE=0 skips the system call counts, PMSFX_BENCH_PERF=1 records
# perf profiles (perf-CASE.data in the scratch folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:?usage: install_cases.sh BUILD_DIR [CASES]}" && pwd)/bin
cases=${2:-a c one}
runs=${PMSFX_BENCH_RUNS:-7}
work=$(mktemp -d "${TMPDIR:-/tmp}/pmsfx-cases-XXXXXX")
[[ ${PMSFX_BENCH_KEEP:-0} == 1 ]] || trap 'rm -rf "$work"' EXIT
echo "scratch folder $work"
source "$root/bench/bench_lib.sh"

# make_tree CASE DIR
make_tree() {
  case $1 in
    a)
      mkdir -p "$2"
      grep -v -e '^#' -e cc1plus "$root/bench/corpus.txt" | while read -r path; do
        [[ -n $path && -e $path ]] && cp -rL --parents "$path" "$2/"
      done
      ;;
    c)
      # Text cut from the C++ headers at fixed pseudo-random places, so the tree is the same
      # on every run and compresses like source code.
      python3 - "$2" <<'EOF'
import os, random, sys
out = sys.argv[1]
blob = b""
for d, _, files in sorted(os.walk("/usr/include/c++/12")):
    for f in sorted(files):
        with open(os.path.join(d, f), "rb") as h:
            blob += h.read()
        if len(blob) > 8 << 20:
            break
rng = random.Random(22)
for k in range(20):
    folder = os.path.join(out, "dir%02d" % k)
    os.makedirs(folder)
    for i in range(1000):
        n = rng.randint(1024, 4096)
        at = rng.randrange(0, len(blob) - n)
        with open(os.path.join(folder, "file%04d.txt" % i), "wb") as h:
            h.write(blob[at:at + n])
EOF
      ;;
    one)
      mkdir -p "$2"
      cp -L /usr/share/common-licenses/GPL-3 "$2/"
      ;;
  esac
}

# median FILE: the median of the numbers in FILE, one a line.
median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# timed_once OUT_PREFIX PREPARE COMMAND...: one run; appends wall, user and sys seconds.
timed_once() {
  local out=$1 prepare=$2
  shift 2
  eval "$prepare"
  local start=$EPOCHREALTIME
  if ! /usr/bin/time -f "%U %S" -o "$work/time.txt" "$@" >"$work/cmd.out" 2>&1; then
    echo "failed: $*" >&2
    cat "$work/cmd.out" >&2
    exit 1
  fi
  local end=$EPOCHREALTIME
  read -r user sys <"$work/time.txt"
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }' >>"$out.wall"
  echo "$user" >>"$out.user"
  echo "$sys" >>"$out.sys"
}

# syscalls_of COMMAND...: the number of system calls of COMMAND and its threads.
syscalls_of() {
  strace -f -c -o "$work/strace.txt" "$@" >/dev/null 2>&1 || true
  awk '/^-+ -+/ { sep++; next } sep == 2 && $NF == "total" { print $(NF - 2); exit }' "$work/strace.txt"
}

stub_args=(--drives "C=$work/drive" --boot-drive C --display headless)
printf 'wait run\npress 101\n' >"$work/install.rsp"

printf '%-5s %7s %28s %28s %7s %14s\n' case files "pmsfx wall/user/sys (s)" "tar -xzf wall/user/sys (s)" ratio "syscalls/file"
for c in $cases; do
  tree=$work/tree-$c
  make_tree "$c" "$tree"
  files=$(find "$tree" -type f | wc -l)
  write_product "$work/$c.toml" "$root/bench/install/pages" "Product=$tree"
  "$bin/pmsfx-build" build "$work/$c.toml" -o "$work/setup-$c" --level normal -q
  tar -czf "$work/$c.tar.gz" -C "$tree" .
  cat "$work/setup-$c" "$work/$c.tar.gz" >/dev/null
  rm -f "$work"/ours.* "$work"/tar.*
  for ((i = 0; i < runs; i++)); do
    timed_once "$work/ours" fresh_drive "$work/setup-$c" "${stub_args[@]}" --response "$work/install.rsp"
    timed_once "$work/tar" "rm -rf '$work/out'; mkdir '$work/out'" tar -xzf "$work/$c.tar.gz" -C "$work/out"
  done
  got=$(find "$work/drive/APPS/BENCH" -type f | wc -l)
  [[ $got == "$files" ]] || { echo "case $c: the installation left $got of $files files" >&2; exit 1; }
  per_file="-"
  if [[ ${PMSFX_BENCH_STRACE:-1} == 1 ]]; then
    fresh_drive
    ours_calls=$(syscalls_of "$work/setup-$c" "${stub_args[@]}" --response "$work/install.rsp")
    cp "$work/strace.txt" "$work/strace-$c.txt"
    rm -rf "$work/out" && mkdir "$work/out"
    tar_calls=$(syscalls_of tar -xzf "$work/$c.tar.gz" -C "$work/out")
    per_file=$(awk -v o="$ours_calls" -v t="$tar_calls" -v f="$files" 'BEGIN { printf "%.1f / %.1f", o / f, t / f }')
  fi
  if [[ ${PMSFX_BENCH_PERF:-0} == 1 ]]; then
    fresh_drive
    perf record -g -o "$work/perf-$c.data" "$work/setup-$c" "${stub_args[@]}" --response "$work/install.rsp" >/dev/null 2>&1 || true
  fi
  ow=$(median "$work/ours.wall") ou=$(median "$work/ours.user") os=$(median "$work/ours.sys")
  tw=$(median "$work/tar.wall") tu=$(median "$work/tar.user") ts=$(median "$work/tar.sys")
  awk -v c="$c" -v f="$files" -v ow="$ow" -v ou="$ou" -v os="$os" -v tw="$tw" -v tu="$tu" -v ts="$ts" -v p="$per_file" 'BEGIN {
    printf "%-5s %7d %12.3f/%6.3f/%6.3f %14.3f/%6.3f/%6.3f %6.2fx %14s\n", c, f, ow, ou, os, tw, tu, ts, ow / tw, p }'
done
echo "(ratio: pmsfx wall / tar -xzf wall, medians of $runs alternating runs; syscalls: pmsfx / tar)"
