# Shared by the whole-program benchmarks (sourced; they set root and work first).

# write_product FILE PAGES "package-name=source"...: a product description.
write_product() {
  local file=$1 pages=$2
  shift 2
  {
    printf '[product]\nname = "Bench"\nversion = "1.0"\ntitle = "Bench Installer"\n'
    printf "default_path = 'C:\\\\APPS\\\\BENCH'\nask_desktop = false\nask_config = false\n"
    printf 'ask_overwrite = true\npages = "%s"\n' "$pages"
    for pair in "$@"; do printf '\n[[package]]\nname = "%s"\nsource = "%s"\n' "${pair%%=*}" "${pair#*=}"; done
  } >"$file"
}

# A fresh emulated boot drive C: in $work/drive with what an OS/2 system has.
fresh_drive() {
  rm -rf "$work/drive"
  mkdir -p "$work/drive/OS2/INSTALL" "$work/drive/TEMP"
  : >"$work/drive/CONFIG.SYS"
}

# copy_corpus TREE COPIES: TREE/copy1 ... TREE/copyN, each the benchmark corpus.
copy_corpus() {
  local tree=$1 copies=$2 k path
  mkdir -p "$tree"
  for ((k = 1; k <= copies; k++)); do
    mkdir -p "$tree/copy$k"
    while read -r path; do
      [[ -z $path || $path == \#* || ! -e $path ]] && continue
      cp -rL --parents "$path" "$tree/copy$k/"
    done <"$root/bench/corpus.txt"
  done
}

# small_product DIR: a small package of text files (the licences), links followed, since the
# builder refuses symbolic links.
small_product() {
  mkdir -p "$1"
  cp -rL /usr/share/common-licenses "$1/" 2>/dev/null || echo "small product" >"$1/README"
}

# time_once PREPARE COMMAND...: runs PREPARE (untimed, in a subshell), then COMMAND once after
# a sync, and prints "WALL USER SYS RSS" (seconds; peak RSS in KB). A failing command prints
# its output on stderr and fails.
time_once() {
  local prepare=$1
  shift
  (eval "$prepare")
  sync
  local start=$EPOCHREALTIME
  if ! /usr/bin/time -f "%U %S %M" -o "$work/time.txt" "$@" >"$work/out.txt" 2>&1; then
    echo "failed: $*" >&2
    cat "$work/out.txt" >&2
    return 1
  fi
  local end=$EPOCHREALTIME user sys rss
  read -r user sys rss <"$work/time.txt"
  awk -v a="$start" -v b="$end" -v u="$user" -v s="$sys" -v r="$rss" \
    'BEGIN { printf "%.4f %.3f %.3f %d\n", b - a, u, s, r }'
}
