// The automation agent. Reading uses the Win query calls (safe from any thread); acting sends
// the control the message a user's click or keystroke would produce, which blocks until the
// window's own thread has handled it.
#include "platform/pm/agent/agent.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/pm/controls/controls.h"
#include "platform/pm/core/state.h"
#include "platform/pm/dialogs/automation.h"

namespace pmsfx::agent {
namespace {

using pmcore::g;

// Lets another thread inspect the program's windows, wait for them to settle and operate them.
// Queries walk the window tree and copy what they find into WindowInfo records, so a result is a
// snapshot that may be out of date at once. Waits sleep on the core's change signal, guarded by
// g().m, and look again after each change. Actions on controls check the class or reachability
// first and then send the control a message, except closing, which is posted. Message box and
// dialog answerers are handed on to the dialog manager.
std::string class_of(HWND hwnd) {
  char buf[64];
  WinQueryClassName(hwnd, sizeof buf, buf);
  return buf;
}

// The handles are gathered first and the enumeration closed, so callers can recurse or send
// messages without holding it open. A window may be destroyed before its handle is used.
std::vector<HWND> children_of(HWND hwnd) {
  std::vector<HWND> out;
  HENUM e = WinBeginEnumWindows(hwnd);
  while (HWND c = WinGetNextWindow(e)) out.push_back(c);
  WinEndEnumWindows(e);
  return out;
}

RECTL screen_rect(HWND hwnd) {
  RECTL r{};
  WinQueryWindowRect(hwnd, &r);
  // Two opposite corners are mapped together: a 100 by 50 window whose lower-left corner is at
  // (200,300) on the screen gives (200,300)-(300,350).
  POINTL pts[2] = {{r.xLeft, r.yBottom}, {r.xRight, r.yTop}};
  WinMapWindowPoints(hwnd, HWND_DESKTOP, pts, 2);
  return RECTL{pts[0].x, pts[0].y, pts[1].x, pts[1].y};
}

// The control's state as its own messages report it.
std::string control_state(HWND hwnd, const std::string& cls, ULONG style) {
  char buf[128];
  if (cls == WC_BUTTON) {
    ULONG kind = style & BS_PRIMARYSTYLES;
    // Push buttons have no check state, so the default mark is all that is reported for them.
    if (kind == BS_PUSHBUTTON || kind == BS_USERBUTTON)
      return (style & BS_DEFAULT) ? "default" : "";
    ULONG check = LONGFROMMR(WinSendMsg(hwnd, BM_QUERYCHECK, nullptr, nullptr));
    return check == 1 ? "checked" : check == 2 ? "indeterminate" : "unchecked";
  }
  if (cls == WC_LISTBOX || cls == WC_COMBOBOX) {
    // The count is a signed 16-bit value in the low half of the result, so 0xFFFF reads as -1 and
    // the loop below does not run.
    LONG count = static_cast<std::int16_t>(
        SHORT1FROMMR(WinSendMsg(hwnd, LM_QUERYITEMCOUNT, nullptr, nullptr)));
    std::string s = "items=" + std::to_string(count) + " selected=";
    SHORT at = LIT_FIRST;
    bool first = true;
    // Each query starts after the previous hit: with items 0 and 2 of 3 selected, the answers are
    // 0, 2 and LIT_NONE, giving "items=3 selected=0,2". A reply that does not advance ends the
    // walk, as when a single-selection list repeats its item, and the guard bounds the rounds if
    // the list changes meanwhile.
    for (LONG guard = 0; guard <= count; ++guard) {
      SHORT next = static_cast<SHORT>(
          SHORT1FROMMR(WinSendMsg(hwnd, LM_QUERYSELECTION, MPFROMSHORT(at), nullptr)));
      if (next == LIT_NONE || next <= at) break;
      if (!first) s += ',';
      s += std::to_string(next);
      first = false;
      at = next;
    }
    if (first) s += "none";
    return s;
  }
  if (cls == WC_SLIDER) {
    // The low half of the reply is the arm position and the high half the range, so 37 and 200
    // become "arm=37/200".
    MRESULT r = WinSendMsg(hwnd, SLM_QUERYSLIDERINFO,
                           MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), nullptr);
    std::snprintf(buf, sizeof buf, "arm=%u/%u", SHORT1FROMMR(r), SHORT2FROMMR(r));
    return buf;
  }
  if (cls == WC_CONTAINER) {
    CNRINFO info{};
    info.cb = sizeof info;
    // The send returns after the container's thread has filled in the structure, so a local
    // variable is enough.
    WinSendMsg(hwnd, CM_QUERYCNRINFO, &info, MPFROMLONG(sizeof info));
    std::snprintf(buf, sizeof buf, "records=%lu", info.cRecords);
    return buf;
  }
  return "";
}

// Whether a user could reach the window with the mouse or keyboard now.
bool reachable(HWND hwnd) {
  if (!WinIsWindow(0, hwnd) || !WinIsWindowVisible(hwnd)) return false;
  // A disabled ancestor blocks input to everything below it, so the whole parent chain is checked,
  // up to the desktop.
  for (HWND w = hwnd; w && w != HWND_DESKTOP; w = WinQueryWindow(w, QW_PARENT))
    if (!WinIsWindowEnabled(w)) return false;
  // While a system-modal window is up, only that window and its descendants pass. The handle is
  // checked again so that one already destroyed does not block the rest.
  HWND modal = WinQuerySysModalWindow(HWND_DESKTOP);
  if (modal && WinIsWindow(0, modal) && modal != hwnd && !WinIsChild(hwnd, modal)) return false;
  return true;
}

bool is(HWND hwnd, const char* cls) { return class_of(hwnd) == cls; }

// Depth-first search that tests a window before its children and returns the first hit. The
// desktop itself is not tested, and an id or text left out matches anything.
HWND find_in(HWND root, std::string_view cls, std::optional<USHORT> id,
             std::optional<std::string_view> text) {
  if (root != HWND_DESKTOP) {
    bool ok = class_of(root) == cls;
    if (ok && id) ok = pm_window_id(root) == *id;
    if (ok && text) ok = pm_window_text(root) == *text;
    if (ok) return root;
  }
  for (HWND c : children_of(root))
    if (HWND found = find_in(c, cls, id, text)) return found;
  return 0;
}

bool any_match(HWND root, const std::function<bool(const WindowInfo&)>& match, HWND& found) {
  for (HWND c : children_of(root)) {
    // Described without children, because the recursion below visits them anyway; `match`
    // therefore sees an empty child list.
    if (match(describe(c, false))) {
      found = c;
      return true;
    }
    if (any_match(c, match, found)) return true;
  }
  return false;
}

// Waits on the core's change signal until `done` holds or the time is up.
template <class Pred>
bool wait_until(Timeout timeout, Pred done) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::uint64_t seen;
    {
      std::lock_guard lock(g().m);
      // Read before done() runs: a change that arrives between the check and the wait makes the
      // counts differ, so the wait returns at once and the change is not missed.
      seen = g().change_count;
    }
    // done() takes the mutex itself; a change while it runs shows in change_count.
    if (done()) return true;
    // Looking at windows sends them messages, which are changes of their own: without this
    // a predicate that describes windows would keep the wait awake past its deadline.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::unique_lock lock(g().m);
    if (!g().changed.wait_until(lock, deadline, [&] { return g().change_count != seen; })) {
      // The mutex is released for the last check because done() locks it itself.
      lock.unlock();
      return done();
    }
  }
}

