# Sorts the samples of `perf script -F comm,tid,ip,sym` (with call chains) of an installation
# into its parts; see install_profile.sh.
import sys
from collections import Counter
# The first matching rule over a sample's whole call chain names its share.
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
by_thread = {}
run_threads = set()
chain = []
def flush():
    if not chain: return
    tid = chain[0].split()[-1] if chain[0].split() else "?"
    joined = " ".join(chain)
    start = "run_installation" not in joined and "extract_" not in joined
    if "run_installation" in joined: run_threads.add(tid)
    share = None
    if "walk_entries_ahead" in joined and "run_installation" not in joined:
        # The decode thread of a walk with one (entry_loop_ahead.cpp): decoding, or waiting
        # for room in its ring.
        waiting = any(k in joined for k in ("next_free", "futex", "atomic_wait"))
        share = "decode thread, waiting" if waiting else "decode thread, decoding"
        counts[share] += 1
        by_thread.setdefault(tid, Counter())[share] += 1
        return
    if "FileWriter::run" in joined:
        # The writer thread (file_writer.cpp): writing, stamping and closing files, or
        # waiting for the next piece.
        waiting = any(k in joined for k in ("Ring::take", "futex", "atomic_wait"))
        share = "writer thread, waiting" if waiting else "writer thread, writing"
        counts[share] += 1
        by_thread.setdefault(tid, Counter())[share] += 1
        return
    if any(k in joined for k in ("wait_for_writer", "FileWriter::wait_idle")):
        share = "waiting for the writer"
        counts[share] += 1
        by_thread.setdefault(tid, Counter())[share] += 1
        return
    if any(k in joined for k in ("StepRing::take", "visit_steps")) and "futex" in joined:
        share = "waiting for decoded bytes"
        counts[share] += 1
        by_thread.setdefault(tid, Counter())[share] += 1
        return
    for name, keys in rules:
        if any(k in joined for k in keys):
            share = "start-up and pages" if start and name in ("decode", "run, other") else name
            break
    else:
        share = "start-up and pages" if start else "run, other"
    counts[share] += 1
    by_thread.setdefault(tid, Counter())[share] += 1
for line in sys.stdin:
    line = line.rstrip("\n")
    if not line.strip():
        flush(); chain = []
    elif line.startswith("\t") or line.startswith(" "):
        chain.append(line.strip())
    else:
        flush(); chain = [line]
flush()
def show(title, c):
    total = sum(c.values()) or 1
    print(title)
    for name, n in c.most_common():
        print("  %-20s %6.1f %%  (%d samples)" % (name, 100.0 * n / total, n))
show("all threads", counts)
run = Counter()
for tid in run_threads: run.update(by_thread[tid])
if run: show("the run thread (its time is the run's wall time)", run)
