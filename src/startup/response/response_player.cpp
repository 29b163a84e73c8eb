#include "startup/response/response_player.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "common/install_state.h"
#include "common/messages.h"
#include "install/destination.h"
#include "platform/pm/agent/agent.h"
#include "platform/pm/pm.h"

namespace pmsfx::response {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The player's state. Made once and never destroyed: the thread and the answerers may still
// be at work while the process ends.
struct Player {
  Player* earlier = nullptr;  // the player this one replaced (tests start several)
  std::vector<Step> steps;
  PlayerSettings settings;
  std::mutex m;
  // Standing answers in the order given; a later one with the same pattern replaces the
  // earlier, and among different patterns the latest that matches decides.
  std::vector<std::pair<std::string, AnswerKind>> answers;
  const Step* current = nullptr;  // the step being carried out
  bool done = false;
};

std::atomic<Player*> the_player{nullptr};

std::string seconds_text(milliseconds time) {
  std::ostringstream out;
  out << static_cast<double>(time.count()) / 1000.0 << " s";
  return out.str();
}

// Ends the run: the message names the line and what is on screen.
void fail(Player& player, const std::string& cause) {
  std::string where;
  {
    std::lock_guard lock(player.m);
    if (player.current)
      where =
          ", line " + std::to_string(player.current->line) + " (" + player.current->source + ")";
    else if (player.done || player.steps.empty())
      where = ", after the last step";
    else  // the program's start, before the first step was reached
      where = ", before line " + std::to_string(player.steps.front().line) + " (" +
              player.steps.front().source + ")";
  }
  std::string screen = agent::dump_windows();
  std::string message = "pmsfx-stub: response file " + player.settings.file_name + where + ": " +
                        cause + "\nOn screen:" + (screen.empty() ? " nothing\n" : "\n" + screen);
  if (player.settings.fail) {
    player.settings.fail(message);
    return;
  }
  std::fputs(message.c_str(), stderr);
  fatal_exit(kResponseExitCode);
}

std::optional<AnswerKind> find_answer(Player& player, const std::string& text,
                                      std::string& pattern) {
  std::lock_guard lock(player.m);
  for (auto it = player.answers.rbegin(); it != player.answers.rend(); ++it) {
    if (glob_match(it->first, text)) {
      pattern = it->first;
      return it->second;
    }
  }
  return std::nullopt;
}

// Whether a question nobody answered ends the run: always while the file is being played,
// afterwards only when no one can see it.
bool unanswered_ends_run(Player& player) {
  std::lock_guard lock(player.m);
  return !player.done || player.settings.headless;
}

std::optional<ULONG> answer_message_box(Player& player, const agent::MessageBoxInfo& box) {
  if (player.settings.on_open) player.settings.on_open("box");
  std::string pattern;
  if (auto answer = find_answer(player, box.text, pattern)) {
    ULONG id = 0;
    switch (*answer) {
      case AnswerKind::yes:
        id = MBID_YES;
        break;
      case AnswerKind::no:
        id = MBID_NO;
        break;
      case AnswerKind::cancel:
        id = MBID_CANCEL;
        break;
      case AnswerKind::ok:
        id = MBID_OK;
        break;
      case AnswerKind::all:
        break;
    }
    if (std::find(box.buttons.begin(), box.buttons.end(), id) != box.buttons.end()) return id;
    fail(player, std::string("the answer ") + answer_name(*answer) + " for \"" + pattern +
                     "\" is not a button of the message box \"" + box.text + "\"");
    return std::nullopt;
  }
  // Notices need no answer.
  if (box.buttons.size() == 1 && box.buttons[0] == MBID_OK) return ULONG{MBID_OK};
  if (unanswered_ends_run(player)) fail(player, "no answer for the question \"" + box.text + "\"");
  return std::nullopt;
}

std::optional<USHORT> answer_dialog(Player& player, HWND dialog, USHORT dialog_id) {
  if (player.settings.on_open) player.settings.on_open("dialog");
  if (dialog_id != kConfirmDialogId) return std::nullopt;  // the steps work such dialogs
  char text[1024] = {};
  WinQueryDlgItemText(dialog, kConfirmTextId, sizeof text, text);
  std::string pattern;
  if (auto answer = find_answer(player, text, pattern)) {
    switch (*answer) {
      case AnswerKind::yes:
        return USHORT{kConfirmYesId};
      case AnswerKind::no:
        return USHORT{kConfirmNoId};
      case AnswerKind::all:
        return USHORT{kConfirmAllId};
      case AnswerKind::cancel:
        return USHORT{kConfirmCancelId};
      case AnswerKind::ok:
        break;
    }
    fail(player, "the answer ok for \"" + pattern + "\" is not a button of the question \"" +
                     std::string(text) + "\" (yes, no, all or cancel)");
    return std::nullopt;
  }
  if (unanswered_ends_run(player))
    fail(player, "no answer for the question \"" + std::string(text) + "\"");
  return std::nullopt;
}

// --- Finding the windows of a step ---------------------------------------------------------

using Match = std::function<bool(const agent::WindowInfo&)>;

std::string without_tildes(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '~') out += c;
  return out;
}

