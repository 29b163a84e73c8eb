// Process-wide window state, the desktop and object windows, per-thread records.
#include "platform/pm/core/state.h"

#include <sched.h>

#include <atomic>
#include <chrono>

#include "platform/pm/pm_threads.h"

namespace pmsfx::pmcore {
namespace {

MRESULT EXPENTRY system_window_proc(HWND, ULONG, MPARAM, MPARAM) { return nullptr; }

Global* make_global() {
  auto* state = new Global;
  // The desktop (visible, screen-sized) and the object window (never visible) exist from the
  // start and belong to no thread.
  auto cls = std::make_shared<ClassInfo>();
  cls->name = "#32766";
  cls->proc = system_window_proc;
  for (HWND h : {HWND_DESKTOP, HWND_OBJECT}) {
    auto w = std::make_unique<Window>();
    w->hwnd = h;
    w->cls = cls;
    w->proc = system_window_proc;
    w->style = h == HWND_DESKTOP ? WS_VISIBLE : 0;
    w->cx = state->screen_cx;
    w->cy = state->screen_cy;
    state->windows.emplace(h, std::move(w));
  }
  return state;
}

// Removes the thread's record when the thread ends. Windows it left behind stay, without a
// thread: messages to them fail from then on.
struct ThreadHolder {
  ThreadRec* rec = nullptr;
  ~ThreadHolder() {
    if (!rec) return;
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(g().m);
    dropped.swap(rec->calls);
    for (auto& [h, w] : g().windows)
      if (w->thread == rec) w->thread = nullptr;
    for (SentMessage* sm : rec->incoming) {
      sm->done = true;
      wake_locked(sm->sender);
    }
    g().threads.erase(rec->tid);
    delete rec;
    notify_changed_locked();
  }
};
thread_local ThreadHolder t_holder;

}  // namespace

Global& g() {
  // Never destroyed: threads may still be ending while the process exits.
  static Global* state = make_global();
  return *state;
}

ThreadRec* self() {
  if (!t_holder.rec) {
    auto* rec = new ThreadRec;
    rec->tid = std::this_thread::get_id();
    std::lock_guard lock(g().m);
    g().threads[rec->tid] = rec;
    t_holder.rec = rec;
  }
  return t_holder.rec;
}

Window* find_locked(HWND hwnd) {
  auto it = g().windows.find(hwnd);
  return it == g().windows.end() ? nullptr : it->second.get();
}

Window* find_or_fail_locked(HWND hwnd) {
  Window* w = find_locked(hwnd);
  if (!w) set_error_locked(PMERR_INVALID_HWND);
  return w;
}

Window* find_live_or_fail_locked(HWND hwnd) {
  Window* w = find_locked(hwnd);
  if (w && w->thread) return w;
  set_error_locked(PMERR_INVALID_HWND);
  return nullptr;
}

ThreadRec* thread_of_hmq_locked(HMQ hmq) {
  if (!hmq) return nullptr;
  for (auto& [tid, t] : g().threads)
    if (t->hmq == hmq) return t;
  return nullptr;
}

ThreadRec* thread_of_hab_locked(HAB hab) {
  if (!hab) return nullptr;
  for (auto& [tid, t] : g().threads)
    if (t->hab == hab) return t;
  return nullptr;
}

bool visible_locked(const Window* w) {
  while (w) {
    if (w->hwnd == HWND_DESKTOP) return true;
    if (w->hwnd == HWND_OBJECT || !(w->style & WS_VISIBLE)) return false;
    w = find_locked(w->parent);
  }
  return false;
}

HWND top_level_locked(HWND hwnd) {
  Window* w = find_locked(hwnd);
  while (w && w->parent != HWND_DESKTOP && w->parent != HWND_OBJECT && w->parent != 0) {
    Window* p = find_locked(w->parent);
    if (!p) break;
    w = p;
  }
  return w ? w->hwnd : 0;
}

void set_error_locked(ULONG code) {
  auto it = g().threads.find(std::this_thread::get_id());
  if (it != g().threads.end()) it->second->last_error = code ? ((0x0008UL << 16) | code) : 0;
}

void set_error(ULONG code) {
  ThreadRec* t = self();
  std::lock_guard lock(g().m);
  t->last_error = code ? ((0x0008UL << 16) | code) : 0;
}

void invalidate_locked(Window* w, bool children) {
  if (!w || w->destroying || !w->thread) return;
  if (!w->invalid) {
    w->invalid = true;
    w->invalid_rect = RECTL{0, 0, w->cx, w->cy};
  } else {
    w->invalid_rect = RECTL{0, 0, w->cx, w->cy};
  }
  const bool visible = visible_locked(w);
  if (!w->paint_pending && visible) {
    w->paint_pending = true;
    wake_locked(w->thread);
  }
  if (visible) notify_display_locked(w);
  if (children)
    for (HWND c : w->children) invalidate_locked(find_locked(c), true);
}

void notify_display_locked(const Window* w) {
  if (g().display_listener && w) g().display_listener(top_level_locked(w->hwnd));
}

bool run_one_call(std::unique_lock<std::mutex>& lock, ThreadRec* t) {
  if (t->calls.empty()) return false;
  std::function<void()> call = std::move(t->calls.front());
  t->calls.pop_front();
  lock.unlock();
  call();
  call = nullptr;  // whatever it holds goes before the mutex is taken again
  lock.lock();
  return true;
}

namespace {

void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Takes the mutex that another thread is about to release (it has just woken us and is
// finishing its turn): a short spin on try_lock instead of sleeping in the kernel at once.
void relock(std::unique_lock<std::mutex>& lock) {
  for (int i = 0; i < 2000; ++i) {
    if (lock.try_lock()) return;
    pause_briefly();
  }
  lock.lock();
}

std::atomic<bool> wait_spin{true};

// How a waiting thread watches for its wake before it sleeps, and for how long: long enough
// for the other thread to handle a short message or to finish a small file, short enough
// that an idle thread hardly spends any time before it sleeps. With processors of their own
// the two threads watch each other spinning; where they share one (the run and the window
// thread while files are copied, or a one-processor machine) the watcher gives the processor
// to the other at each look, which costs a switch between the two instead of a wake-up.
enum class Watch { spin, yield };
Watch watch_mode() {
  static const bool several_processors = [] {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    return sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 1;
  }();
  return several_processors && wait_spin.load(std::memory_order_relaxed) ? Watch::spin
                                                                         : Watch::yield;
}

}  // namespace

bool invalidate_owed_locked(ThreadRec* t) {
  bool any = false;
  for (auto& [h, w] : g().windows) {
    if (w->thread != t || !w->repaint_owed) continue;
    w->repaint_owed = false;
    w->last_paced_invalidation = std::chrono::steady_clock::now();
    invalidate_locked(w.get(), false);
    any = true;
  }
  return any;
}

void wait_for_wake(std::unique_lock<std::mutex>& lock, ThreadRec* me, bool announce_idle) {
  const std::uint64_t seen = me->wakes.load(std::memory_order_acquire);
  const Watch mode = watch_mode();
  const auto until =
      std::chrono::steady_clock::now() +
      (mode == Watch::spin ? std::chrono::microseconds(50) : std::chrono::microseconds(500));
  lock.unlock();
  bool woken = false;
  for (unsigned i = 1; !woken; ++i) {
    woken = me->wakes.load(std::memory_order_acquire) != seen;
    if (woken || (i % 32 == 0 && std::chrono::steady_clock::now() >= until)) break;
    if (mode == Watch::spin) {
      pause_briefly();
    } else {
      sched_yield();
      if (std::chrono::steady_clock::now() >= until) break;
    }
  }
  if (woken && mode == Watch::spin) {
    relock(lock);
    return;
  }
  lock.lock();
  // Every wake happens under the mutex, so none is lost between this check and the wait.
  if (me->wakes.load(std::memory_order_relaxed) != seen) return;
  // Nothing else to do: the repaints held back are made before the thread sleeps.
  if (announce_idle && invalidate_owed_locked(me)) return;
  if (announce_idle) notify_changed_locked();
  me->cv.wait(lock);
}

bool thread_idle_locked(const ThreadRec* t) {
  if (!t->blocked_in_getmsg || !t->posted.empty() || !t->incoming.empty() || !t->calls.empty())
    return false;
  for (auto& [h, w] : g().windows)
    if (w->thread == t && w->paint_pending) return false;
  return true;
}

}  // namespace pmsfx::pmcore

namespace pmsfx {

bool pm_headless() {
  std::lock_guard lock(pmcore::g().m);
  return pmcore::g().headless;
}

void pm_set_headless(bool headless) {
  std::lock_guard lock(pmcore::g().m);
  pmcore::g().headless = headless;
}

void pm_set_wait_spin(bool on) { pmcore::wait_spin = on; }

void pm_invalidate_at_most(HWND hwnd, std::chrono::milliseconds interval) {
  std::lock_guard lock(pmcore::g().m);
  pmcore::Window* w = pmcore::find_locked(hwnd);
  if (!w || !w->thread) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - w->last_paced_invalidation < interval) {
    w->repaint_owed = true;
    return;
  }
  w->repaint_owed = false;
  w->last_paced_invalidation = now;
  pmcore::invalidate_locked(w, false);
}

void pm_set_display_listener(DisplayListener listener) {
  std::lock_guard lock(pmcore::g().m);
  pmcore::g().display_listener = listener;
}

bool pm_call_on_window_thread(HWND hwnd, std::function<void()> call) {
  std::lock_guard lock(pmcore::g().m);
  pmcore::Window* w = pmcore::find_locked(hwnd);
  if (!w || !w->thread || !w->thread->hmq || w->destroying) return false;
  w->thread->calls.push_back(std::move(call));
  wake_locked(w->thread);
  return true;
}

void pm_set_screen_size(LONG cx, LONG cy) {
  std::lock_guard lock(pmcore::g().m);
  pmcore::g().screen_cx = cx;
  pmcore::g().screen_cy = cy;
  if (auto* d = pmcore::find_locked(HWND_DESKTOP)) {
    d->cx = cx;
    d->cy = cy;
  }
}

WindowSurface::~WindowSurface() {
  if (cairo_surface && release_surface) release_surface(cairo_surface);
}

}  // namespace pmsfx
