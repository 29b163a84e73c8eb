#!/usr/bin/env bash
# Where an unattended installation's CPU time goes, from a perf profile with call chains:
# start-up (before the run), decode, the progress display, file layer (the Control Program stand-in and the kernel's
# file calls under it), the install log, hand-offs between the run and the window thread
# (message queue, spinning and sleeping on it), the decode thread (decoding, or waiting for
# room in its ring), and the rest. Shares of the samples of all threads, and of the run
# thread alone. perf finds an optimised stub's symbols in the pmsfx-stub.debug beside the
# installer.
#
# Usage: bench/install_profile.sh INSTALLER DRIVE_DIR RESPONSE_FILE [PERF_DATA]
# The drive folder is emptied and given what a boot drive has before the run.
set -euo pipefail
installer=${1:?usage: install_profile.sh INSTALLER DRIVE_DIR RESPONSE_FILE [PERF_DATA]}
drive=${2:?}
response=${3:?}
data=${4:-$(mktemp "${TMPDIR:-/tmp}/pmsfx-profile-XXXXXX.data")}
rm -rf "$drive"
mkdir -p "$drive/OS2/INSTALL" "$drive/TEMP"
: >"$drive/CONFIG.SYS"
[[ ${PMSFX_PROFILE_REUSE:-0} == 1 && -s $data ]] || perf record -q -F 1999 --call-graph dwarf,8192 -o "$data" \
  "$installer" --drives "C=$drive" --boot-drive C --display headless --response "$response" \
  >/dev/null 2>&1
perf script -i "$data" -F comm,tid,ip,sym 2>/dev/null | python3 "$(dirname "$0")/install_profile.py"
