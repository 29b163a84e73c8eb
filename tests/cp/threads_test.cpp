// Threads and the process-wide current drive and directories shared between them.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <filesystem>

#include "platform/cp/cp.h"

namespace pmsfx {
namespace {

std::atomic<size_t> seen_stack{0};

// Runs on the created thread and asks pthreads for that thread's own stack size. If the query
// fails, size stays 0, so the test's minimum check fails instead of passing by accident.
void measure_stack(ULONG) {
  pthread_attr_t attr;
  size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstacksize(&attr, &size);
    pthread_attr_destroy(&attr);
  }
  seen_stack = size;
}

TEST(CpThreads, RequestedStackIsAMinimum) {
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(&tid, measure_stack, 0, CREATE_READY | STACK_SPARSE, 32768), NO_ERROR);
  ASSERT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
  EXPECT_GE(seen_stack.load(), kMinThreadStack);
  // The first wait used up the thread's id, so a second wait on the same id reports it as invalid.
  EXPECT_EQ(DosWaitThread(&tid, DCWW_WAIT), ULONG{ERROR_INVALID_THREADID});  // waited for once
}

// Odd arguments switch to A and even ones to B, so four threads pull the shared directory both
// ways. Results are ignored because they depend on the interleaving: a create can fail when
// another thread has just made X.
void change_directories(ULONG n) {
  for (int i = 0; i < 200; ++i) {
    DosSetCurrentDir((n & 1) ? "C:\\A" : "C:\\B");
    BYTE buf[CCHMAXPATH];
    ULONG cb = sizeof buf;
    // Drive 3 is C:, counting from A: as 1.
    DosQueryCurrentDir(3, buf, &cb);
    DosCreateDir("C:\\A\\X", nullptr);
    DosDeleteDir("C:\\A\\X");
  }
}

TEST(CpThreads, CurrentDirectoryIsSharedByAllThreads) {
  char tmpl[] = "/tmp/pmsfx-cpt-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  std::filesystem::path base = tmpl;
  std::filesystem::create_directories(base / "A");
  std::filesystem::create_directories(base / "B");
  cp_reset();
  std::string error;
  ASSERT_TRUE(cp_map_drive('C', base.string(), error)) << error;

  TID tids[4];
  for (ULONG i = 0; i < 4; ++i)
    ASSERT_EQ(DosCreateThread(&tids[i], change_directories, i, 0, 32768), NO_ERROR);
  // All four must end first, since a late DosSetCurrentDir would upset the check below.
  for (TID& t : tids) ASSERT_EQ(DosWaitThread(&t, DCWW_WAIT), NO_ERROR);

  // A change on one thread is seen by the others.
  TID t;
  ASSERT_EQ(DosCreateThread(
                &t, [](ULONG) { DosSetCurrentDir("C:\\B"); }, 0, 0, 32768),
            NO_ERROR);
  ASSERT_EQ(DosWaitThread(&t, DCWW_WAIT), NO_ERROR);
  BYTE buf[CCHMAXPATH];
  ULONG cb = sizeof buf;
  // Drive 0 asks for the current drive. The answer carries no drive letter and no leading
  // backslash, hence plain B.
  ASSERT_EQ(DosQueryCurrentDir(0, buf, &cb), NO_ERROR);
  EXPECT_STREQ(reinterpret_cast<char*>(buf), "B");
  cp_reset();
  std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace pmsfx