// Answers shared between the thread that queues them and the threads whose boxes take them, hence
// the mutex.
struct AnswerQueue {
  std::mutex m;
  std::deque<ULONG> answers;
};

// A window's text on its one line of a dump: line breaks written as \r and \n, and a long
// text (a licence in a multi-line edit control) cut short with "...".
std::string one_line(const std::string& text) {
  // The limit counts characters before escaping, so a shown text can grow past 160. A text of
  // exactly 160 has no dots; one of 200 shows its first 160 and "...".
  constexpr std::size_t kShown = 160;
  std::string out;
  for (char c : text.substr(0, kShown)) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return text.size() > kShown ? out + "..." : out;
}

}  // namespace

std::vector<HWND> top_level_windows() { return children_of(HWND_DESKTOP); }

WindowInfo describe(HWND hwnd, bool with_children) {
  WindowInfo info;
  // A handle that is no longer a window gives a default record, recognisable by hwnd being 0.
  if (!WinIsWindow(0, hwnd)) return info;
  info.hwnd = hwnd;
  info.class_name = class_of(hwnd);
  info.id = pm_window_id(hwnd);
  info.text = pm_window_text(hwnd);
  info.style = WinQueryWindowULong(hwnd, QWL_STYLE);
  info.visible = WinIsWindowVisible(hwnd) != 0;
  info.enabled = WinIsWindowEnabled(hwnd) != 0;
  info.rect = screen_rect(hwnd);
  // This may send messages to the window's thread, so describing a control can block while that
  // thread is busy.
  info.state = control_state(hwnd, info.class_name, info.style);
  if (with_children)
    for (HWND c : children_of(hwnd)) info.children.push_back(describe(c, true));
  return info;
}

