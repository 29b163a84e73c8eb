#!/usr/bin/env bash
# Where an unattended installation's CPU time goes, from a perf profile with call chains:
# start-up (before the run), decode, the progress display, file layer (the Control Program stand-in and the kernel's
# file calls under it), the install log, hand-offs between the run and the window thread
# (message queue, spinning and sleeping on it), and the rest. Shares of all samples of all
# threads.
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
perf script -i "$data" -F comm,tid,ip,sym 2>/dev/null | python3 -c '
import sys
from collections import Counter
# The first matching rule over a sample'"'"'s whole call chain names its share.
rules = [
    ("progress display", ("slider", "paint", "gpi::", "cairo", "on_progress", "Painter")),
    ("hand-offs", ("pmcore::", "WinSendMsg", "WinGetMsg", "futex", "pthread_cond", "lll_lock")),
    ("install log", ("install_log_printf",)),
    ("file layer", ("cp::", "Dos", "open_destination", "make_parent_dirs", "cp_stamp",
                    "destination", "stamp", "sys_open", "sys_write", "sys_close", "xattr",
                    "utimes", "ext4", "vfs_", "do_sys", "getdents", "inotify")),
    ("decode", ("decode", "ace::", "read_code", "build_table", "archive_crc", "entry_crc",
                "ArchiveWindow", "StdioSource")),
    ("run, other", ("run_installation", "extract_")),
]
counts = Counter()
chain = []
def flush():
    if not chain: return
    joined = " ".join(chain)
    start = "run_installation" not in joined and "extract_" not in joined
    for name, keys in rules:
        if any(k in joined for k in keys):
            counts["start-up and pages" if start and name in ("decode", "run, other") else name] += 1
            break
    else:
        counts["start-up and pages" if start else "run, other"] += 1
for line in sys.stdin:
    line = line.rstrip("\n")
    if not line.strip():
        flush(); chain = []
    elif line.startswith("\t") or line.startswith(" "):
        chain.append(line.strip())
    else:
        flush(); chain = [line]
flush()
total = sum(counts.values()) or 1
for name, n in counts.most_common():
    print("%-20s %6.1f %%  (%d samples)" % (name, 100.0 * n / total, n))
'
