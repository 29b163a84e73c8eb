#!/usr/bin/env bash
# Makes one of the side-by-side benchmark's product trees in DIR, the same on every run on a
# machine (files are taken in name order from the host's own folders, and the synthetic ones
# come from a fixed seed):
#   a      about 24 MB in about 800 files: the C++ library headers, the licences and shared
#          libraries up to the size;
#   b      about 200 MB in about 5,000 files: headers from /usr/include in name order, then
#          shared libraries and programs up to the size;
#   c      20,000 files of 1 to 4 KB (header text cut into pieces) in 100 folders;
#   one    a single file of about 1 KB, for an installer's fixed cost.
# Names OS/2 cannot hold or tell apart (case twins, reserved characters) are left out, so the
# builder takes every tree as it is. SCALE (default 1) divides sizes and file counts, for a
# quick look. Prints "FILES BYTES" of the tree made.
#
# Usage: bench/make_corpus.sh CASE DIR [SCALE]
set -eu  # no pipefail: pick and the text cutter stop reading early, by design
case_name=${1:?usage: make_corpus.sh CASE DIR [SCALE]}
dir=${2:?usage: make_corpus.sh CASE DIR [SCALE]}
scale=${3:-1}
rm -rf "$dir"
mkdir -p "$dir"

# regular_files FOLDER...: regular files below the folders, in byte order of their paths.
regular_files() {
  local f
  for f in "$@"; do [[ -e $f ]] && find "$f" -type f; done | LC_ALL=C sort
}

# acceptable: the paths on stdin that the builder takes (short enough, characters OS/2 names
# hold, no component ending in a dot or space, no two that differ only in letter case).
acceptable() {
  LC_ALL=C awk '
    length($0) > 180 || /[<>:"|?*\\]/ || /[. ]\// || /[. ]$/ { next }
    { key = toupper($0); if (key in seen) next; seen[key] = 1; print }'
}

# pick BYTES FILES [MIN]: from the paths on stdin, in order, files of at least MIN bytes while
# both budgets last; a file larger than the bytes left is passed over.
pick() {
  local bytes=$1 files=$2 min=${3:-0}
  tr '\n' '\0' | xargs -0 -r stat -c '%s %n' 2>/dev/null |
    LC_ALL=C awk -v bytes="$bytes" -v files="$files" -v min="$min" '
      files <= 0 || bytes < 4096 { exit }
      { size = $1; sub(/^[0-9]+ /, "") }
      size >= min && size <= bytes { print; bytes -= size; files-- }'
}

# copy_list: copies the host paths on stdin into $dir, under their path without the leading
# "/usr/" (so include/..., lib/..., share/...).
copy_list() {
  sed 's|^/usr/||' | tr '\n' '\0' | tar -C /usr -cf - --null --no-recursion -T - | tar -C "$dir" -xf -
}

scaled() { echo $(($1 / scale)); }

case $case_name in
  a)
    budget=$(scaled 24000000)
    {
      regular_files /usr/share/common-licenses
      regular_files /usr/include/c++/12
    } | acceptable | pick $((budget * 11 / 20)) "$(scaled 780)" >"$dir.list"
    used=$(tr '\n' '\0' <"$dir.list" | xargs -0 -r stat -c %s | awk '{ s += $1 } END { print s + 0 }')
    regular_files /usr/lib/x86_64-linux-gnu /usr/lib/gcc/x86_64-linux-gnu | grep -E '\.so[.0-9]*$|/cc1plus$' |
      acceptable | pick $((budget - used)) "$(scaled 20)" $((500000 / scale)) >>"$dir.list"
    copy_list <"$dir.list"
    rm -f "$dir.list"
    ;;
  b)
    budget=$(scaled 200000000)
    regular_files /usr/include | acceptable | pick $((budget * 2 / 5)) "$(scaled 4800)" >"$dir.list"
    used=$(tr '\n' '\0' <"$dir.list" | xargs -0 -r stat -c %s | awk '{ s += $1 } END { print s + 0 }')
    regular_files /usr/lib/x86_64-linux-gnu /usr/lib/gcc /usr/bin /usr/libexec | acceptable |
      pick $((budget - used)) "$(scaled 200)" $((300000 / scale)) >>"$dir.list"
    copy_list <"$dir.list"
    rm -f "$dir.list"
    ;;
  c)
    # Header text cut into pieces of 1,024 to 4,095 bytes at line ends (a longer line is cut
    # where the piece is full), a fixed linear congruential sequence choosing the sizes.
    count=$(scaled 20000)
    regular_files /usr/include/c++/12 /usr/include | tr "\n" "\0" | xargs -0 -r cat 2>/dev/null |
      LC_ALL=C awk -v count="$count" -v dir="$dir" '
        function next_size() { seed = (seed * 1103515245 + 12345) % 2147483648; return 1024 + int(seed / 65536) % 3072 }
        function open_next() {
          if (n > 0) close(name)
          if (n == count) exit
          folder = sprintf("%s/d%03d", dir, int(n / 200))
          if (n % 200 == 0) system("mkdir -p " folder)
          name = sprintf("%s/f%05d.txt", folder, n)
          n++; want = next_size(); have = 0
        }
        BEGIN { seed = 22; n = 0; open_next() }
        {
          line = $0 "\n"
          while (length(line) > 0) {
            take = want - have
            if (length(line) < take) take = length(line)
            printf "%s", substr(line, 1, take) > name
            have += take; line = substr(line, take + 1)
            if (have >= want) open_next()
          }
        }
        END { if (n < count) { print "not enough text for " count " files" > "/dev/stderr"; exit 1 } }'
    ;;
  one)
    head -c 1000 /usr/share/common-licenses/GPL-3 >"$dir/LICENSE.TXT"
    ;;
  *)
    echo "make_corpus.sh: unknown case $case_name (a, b, c or one)" >&2
    exit 2
    ;;
esac
echo "$(find "$dir" -type f | wc -l) $(find "$dir" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')"