std::string format_tree(const WindowInfo& info) {
  std::string out;
  // A std::function, so that the lambda can call itself for the children; each level indents by
  // two spaces.
  std::function<void(const WindowInfo&, int)> walk = [&](const WindowInfo& w, int depth) {
    char tail[160];
    // Only the flags and numbers go through the fixed buffer. The class name and text, whose
    // lengths vary, are joined as strings; the tail begins with the quote that closes the text.
    std::snprintf(tail, sizeof tail, "\" style=0x%08lX%s%s (%ld,%ld)-(%ld,%ld)", w.style,
                  w.visible ? " visible" : "", w.enabled ? "" : " disabled", w.rect.xLeft,
                  w.rect.yBottom, w.rect.xRight, w.rect.yTop);
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + w.class_name +
           " id=" + std::to_string(w.id) + " \"" + one_line(w.text) + tail +
           (w.state.empty() ? "" : " " + w.state) + "\n";
    for (const auto& c : w.children) walk(c, depth + 1);
  };
  walk(info, 0);
  return out;
}

std::string dump_windows() {
  std::string out;
  for (HWND h : top_level_windows()) out += format_tree(describe(h, true));
  return out;
}

HWND find_window(HWND root, std::string_view class_name, std::optional<USHORT> id,
                 std::optional<std::string_view> text) {
  return find_in(root ? root : HWND_DESKTOP, class_name, id, text);
}

HWND find_frame(std::string_view title) {
  // Only direct children of the desktop are looked at, and the title must match exactly.
  for (HWND h : top_level_windows())
    if (is(h, WC_FRAME) && pm_window_text(h) == title) return h;
  return 0;
}

bool wait_idle(HWND hwnd, Timeout timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(g().m);
  for (;;) {
    // Looked up again on each pass, because the window can be destroyed while the wait has the
    // mutex released.
    pmcore::Window* w = pmcore::find_locked(hwnd);
    if (!w || !w->thread) return false;
    if (pmcore::thread_idle_locked(w->thread)) return true;
    // On timeout the state is judged once more, since the thread may have become idle just as the
    // time ran out.
    if (g().changed.wait_until(lock, deadline) == std::cv_status::timeout) {
      w = pmcore::find_locked(hwnd);
      return w && w->thread && pmcore::thread_idle_locked(w->thread);
    }
  }
}

bool wait_all_idle(Timeout timeout) {
  // Runs with g().m held, since wait_until calls it under the lock. Threads without a message
  // queue are skipped, so with none that have one the wait succeeds at once.
  auto all_idle = [] {
    for (auto& [tid, t] : g().threads)
      if (t->hmq && !pmcore::thread_idle_locked(t)) return false;
    return true;
  };
  auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(g().m);
  return g().changed.wait_until(lock, deadline, all_idle);
}

bool all_waiting_for_input() {
  std::lock_guard lock(g().m);
  for (auto& [tid, t] : g().threads) {
    if (!t->hmq || pmcore::thread_idle_locked(t)) continue;
    // A busy thread passes only if it is blocked in a send and has nothing incoming or posted left
    // to handle.
    if (!t->waiting_on_send || !t->incoming.empty() || !t->posted.empty()) return false;
  }
  return true;
}

// `match` runs again for the windows after each change until one fits, so it should tolerate
// repeated calls. `found` stays 0 unless there is a hit.
HWND wait_for_window(const std::function<bool(const WindowInfo&)>& match, Timeout timeout) {
  HWND found = 0;
  wait_until(timeout, [&] { return any_match(HWND_DESKTOP, match, found); });
  return found;
}

bool press(HWND button) {
  if (!is(button, WC_BUTTON) || !reachable(button)) return false;
  WinSendMsg(button, BM_CLICK, nullptr, nullptr);
  return true;
}

bool type_text(HWND entry, std::string_view text) {
  std::string cls = class_of(entry);
  if ((cls != WC_ENTRYFIELD && cls != WC_MLE && cls != WC_COMBOBOX && cls != WC_SPINBUTTON) ||
      !reachable(entry))
    return false;
  // Taken as unsigned so that a byte above 0x7F is not sign-extended: 0xE4 goes out as 0x00E4, not
  // 0xFFE4. Each byte is a message of its own, and reachability is checked once, before the first.
  for (unsigned char c : text)
    WinSendMsg(entry, WM_CHAR, MPFROMSH2CH(KC_CHAR, 1, 0), MPFROM2SHORT(c, 0));
  return true;
}

bool press_key(HWND hwnd, USHORT virtual_key) {
  if (!reachable(hwnd)) return false;
  // The character half is 0 and the key code sits in the high half, the reverse of type_text.
  WinSendMsg(hwnd, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 0), MPFROM2SHORT(0, virtual_key));
  return true;
}

bool select_list_item(HWND list, int index, bool select) {
  std::string cls = class_of(list);
  if ((cls != WC_LISTBOX && cls != WC_COMBOBOX) || !reachable(list)) return false;
  LONG count = static_cast<std::int16_t>(
      SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr)));
  // Checked against the count just read, so an index equal to the count is refused.
  if (index < 0 || index >= count) return false;
  return WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(index), MPFROMSHORT(select ? 1 : 0)) !=
         nullptr;
}

