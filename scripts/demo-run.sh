#!/usr/bin/env bash
# The main job, after demo.sh has built the tools: builds the sample installer, runs it
# unattended on a fresh sandbox of emulated drives and reports what it did.
#
#   scripts/demo-run.sh [--interactive] [BUILD_DIR]
#
# --interactive: with DISPLAY set, show the installer in X11 windows (the response file still
# drives it; once it is done a person can go on clicking). Otherwise it runs headless.
set -uo pipefail
PMSFX_ROOT=$(cd "$(dirname "$0")/.." && pwd)
interactive=0
build="$PMSFX_ROOT/build"
for arg in "$@"; do
  case "$arg" in
    --interactive) interactive=1 ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "demo-run.sh: unknown option $arg" >&2; exit 64 ;;
    *) build=$(cd "$arg" && pwd) ;;
  esac
done

bin="$build/bin"
demo="$build/demo"
sample="$PMSFX_ROOT/examples/sample"
for tool in pmsfx-build pmsfx-stub; do
  [ -x "$bin/$tool" ] || { echo "demo-run.sh: $bin/$tool is missing; run ./demo.sh first" >&2; exit 1; }
done

# 1. The installer: the stub with the sample's payload behind it.
rm -rf "$demo"
mkdir -p "$demo"
setup="$demo/sample-setup"
"$bin/pmsfx-build" build "$sample/product.toml" -o "$setup" || exit 1
"$bin/pmsfx-build" list "$setup" > "$demo/payload.txt" || exit 1

# 2. A fresh sandbox: C: is the boot drive with OS2\INSTALL, TEMP and a small CONFIG.SYS; D: is
#    empty. Every drive is a host folder.
drive_c="$demo/drives/C"
drive_d="$demo/drives/D"
make_sandbox() {
  rm -rf "$demo/drives" "$demo/screenshots"
  mkdir -p "$drive_c/OS2/INSTALL" "$drive_c/OS2/DLL" "$drive_c/TEMP" "$drive_d"
  printf '%s\r\n' \
    'IFS=C:\OS2\HPFS.IFS /CACHE:2048' \
    'LIBPATH=.;C:\OS2\DLL;' \
    'SET PATH=C:\OS2;C:\OS2\SYSTEM' \
    'SET TMP=C:\TEMP' \
    'PROTSHELL=C:\OS2\PMSHELL.EXE' > "$drive_c/CONFIG.SYS"
}
make_sandbox
drives="C=$drive_c,D=$drive_d"
shots="$demo/screenshots"

# 3. The run. TMP is what the OS/2 program sees (SET TMP in its CONFIG.SYS), not the host's.
display=headless
if [ $interactive -eq 1 ]; then
  if [ -n "${DISPLAY:-}" ]; then display=x11; else echo "demo-run.sh: no DISPLAY; running headless" >&2; fi
fi
run_installer() {
  (cd "$demo" && env -u PMSFX_DRIVES -u PMSFX_BOOT_DRIVE -u TEMP TMP='C:\TEMP' \
    timeout -s KILL 50 "$setup" --drives "$drives" --boot-drive C --display "$1" \
    --response "$sample/unattended.rsp" --screenshots "$shots" 2> "$demo/stderr.txt")
}
start=$(date +%s.%N)
run_installer "$display"
code=$?
if [ $code -eq 64 ] && [ "$display" = x11 ]; then
  echo "demo-run.sh: this installer cannot open X11 windows here ($(tail -n 1 "$demo/stderr.txt")); running headless" >&2
  display=headless
  make_sandbox
  run_installer headless
  code=$?
fi
end=$(date +%s.%N)

# 4. The report.
section() { printf '\n== %s\n' "$1"; }
crlf() { sed 's/\r$//'; }
echo "pmsfx demo: the sample installer run unattended ($display) from examples/sample/unattended.rsp"
section "Drives"
echo "C: (boot drive)  $drive_c"
echo "D:               $drive_d"
echo "installer        $setup ($(stat -c %s "$setup") bytes; payload listed in $demo/payload.txt)"
echo "exit code        $code ($(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }') s)"
[ $code -eq 137 ] && echo "                 killed: the run did not end within 50 seconds"

section "Messages (stderr)"
if [ -s "$demo/stderr.txt" ]; then sed 's/^/  /' "$demo/stderr.txt" | head -n 40; else echo "  none"; fi

section "Files installed"
if [ -d "$drive_c/APPS" ] || [ -n "$(ls -A "$drive_d")" ]; then
  (cd "$demo/drives" && find C/APPS D -type f -printf '%-34p %6s bytes  %TY-%Tm-%Td %TH:%TM\n' 2>/dev/null | sort)
else
  echo "  none"
fi

section "Install log (C:\\OS2\\INSTALL\\DODODI.LOG)"
if [ -f "$drive_c/OS2/INSTALL/DODODI.LOG" ]; then crlf < "$drive_c/OS2/INSTALL/DODODI.LOG" | sed 's/^/  /'; else echo "  none"; fi

section "CONFIG.SYS changes (diff CONFIG.NST CONFIG.SYS)"
if [ -f "$drive_c/CONFIG.NST" ]; then
  diff <(crlf < "$drive_c/CONFIG.NST") <(crlf < "$drive_c/CONFIG.SYS") | sed 's/^/  /'
else
  echo "  unchanged (no CONFIG.NST)"
fi

section "Desktop objects (pmsfx-stub --list-objects: id, class, title, location, setup)"
"$bin/pmsfx-stub" --list-objects --drives "$drives" --boot-drive C | sed 's/^/  /'

section "Screenshots"
if [ -d "$shots" ] && [ -n "$(ls -A "$shots" 2>/dev/null)" ]; then
  echo "  $(ls "$shots" | wc -l) pictures in $shots"
else
  echo "  none"
fi
exit $code