const agent::WindowInfo* find_in_tree(const agent::WindowInfo& info, const Match& match) {
  if (info.visible && match(info)) return &info;
  for (const agent::WindowInfo& child : info.children)
    if (const agent::WindowInfo* found = find_in_tree(child, match)) return found;
  return nullptr;
}

// The first visible match in the newest visible top-level window that has one.
std::optional<agent::WindowInfo> find_newest(const Match& match) {
  for (HWND top : agent::top_level_windows()) {
    if (!WinIsWindowVisible(top)) continue;
    agent::WindowInfo tree = agent::describe(top, true);
    if (const agent::WindowInfo* found = find_in_tree(tree, match)) {
      agent::WindowInfo copy = *found;
      copy.children.clear();
      return copy;
    }
  }
  return std::nullopt;
}

// Waits until the program is idle and a match is on screen; nullopt after the timeout.
std::optional<agent::WindowInfo> wait_for(const Player& player, const Match& match) {
  const auto deadline = Clock::now() + player.settings.step_timeout;
  for (;;) {
    auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (left.count() < 0) left = milliseconds(0);
    bool idle = agent::wait_all_idle(left);
    if (idle)
      if (auto found = find_newest(match)) return found;
    if (Clock::now() >= deadline) return std::nullopt;
    // Looking at the windows sends them messages, so this looks again after a pause rather
    // than on every change.
    std::this_thread::sleep_for(std::min(left, milliseconds(25)));
  }
}

bool is_class(const agent::WindowInfo& info, std::initializer_list<const char*> classes) {
  for (const char* name : classes)
    if (info.class_name == name) return true;
  return false;
}

std::string describe_control(const char* what, const Step& step) {
  return step.by_text ? std::string(what) + " \"" + step.text + "\""
                      : std::string(what) + " with id " + std::to_string(step.id);
}

bool is_check_button(const agent::WindowInfo& info) {
  ULONG kind = info.style & BS_PRIMARYSTYLES;
  return info.class_name == WC_BUTTON && kind != BS_PUSHBUTTON && kind != BS_USERBUTTON;
}

bool is_radio(const agent::WindowInfo& info) {
  ULONG kind = info.style & BS_PRIMARYSTYLES;
  return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

// Why an action on a window that is there failed.
std::string refusal(const agent::WindowInfo& info, const std::string& what) {
  if (!info.enabled) return what + " is disabled";
  HWND modal = WinQuerySysModalWindow(HWND_DESKTOP);
  if (modal != 0 && modal != info.hwnd && !WinIsChild(info.hwnd, modal))
    return what + " cannot be reached while a system-modal window is up";
  return what + " did not take the input";
}

// The item of a list whose text matches, or -1.
int list_item_matching(HWND list, const std::string& pattern) {
  LONG count = static_cast<std::int16_t>(
      SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr)));
  for (LONG i = 0; i < count; ++i) {
    char text[512] = {};
    WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), text);
    if (glob_match(pattern, text)) return static_cast<int>(i);
  }
  return -1;
}

bool record_matches(const RECORDCORE& record, const std::string& pattern) {
  for (PSZ text : {record.pszIcon, record.pszText, record.pszName, record.pszTree})
    if (text && glob_match(pattern, text)) return true;
  return false;
}

