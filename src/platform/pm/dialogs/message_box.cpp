// WinMessageBox: a modal dialog of its own on the calling thread, with the text, the title
// and the push buttons its style asks for; the id of the pressed button is the result.
//
// Headless, every box also writes "TITLE: TEXT" as one line to stderr, and a box whose only
// button is OK closes at once unless an answerer is registered, so a notice never stops an
// unattended run. A registered answerer is asked on the box's thread when the box is up.
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/pm/core/state.h"
#include "platform/pm/dialogs/dialog_internal.h"

using namespace pmsfx;

namespace {

struct BoxRegistry {
  std::mutex m;
  std::vector<agent::MessageBoxInfo> open;
  agent::MessageBoxAnswerer answerer;
};

BoxRegistry& registry() {
  static auto* r = new BoxRegistry;
  return *r;
}

struct ButtonSpec {
  USHORT id;
  const char* text;
};

std::vector<ButtonSpec> buttons_for(ULONG style) {
  switch (style & 0x000F) {
    case MB_OKCANCEL:
      return {{MBID_OK, "OK"}, {MBID_CANCEL, "Cancel"}};
    case MB_RETRYCANCEL:
      return {{MBID_RETRY, "Retry"}, {MBID_CANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
      return {{MBID_ABORT, "Abort"}, {MBID_RETRY, "Retry"}, {MBID_IGNORE, "Ignore"}};
    case MB_YESNO:
      return {{MBID_YES, "Yes"}, {MBID_NO, "No"}};
    case MB_YESNOCANCEL:
      return {{MBID_YES, "Yes"}, {MBID_NO, "No"}, {MBID_CANCEL, "Cancel"}};
    case MB_CANCEL:
      return {{MBID_CANCEL, "Cancel"}};
    case MB_ENTER:
      return {{MBID_ENTER, "Enter"}};
    case MB_ENTERCANCEL:
      return {{MBID_ENTER, "Enter"}, {MBID_CANCEL, "Cancel"}};
    default:
      return {{MBID_OK, "OK"}};
  }
}

std::string one_line(std::string s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

MRESULT EXPENTRY message_box_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_COMMAND: {
      USHORT id = SHORT1FROMMP(mp1);
      // Only the box's own buttons answer it; the Escape key and Close mean Cancel when the
      // box has a Cancel button, OK when OK is all it has, and nothing otherwise.
      if (id == DID_CANCEL && !WinWindowFromID(hwnd, MBID_CANCEL)) {
        if (WinWindowFromID(hwnd, MBID_OK) && !WinWindowFromID(hwnd, MBID_YES))
          WinDismissDlg(hwnd, MBID_OK);
        return nullptr;
      }
      if (WinWindowFromID(hwnd, id)) WinDismissDlg(hwnd, id);
      return nullptr;
    }
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

void remove_open(HWND hwnd) {
  auto& r = registry();
  std::lock_guard lock(r.m);
  std::erase_if(r.open, [&](const agent::MessageBoxInfo& b) { return b.hwnd == hwnd; });
}

}  // namespace

namespace pmsfx::pmdlg {

std::vector<agent::MessageBoxInfo> open_message_boxes() {
  auto& r = registry();
  std::lock_guard lock(r.m);
  return r.open;
}

void set_message_box_answerer(agent::MessageBoxAnswerer answerer) {
  auto& r = registry();
  std::lock_guard lock(r.m);
  r.answerer = std::move(answerer);
}

}  // namespace pmsfx::pmdlg

ULONG APIENTRY WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption,
                             ULONG idWindow, ULONG flStyle) {
  std::string text = pszText ? pszText : "";
  std::string title = pszCaption ? pszCaption : "";
  const bool headless = pm_headless();
  if (headless) {
    std::string line = title.empty() ? one_line(text) : one_line(title) + ": " + one_line(text);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  }
  auto specs = buttons_for(flStyle);

  // Size from the text: about 6 pixels a character, 16 a line, wrapped at 480 pixels.
  std::size_t longest = 0, lines = 0;
  {
    std::size_t start = 0;
    for (;;) {
      std::size_t end = text.find('\n', start);
      std::size_t len = (end == std::string::npos ? text.size() : end) - start;
      longest = std::max(longest, len);
      lines += std::max<std::size_t>(1, (len * 6 + 479) / 480);
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  const LONG button_w = 72, button_h = 24, gap = 8, border = 3, title_h = 20;
  LONG buttons_w = static_cast<LONG>(specs.size()) * (button_w + gap) - gap;
  LONG text_w = static_cast<LONG>(std::min<std::size_t>(longest * 6, 480));
  // The icon of the style (a system pointer picture) stands left of the text.
  LONG icon = 0;
  switch (flStyle & 0x00F0) {
    case MB_ICONQUESTION: icon = SPTR_ICONQUESTION; break;
    case MB_ICONEXCLAMATION: icon = SPTR_ICONWARNING; break;
    case MB_ICONASTERISK: icon = SPTR_ICONINFORMATION; break;
    case MB_ICONHAND: icon = SPTR_ICONERROR; break;
    default: break;
  }
  const LONG icon_room = icon ? 32 + 12 : 0;
  LONG cx = std::max<LONG>({text_w + icon_room, buttons_w, 200}) + 2 * 16 + 2 * border;
  LONG text_h = std::max<LONG>(static_cast<LONG>(lines) * 16, icon ? 32 : 0);
  LONG cy = 2 * border + title_h + 12 + text_h + 12 + button_h + 12;
  LONG sx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  LONG sy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);

  ULONG frame_style = (flStyle & MB_SYSTEMMODAL) ? FS_SYSMODAL : 0;
  FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, 0,
                 static_cast<USHORT>(idWindow)};
  HWND box = WinCreateWindow(hwndParent ? hwndParent : HWND_DESKTOP, WC_FRAME, title.c_str(),
                             frame_style, (sx - cx) / 2, (sy - cy) / 2, cx, cy, hwndOwner, HWND_TOP,
                             idWindow, &fcd, nullptr);
  if (!box) return MBID_ERROR;
  pmdlg::make_dialog(box, message_box_proc);
  {
    std::lock_guard lock(pmcore::g().m);
    if (auto* w = pmcore::find_locked(box)) w->message_box = true;
  }
  WinCreateWindow(box, WC_STATIC, text.c_str(),
                  WS_VISIBLE | SS_TEXT | DT_WORDBREAK | DT_LEFT | DT_TOP, border + 16 + icon_room,
                  border + 12 + button_h + 12, cx - 2 * border - 32 - icon_room, text_h, box, HWND_BOTTOM,
                  pmdlg::kMessageBoxTextId, nullptr, nullptr);
  if (icon) {
    std::string name = "#";
    name += std::to_string(icon);
    WinCreateWindow(box, WC_STATIC, name.c_str(), WS_VISIBLE | SS_SYSICON, border + 16,
                    border + 12 + button_h + 12 + text_h - 32, 32, 32, box, HWND_BOTTOM, 0, nullptr, nullptr);
  }
  std::size_t default_index = (flStyle & MB_DEFBUTTON3) ? 2 : (flStyle & MB_DEFBUTTON2) ? 1 : 0;
  if (default_index >= specs.size()) default_index = 0;
  LONG bx = (cx - buttons_w) / 2;
  agent::MessageBoxInfo info{box, title, text, flStyle, {}};
  for (std::size_t i = 0; i < specs.size(); ++i) {
    ULONG style = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (i == 0 ? WS_GROUP : 0) |
                  (i == default_index ? BS_DEFAULT : 0);
    WinCreateWindow(box, WC_BUTTON, specs[i].text, style, bx, border + 12, button_w, button_h, box,
                    HWND_BOTTOM, specs[i].id, nullptr, nullptr);
    info.buttons.push_back(specs[i].id);
    bx += button_w + gap;
  }
  // A system-modal box takes the input from the moment it shows.
  HWND previous_sysmodal = WinQuerySysModalWindow(HWND_DESKTOP);
  if (flStyle & MB_SYSTEMMODAL) WinSetSysModalWindow(HWND_DESKTOP, box);
  WinShowWindow(box, TRUE);
  if (HWND def = WinWindowFromID(box, specs[default_index].id)) WinSetFocus(HWND_DESKTOP, def);

  agent::MessageBoxAnswerer answerer;
  {
    auto& r = registry();
    std::lock_guard lock(r.m);
    r.open.push_back(info);
    answerer = r.answerer;
  }
  {
    std::lock_guard lock(pmcore::g().m);
    pmcore::notify_changed_locked();
  }
  if (answerer) {
    if (auto answer = answerer(info)) {
      if (HWND b = WinWindowFromID(box, *answer)) WinSendMsg(b, BM_CLICK, nullptr, nullptr);
    }
  } else if (headless && specs.size() == 1 && specs[0].id == MBID_OK) {
    WinDismissDlg(box, MBID_OK);
  }
  ULONG result = WinProcessDlg(box);
  remove_open(box);
  WinDestroyWindow(box);
  if ((flStyle & MB_SYSTEMMODAL) && WinIsWindow(0, previous_sysmodal))
    WinSetSysModalWindow(HWND_DESKTOP, previous_sysmodal);
  return result;
}
