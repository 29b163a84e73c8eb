#include "install/engine_guard.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "install/destination.h"
#include "install/installer_engine.h"
#include "platform/pm/pm.h"

namespace pmsfx {
namespace {

// Posted to the queue of a waiting thread when the engine is given back; the waiter sits in
// WinGetMsg filtered on it, which handles every message sent to the thread meanwhile.
constexpr ULONG kEngineFreeMessage = WM_USER + 0x0E00;

std::mutex engine_mutex;
std::condition_variable engine_free;  // for waiters without a message queue
std::thread::id engine_owner;
int engine_depth = 0;
std::vector<HMQ> waiting_queues;

// The calling thread's message queue, 0 when it has none: the queue a window of its own
// would belong to.
HMQ own_queue() {
  HWND probe = WinCreateWindow(HWND_OBJECT, WC_STATIC, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0,
                               nullptr, nullptr);
  if (!probe) return 0;
  HMQ hmq = WinQueryWindowHMQ(probe);
  WinDestroyWindow(probe);
  return hmq;
}

bool take_locked(std::thread::id me) {
  if (engine_depth == 0) {
    engine_owner = me;
    engine_depth = 1;
    return true;
  }
  return false;
}

// Removes wake-ups that arrived after the engine was taken.
void drain_wake_ups() {
  QMSG msg;
  while (WinPeekMsg(0, &msg, NULLHANDLE, kEngineFreeMessage, kEngineFreeMessage, PM_REMOVE)) {
  }
}

}  // namespace

void acquire_engine() {
  const std::thread::id me = std::this_thread::get_id();
  std::unique_lock lock(engine_mutex);
  if (engine_depth > 0 && engine_owner == me) {
    ++engine_depth;
    return;
  }
  if (take_locked(me)) return;
  lock.unlock();
  const HMQ queue = own_queue();
  lock.lock();
  while (queue) {
    if (take_locked(me)) {
      std::erase(waiting_queues, queue);
      lock.unlock();
      drain_wake_ups();
      return;
    }
    // Registered under the mutex, so a release after this point posts to this queue.
    if (std::find(waiting_queues.begin(), waiting_queues.end(), queue) == waiting_queues.end())
      waiting_queues.push_back(queue);
    lock.unlock();
    QMSG msg;
    const BOOL got = WinGetMsg(0, &msg, NULLHANDLE, kEngineFreeMessage, kEngineFreeMessage);
    lock.lock();
    if (!got && msg.msg == WM_QUIT) break;  // the queue went away: wait without it
  }
  std::erase(waiting_queues, queue);
  engine_free.wait(lock, [&] { return take_locked(me); });
}

void release_engine() {
  std::vector<HMQ> wake;
  {
    std::lock_guard lock(engine_mutex);
    if (engine_depth == 0 || engine_owner != std::this_thread::get_id()) return;
    if (--engine_depth > 0) return;
    engine_owner = std::thread::id();
    wake.swap(waiting_queues);
  }
  engine_free.notify_all();
  for (HMQ queue : wake) WinPostQueueMsg(queue, kEngineFreeMessage, nullptr, nullptr);
}

bool engine_held_here() {
  std::lock_guard lock(engine_mutex);
  return engine_depth > 0 && engine_owner == std::this_thread::get_id();
}

int guarded_extract_to_temp(const char* name) {
  EngineHold hold;
  register_destination_handler();
  return extract_to_temp(name);
}

char* guarded_extract_to_memory(const char* name, char* text, std::uint32_t* length) {
  EngineHold hold;
  register_destination_handler();
  return extract_to_memory(name, text, length);
}

}  // namespace pmsfx