// The container record at index, or the first whose text matches.
PRECORDCORE find_record(HWND container, const Step& step) {
  PRECORDCORE record = static_cast<PRECORDCORE>(PVOIDFROMMR(
      WinSendMsg(container, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
  for (int i = 0; record && reinterpret_cast<std::intptr_t>(record) != -1; ++i) {
    if (step.by_text ? record_matches(*record, step.text) : i == step.index) return record;
    record = static_cast<PRECORDCORE>(PVOIDFROMMR(
        WinSendMsg(container, CM_QUERYRECORD, record, MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER))));
  }
  return nullptr;
}

// --- The steps ------------------------------------------------------------------------------

void missing(Player& player, const std::string& what) {
  fail(player, "no " + what + " on screen within " + seconds_text(player.settings.step_timeout));
}

void do_press(Player& player, const Step& step) {
  Match match = [&](const agent::WindowInfo& info) {
    if (info.class_name != WC_BUTTON) return false;
    if (!step.by_text) return info.id == step.id;
    return glob_match(step.text, info.text) || glob_match(step.text, without_tildes(info.text));
  };
  std::string what = describe_control("button", step);
  auto button = wait_for(player, match);
  if (!button) return missing(player, what);
  if (!agent::press(button->hwnd)) fail(player, refusal(*button, what));
}

void do_type(Player& player, const Step& step) {
  std::string what = describe_control("entry field", step);
  auto entry = wait_for(player, [&](const agent::WindowInfo& info) {
    return info.id == step.id &&
           is_class(info, {WC_ENTRYFIELD, WC_MLE, WC_COMBOBOX, WC_SPINBUTTON});
  });
  if (!entry) return missing(player, what);
  if (!entry->enabled) return fail(player, refusal(*entry, what));
  // The new text replaces the old, typed character by character as a person would; a
  // combination box keeps its list, only its entry part is replaced.
  WinSetWindowText(entry->hwnd, "");
  if (!agent::type_text(entry->hwnd, step.text)) fail(player, refusal(*entry, what));
}

// A spin button's value by its place, or the first value matching the text; one with neither
// limits nor an array of values takes the text as typed.
void select_spin_value(Player& player, const Step& step, const agent::WindowInfo& spin,
                       const std::string& item) {
  std::vector<std::string> values = agent::spin_values(spin.hwnd);
  int index = step.index;
  if (step.by_text) {
    if (values.empty()) {
      WinSetWindowText(spin.hwnd, "");
      if (!agent::type_text(spin.hwnd, step.text)) fail(player, refusal(spin, "the spin button"));
      return;
    }
    index = -1;
    for (std::size_t i = 0; i < values.size() && index < 0; ++i)
      if (glob_match(step.text, values[i])) index = static_cast<int>(i);
  }
  if (index < 0 || !agent::select_spin_value(spin.hwnd, index)) {
    if (!spin.enabled) return fail(player, refusal(spin, "the spin button"));
    fail(player, "the spin button with id " + std::to_string(step.id) + " has no value " + item);
  }
}

void do_select(Player& player, const Step& step) {
  std::string what = "list, container or spin button with id " + std::to_string(step.id);
  auto list = wait_for(player, [&](const agent::WindowInfo& info) {
    return info.id == step.id &&
           is_class(info, {WC_LISTBOX, WC_COMBOBOX, WC_CONTAINER, WC_SPINBUTTON});
  });
  if (!list) return missing(player, what);
  std::string item = step.by_text ? "\"" + step.text + "\"" : std::to_string(step.index);
  if (list->class_name == WC_SPINBUTTON) return select_spin_value(player, step, *list, item);
  if (list->class_name == WC_CONTAINER) {
    PRECORDCORE record = find_record(list->hwnd, step);
    if (!record)
      return fail(player,
                  "the container with id " + std::to_string(step.id) + " has no record " + item);
    // A double click: the record is selected and entered.
    if (!agent::enter_record(list->hwnd, record)) fail(player, refusal(*list, what));
    return;
  }
  int index = step.by_text ? list_item_matching(list->hwnd, step.text) : step.index;
  if (index < 0 || !agent::select_list_item(list->hwnd, index)) {
    if (!list->enabled) return fail(player, refusal(*list, what));
    fail(player, "the list with id " + std::to_string(step.id) + " has no item " + item);
  }
}

void do_check(Player& player, const Step& step, bool checked) {
  std::string what = "check box or radio button with id " + std::to_string(step.id);
  auto button = wait_for(player, [&](const agent::WindowInfo& info) {
    return info.id == step.id && is_check_button(info);
  });
  if (!button) return missing(player, what);
  bool is_checked = button->state == "checked";
  if (is_checked == checked) return;
  if (!checked && is_radio(*button))
    return fail(player, "a radio button is unchecked by checking another one of its group");
  if (!agent::press(button->hwnd)) fail(player, refusal(*button, what));
}

void do_close(Player& player) {
  // Message boxes are left to the answers.
  auto box = agent::open_message_box();
  HWND box_window = box ? box->hwnd : NULLHANDLE;
  auto frame = wait_for(player, [box_window](const agent::WindowInfo& info) {
    return info.class_name == WC_FRAME && info.hwnd != box_window &&
           WinQueryWindow(info.hwnd, QW_PARENT) == HWND_DESKTOP;
  });
  if (!frame) return missing(player, "top-level window");
  if (!agent::close_window(frame->hwnd))
    fail(player, refusal(*frame, "the window \"" + frame->text + "\""));
}

void do_wait_run(Player& player) {
  // Looked at every 2 ms, so that an unattended installation goes on as soon as its run has
  // ended rather than up to a look's length later: the look costs a sleep and one load.
  constexpr milliseconds kRunLook{2};
  // A run that never starts (the page before it stayed because of an error) must not hold
  // the unattended program for the whole run time.
  const auto start_deadline = Clock::now() + player.settings.step_timeout;
  while (current_installation().state == 0) {
    if (Clock::now() >= start_deadline)
      return fail(player, "no installation run started within " +
                              seconds_text(player.settings.step_timeout));
    std::this_thread::sleep_for(kRunLook);
  }
  const auto deadline = Clock::now() + player.settings.run_timeout;
  while (current_installation().state != 2 && current_installation().state != 3) {
    if (Clock::now() >= deadline)
      return fail(player, "the installation run did not end within " +
                              seconds_text(player.settings.run_timeout));
    std::this_thread::sleep_for(kRunLook);
  }
  agent::wait_all_idle(player.settings.step_timeout);
}

void add_answer(Player& player, const Step& step) {
  std::lock_guard lock(player.m);
  auto same = std::find_if(player.answers.begin(), player.answers.end(),
                           [&](const auto& entry) { return entry.first == step.text; });
  if (same != player.answers.end()) player.answers.erase(same);
  player.answers.emplace_back(step.text, step.answer);
}

// The answers in front of the first other step hold from the program's start.
std::size_t add_leading_answers(Player& player) {
  std::size_t i = 0;
  for (; i < player.steps.size() && player.steps[i].kind == StepKind::answer; ++i)
    add_answer(player, player.steps[i]);
  return i;
}

void play(Player& player, std::size_t first) {
  for (std::size_t i = first; i < player.steps.size(); ++i) {
    const Step& step = player.steps[i];
    // What the earlier steps led to (a posted command, the question it asks) has happened
    // once the program is idle: until then a failure belongs to the earlier step, and an
    // answer holds only for the questions after it.
    agent::wait_all_idle(player.settings.step_timeout);
    {
      std::lock_guard lock(player.m);
      player.current = &step;
    }
    if (step.kind == StepKind::answer) {
      add_answer(player, step);
      continue;
    }
    switch (step.kind) {
      case StepKind::press:
        do_press(player, step);
        break;
      case StepKind::type:
        do_type(player, step);
        break;
      case StepKind::select:
        do_select(player, step);
        break;
      case StepKind::check:
        do_check(player, step, true);
        break;
      case StepKind::uncheck:
        do_check(player, step, false);
        break;
      case StepKind::wait_run:
        do_wait_run(player);
        break;
      case StepKind::close:
        do_close(player);
        break;
      case StepKind::answer:
        break;
    }
  }
  // What the last step led to still belongs to it.
  agent::wait_all_idle(player.settings.step_timeout);
  std::lock_guard lock(player.m);
  player.current = nullptr;
  player.done = true;
}

}  // namespace

bool load_response_file(const std::string& path, std::vector<Step>& steps, std::string& message) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    message = "cannot read the response file " + path + ": " + std::strerror(errno);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  ParseResult parsed = parse_response(text.str());
  if (!parsed.ok) {
    message = "response file " + path + ", line " + std::to_string(parsed.error_line) + ": " +
              parsed.error;
    return false;
  }
  steps = std::move(parsed.steps);
  return true;
}

void start_player(std::vector<Step> steps, PlayerSettings settings) {
  if (const char* timeout = std::getenv("PMSFX_RESPONSE_TIMEOUT")) {
    long seconds = std::strtol(timeout, nullptr, 10);
    if (seconds > 0) settings.step_timeout = milliseconds(seconds * 1000);
  }
  Player* player = new Player;
  player->earlier = the_player;
  player->steps = std::move(steps);
  player->settings = std::move(settings);
  the_player = player;
  std::size_t first = add_leading_answers(*player);
  agent::set_message_box_answerer(
      [player](const agent::MessageBoxInfo& box) { return answer_message_box(*player, box); });
  agent::set_dialog_answerer(
      [player](HWND dialog, USHORT id) { return answer_dialog(*player, dialog, id); });
  std::thread([player, first] { play(*player, first); }).detach();
}

bool player_done() {
  Player* player = the_player;
  if (player == nullptr) return false;
  std::lock_guard lock(player->m);
  return player->done;
}

}  // namespace pmsfx::response
