// Threads with a stack size: DosCreateThread and DosWaitThread over POSIX threads.
//
// OS/2 programs ask for small stacks (32 KiB here), which the host's libraries (Cairo, Pango,
// Regina) overrun; the requested size is therefore a minimum.
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>

#include "platform/cp/cp.h"

namespace {

struct Threads {
  std::mutex mutex;
  std::condition_variable ended;
  std::map<TID, bool> running;  // true while the thread runs; removed once waited for
  TID next = 2;                 // 1 is the main thread
};

Threads& threads() {
  static Threads* t = new Threads;  // outlives threads still running at exit
  return *t;
}

struct Start {
  PFNTHREAD fn;
  ULONG param;
  TID tid;
};

void* trampoline(void* arg) {
  Start start = *static_cast<Start*>(arg);
  delete static_cast<Start*>(arg);
  start.fn(start.param);
  Threads& t = threads();
  {
    std::lock_guard lock(t.mutex);
    t.running[start.tid] = false;
  }
  t.ended.notify_all();
  return nullptr;
}

}  // namespace

APIRET APIENTRY DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG param, ULONG flag, ULONG cbStack) {
  if (!ptid || !pfn || (flag & CREATE_SUSPENDED)) return ERROR_INVALID_PARAMETER;
  size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  size_t stack = cbStack > pmsfx::kMinThreadStack ? cbStack : pmsfx::kMinThreadStack;
  stack = (stack + page - 1) / page * page;

  Threads& t = threads();
  auto* start = new Start{pfn, param, 0};
  {
    std::lock_guard lock(t.mutex);
    start->tid = t.next++;
    t.running[start->tid] = true;
  }
  TID tid = start->tid;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stack);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t handle;
  int rc = pthread_create(&handle, &attr, trampoline, start);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete start;
    std::lock_guard lock(t.mutex);
    t.running.erase(tid);
    return rc == EAGAIN ? ERROR_MAX_THRDS_REACHED : ERROR_NOT_ENOUGH_MEMORY;
  }
  *ptid = tid;
  return NO_ERROR;
}

APIRET APIENTRY DosWaitThread(PTID ptid, ULONG option) {
  if (!ptid || option > DCWW_NOWAIT) return ERROR_INVALID_PARAMETER;
  Threads& t = threads();
  std::unique_lock lock(t.mutex);
  // 0 waits for any thread started here.
  auto find_ended = [&]() -> std::map<TID, bool>::iterator {
    if (*ptid != 0) {
      auto it = t.running.find(*ptid);
      return it != t.running.end() && !it->second ? it : t.running.end();
    }
    for (auto it = t.running.begin(); it != t.running.end(); ++it)
      if (!it->second) return it;
    return t.running.end();
  };
  if (*ptid != 0 && !t.running.count(*ptid)) return ERROR_INVALID_THREADID;
  if (*ptid == 0 && t.running.empty()) return ERROR_INVALID_THREADID;
  auto it = find_ended();
  while (it == t.running.end()) {
    if (option == DCWW_NOWAIT) return ERROR_THREAD_NOT_TERMINATED;
    t.ended.wait(lock);
    if (*ptid != 0 && !t.running.count(*ptid)) return ERROR_INVALID_THREADID;  // waited elsewhere
    it = find_ended();
  }
  *ptid = it->first;
  t.running.erase(it);
  return NO_ERROR;
}