// Upper bound on the values fetched, so a spin button with huge limits does not build a huge list.
// Places at or past it cannot be chosen by select_spin_value.
constexpr std::size_t kSpinValuesShown = 10000;

std::vector<std::string> spin_values(HWND spin) {
  if (!is(spin, WC_SPINBUTTON)) return {};
  return controls::spinbutton_values(spin, kSpinValuesShown);
}

bool select_spin_value(HWND spin, int index) {
  if (!is(spin, WC_SPINBUTTON) || !reachable(spin) || index < 0) return false;
  std::vector<std::string> values = controls::spinbutton_values(spin, kSpinValuesShown);
  // With neither an array nor limits there is no list to index, so the number itself becomes the
  // text: 7 puts "7" in the field.
  if (values.empty()) {
    WinSetWindowText(spin, std::to_string(index).c_str());
    return true;
  }
  if (static_cast<std::size_t>(index) >= values.size()) return false;
  LONG lower = 0, upper = 0;
  WinSendMsg(spin, SPBM_QUERYLIMITS, &upper, &lower);
  // The place is an offset from the lower limit: with limits 10 to 20, index 3 sets 13.
  return WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(lower + index), nullptr) != nullptr;
}

// Gives the record selection and cursor emphasis together; enter_record relies on the cursor part,
// since Enter acts on the record under the cursor.
bool select_record(HWND container, PRECORDCORE record) {
  if (!is(container, WC_CONTAINER) || !record || !reachable(container)) return false;
  return WinSendMsg(container, CM_SETRECORDEMPHASIS, record,
                    MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED)) != nullptr;
}

bool enter_record(HWND container, PRECORDCORE record) {
  if (!select_record(container, record)) return false;
  return press_key(container, VK_ENTER);
}

bool close_window(HWND frame) {
  if (!is(frame, WC_FRAME) || !reachable(frame)) return false;
  // Posted, not sent, so the caller is not held up if closing brings up a prompt. True means the
  // message was queued, not that the window has closed; wait afterwards if that matters.
  return WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE),
                    MPFROM2SHORT(CMDSRC_MENU, FALSE)) != 0;
}

std::optional<MessageBoxInfo> open_message_box() {
  auto boxes = pmdlg::open_message_boxes();
  if (boxes.empty()) return std::nullopt;
  return boxes.back();
}

std::optional<MessageBoxInfo> wait_for_message_box(Timeout timeout) {
  std::optional<MessageBoxInfo> box;
  wait_until(timeout, [&] {
    // Fetched afresh on each pass, so a box that closes or is covered by a newer one is not kept
    // from an earlier look.
    box = open_message_box();
    return box && WinIsWindowVisible(box->hwnd);
  });
  // Tested again because on timeout `box` can hold one that is open but not yet visible.
  return box && WinIsWindowVisible(box->hwnd) ? box : std::nullopt;
}

bool answer_message_box(ULONG mbid, Timeout timeout) {
  auto box = wait_for_message_box(timeout);
  if (!box) return false;
  // A box without a button of this id gives false and stays open.
  HWND button = WinWindowFromID(box->hwnd, mbid);
  return button && press(button);
}

void set_message_box_answerer(MessageBoxAnswerer answerer) {
  pmdlg::set_message_box_answerer(std::move(answerer));
}

void clear_message_box_answerer() { pmdlg::set_message_box_answerer(nullptr); }

void queue_message_box_answers(std::vector<ULONG> answers) {
  // Held by shared pointer so that the queue outlives this call and copies of the answerer draw
  // from the same one.
  auto queue = std::make_shared<AnswerQueue>();
  queue->answers.assign(answers.begin(), answers.end());
  pmdlg::set_message_box_answerer([queue](const MessageBoxInfo&) -> std::optional<ULONG> {
    std::lock_guard lock(queue->m);
    // Once the answers run out the answerer declines: with two queued, the third box gets nullopt
    // and stays open.
    if (queue->answers.empty()) return std::nullopt;
    ULONG next = queue->answers.front();
    queue->answers.pop_front();
    return next;
  });
}

void set_dialog_answerer(DialogAnswerer answerer) {
  pmdlg::set_dialog_answerer(std::move(answerer));
}

void clear_dialog_answerer() { pmdlg::set_dialog_answerer(nullptr); }

// The class and reachability checks come from press, so a hidden or disabled button gives false,
// as a missing id does.
bool answer_dialog(HWND dialog, USHORT id) {
  HWND button = WinWindowFromID(dialog, id);
  return button && press(button);
}

}  // namespace pmsfx::agent
