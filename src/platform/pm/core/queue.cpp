// Anchor blocks, message queues, and the delivery of sent and posted messages.
//
// A send to another thread's window is queued in the target thread's record and the sender
// waits on its own record. While it waits it keeps handling messages sent to it, so two
// threads sending to each other both make progress. The target handles sent messages before
// anything else whenever it looks at its queue (WinGetMsg, WinPeekMsg, modal loops) and while
// it waits on a send of its own.
#include <algorithm>
#include <mutex>

#include "platform/pm/core/state.h"

namespace pmsfx::pmcore {
namespace {

std::once_flag g_core_classes_once;

bool matches(const QMSG& q, HWND filter, ULONG first, ULONG last) {
  if (filter && q.hwnd != filter) return false;
  if (first == 0 && last == 0) return true;
  if (first <= last) return q.msg >= first && q.msg <= last;
  return q.msg >= first || q.msg <= last;  // a reversed range excludes the middle
}

bool msg_in_range(ULONG msg, ULONG first, ULONG last) {
  if (first == 0 && last == 0) return true;
  if (first <= last) return msg >= first && msg <= last;
  return msg >= first || msg <= last;
}

// The next posted message for the caller that matches the filter. Under the mutex.
bool take_posted_locked(ThreadRec* t, PQMSG out, HWND filter, ULONG first, ULONG last,
                        bool remove) {
  auto it = std::find_if(t->posted.begin(), t->posted.end(),
                         [&](const QMSG& q) { return matches(q, filter, first, last); });
  if (it == t->posted.end()) return false;
  *out = *it;
  if (remove) t->posted.erase(it);
  return true;
}

// WM_PAINT for one of the caller's windows that needs painting. Under the mutex.
bool take_paint_locked(ThreadRec* t, PQMSG out, HWND filter, ULONG first, ULONG last, bool remove) {
  if (!msg_in_range(WM_PAINT, first, last)) return false;
  for (auto& [h, w] : g().windows) {
    if (w->thread != t || !w->paint_pending) continue;
    if (filter && h != filter) continue;
    *out = QMSG{h, WM_PAINT, nullptr, nullptr, 0, {0, 0}, 0};
    if (remove) w->paint_pending = false;
    return true;
  }
  return false;
}

MRESULT deliver(HWND hwnd, PFNWP proc, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return proc ? proc(hwnd, msg, mp1, mp2) : nullptr;
}

}  // namespace

bool process_one_sent(std::unique_lock<std::mutex>& lock, ThreadRec* t) {
  if (t->incoming.empty()) return false;
  SentMessage* sm = t->incoming.front();
  t->incoming.pop_front();
  Window* w = find_locked(sm->hwnd);
  PFNWP proc = (w && w->thread == t) ? w->proc : nullptr;
  MRESULT result = nullptr;
  if (proc) {
    ++t->in_send;
    lock.unlock();
    result = deliver(sm->hwnd, proc, sm->msg, sm->mp1, sm->mp2);
    lock.lock();
    --t->in_send;
  }
  sm->result = result;
  sm->done = true;
  wake_locked(sm->sender);
  return true;
}

void destroy_thread_windows(ThreadRec* t) {
  for (;;) {
    HWND victim = 0;
    {
      std::lock_guard lock(g().m);
      for (auto& [h, w] : g().windows) {
        if (w->thread != t || w->destroying) continue;
        Window* p = find_locked(w->parent);
        if (!p || p->thread != t) {
          victim = h;
          break;
        }
      }
    }
    if (!victim) return;
    WinDestroyWindow(victim);
  }
}

}  // namespace pmsfx::pmcore

using namespace pmsfx::pmcore;

HAB pmsfx::pm_initialize_core() {
  std::call_once(g_core_classes_once, register_core_classes);
  ThreadRec* t = self();
  std::lock_guard lock(g().m);
  if (!t->hab) t->hab = g().next_hab++;
  return t->hab;
}

BOOL APIENTRY WinTerminate(HAB hab) {
  ThreadRec* t = self();
  HMQ hmq = 0;
  {
    std::lock_guard lock(g().m);
    if (!hab || t->hab != hab) {
      set_error_locked(PMERR_INVALID_PARAMETERS);
      return FALSE;
    }
    hmq = t->hmq;
  }
  if (hmq) WinDestroyMsgQueue(hmq);
  std::lock_guard lock(g().m);
  t->hab = 0;
  return TRUE;
}

HMQ APIENTRY WinCreateMsgQueue(HAB, LONG) {
  ThreadRec* t = self();
  std::lock_guard lock(g().m);
  if (!t->hab) {
    // OS/2 wants WinInitialize first; a queue still works without it here.
    t->hab = g().next_hab++;
  }
  if (t->hmq) {
    set_error_locked(0x1053);  // PMERR_MSG_QUEUE_ALREADY_EXISTS
    return 0;
  }
  t->hmq = g().next_hmq++;
  return t->hmq;
}

BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq) {
  ThreadRec* t = self();
  {
    std::lock_guard lock(g().m);
    if (!hmq || t->hmq != hmq) {
      set_error_locked(PMERR_INVALID_HMQ);
      return FALSE;
    }
  }
  destroy_thread_windows(t);
  std::deque<std::function<void()>> dropped;  // released after the mutex
  std::lock_guard lock(g().m);
  dropped.swap(t->calls);
  t->posted.clear();
  for (SentMessage* sm : t->incoming) {
    sm->done = true;
    wake_locked(sm->sender);
  }
  t->incoming.clear();
  t->hmq = 0;
  notify_changed_locked();
  return TRUE;
}

HMQ APIENTRY WinQueryWindowHMQ(HWND hwnd) {
  std::lock_guard lock(g().m);
  Window* w = find_locked(hwnd);
  return (w && w->thread) ? w->thread->hmq : 0;
}

ERRORID APIENTRY WinGetLastError(HAB) {
  ThreadRec* t = self();
  std::lock_guard lock(g().m);
  ERRORID e = t->last_error;
  t->last_error = 0;
  return e;
}

MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ThreadRec* me = self();
  std::unique_lock lock(g().m);
  Window* w = find_or_fail_locked(hwnd);
  if (!w) return nullptr;
  if (!w->thread) return nullptr;  // desktop, object window, or a window whose thread ended
  if (w->thread == me) {
    PFNWP proc = w->proc;
    lock.unlock();
    return deliver(hwnd, proc, msg, mp1, mp2);
  }
  ThreadRec* target = w->thread;
  SentMessage sm{hwnd, msg, mp1, mp2, nullptr, false, me};
  target->incoming.push_back(&sm);
  wake_locked(target);
  const bool was_waiting = me->waiting_on_send;
  me->waiting_on_send = true;
  while (!sm.done) {
    if (process_one_sent(lock, me)) continue;
    wait_for_wake(lock, me);
  }
  me->waiting_on_send = was_waiting;
  return sm.result;
}

BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ThreadRec* me = self();
  std::lock_guard lock(g().m);
  ThreadRec* target = nullptr;
  if (hwnd == 0) {
    target = me;
  } else {
    Window* w = find_or_fail_locked(hwnd);
    if (!w) return FALSE;
    target = w->thread;
  }
  if (!target || !target->hmq) {
    set_error_locked(PMERR_NO_MSG_QUEUE);
    return FALSE;
  }
  target->posted.push_back(QMSG{hwnd, msg, mp1, mp2, 0, {0, 0}, 0});
  wake_locked(target);
  return TRUE;
}

BOOL APIENTRY WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
  std::lock_guard lock(g().m);
  ThreadRec* target = thread_of_hmq_locked(hmq);
  if (!target) {
    set_error_locked(PMERR_INVALID_HMQ);
    return FALSE;
  }
  target->posted.push_back(QMSG{0, msg, mp1, mp2, 0, {0, 0}, 0});
  wake_locked(target);
  return TRUE;
}

BOOL APIENTRY WinGetMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last) {
  ThreadRec* me = self();
  std::unique_lock lock(g().m);
  if (!me->hmq || !pqmsg) {
    set_error_locked(PMERR_NO_MSG_QUEUE);
    if (pqmsg) *pqmsg = QMSG{0, WM_QUIT, nullptr, nullptr, 0, {0, 0}, 0};
    return FALSE;
  }
  for (;;) {
    // As PM orders them: sent messages, posted ones, then input and the display's requests
    // (pm_call_on_window_thread), then paints.
    if (process_one_sent(lock, me)) continue;
    if (take_posted_locked(me, pqmsg, hwndFilter, first, last, true)) return pqmsg->msg != WM_QUIT;
    if (run_one_call(lock, me)) continue;
    if (take_paint_locked(me, pqmsg, hwndFilter, first, last, true)) return TRUE;
    if (!me->hmq) {  // the queue went away while a procedure ran
      *pqmsg = QMSG{0, WM_QUIT, nullptr, nullptr, 0, {0, 0}, 0};
      return FALSE;
    }
    me->blocked_in_getmsg = true;
    wait_for_wake(lock, me, true);
    me->blocked_in_getmsg = false;
  }
}

BOOL APIENTRY WinPeekMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last, ULONG fl) {
  ThreadRec* me = self();
  std::unique_lock lock(g().m);
  if (!me->hmq || !pqmsg) {
    set_error_locked(PMERR_NO_MSG_QUEUE);
    return FALSE;
  }
  const bool remove = (fl & PM_REMOVE) != 0;
  for (;;) {
    while (process_one_sent(lock, me)) {
    }
    if (take_posted_locked(me, pqmsg, hwndFilter, first, last, remove)) return TRUE;
    if (!run_one_call(lock, me)) break;
  }
  return take_paint_locked(me, pqmsg, hwndFilter, first, last, remove) ? TRUE : FALSE;
}

MRESULT APIENTRY WinDispatchMsg(HAB, PQMSG pqmsg) {
  if (!pqmsg || !pqmsg->hwnd) return nullptr;
  ThreadRec* me = self();
  std::unique_lock lock(g().m);
  Window* w = find_locked(pqmsg->hwnd);
  if (!w || w->thread != me) return nullptr;
  PFNWP proc = w->proc;
  lock.unlock();
  return deliver(pqmsg->hwnd, proc, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}

BOOL APIENTRY WinInSendMsg(HAB) {
  ThreadRec* me = self();
  std::lock_guard lock(g().m);
  return me->in_send > 0 ? TRUE : FALSE;
}
