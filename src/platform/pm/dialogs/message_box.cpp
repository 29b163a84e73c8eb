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
#include "platform/pm/gpi/fonts.h"

using namespace pmsfx;

namespace {

struct BoxRegistry {
  std::mutex m;
  std::vector<pmdlg::MessageBoxInfo> open;
  pmdlg::MessageBoxAnswerer answerer;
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

// The icon of the style: a system pointer picture, 0 for none.
LONG icon_for(ULONG style) {
  switch (style & 0x00F0) {
    case MB_ICONQUESTION:
      return SPTR_ICONQUESTION;
    case MB_ICONEXCLAMATION:
      return SPTR_ICONWARNING;
    case MB_ICONASTERISK:
      return SPTR_ICONINFORMATION;
    case MB_ICONHAND:
      return SPTR_ICONERROR;
    default:
      return 0;
  }
}

// A message box as PM lays it out: the icon at the upper left, the text beside it broken at
// blanks to a readable width (a single line centred on the icon), the push buttons centred
// in a row below, and the box just big enough for these and its title.
constexpr LONG kIconSize = 32;
constexpr LONG kMargin = 12;  // round the contents and between icon, text and buttons
constexpr LONG kButtonGap = 8;
constexpr LONG kButtonHeight = 24;
constexpr LONG kButtonMinWidth = 72;
constexpr LONG kTextMaxWidth = 420;
constexpr LONG kBorder = 3;  // the dialog border
constexpr const char* kBoxFont = "9.WarpSans";

struct BoxLayout {
  LONG cx = 0, cy = 0;
  RECTL icon{}, text{};
  std::vector<RECTL> buttons;
};

BoxLayout lay_out(const std::string& text, const std::string& title,
                  const std::vector<ButtonSpec>& specs, bool with_icon) {
  BoxLayout at;
  const LONG screen_cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  const LONG max_text = std::min<LONG>(kTextMaxWidth, screen_cx / 2);
  const gpi::TextSize shown = gpi::wrapped_text_size(kBoxFont, text, static_cast<int>(max_text));
  const LONG line = gpi::line_height(kBoxFont);
  const LONG text_w = std::max<LONG>(shown.width, 1), text_h = std::max<LONG>(shown.height, line);
  const LONG icon_room = with_icon ? kIconSize + kMargin : 0;
  std::vector<LONG> widths;
  LONG buttons_w = 0;
  for (const ButtonSpec& b : specs) {
    widths.push_back(std::max<LONG>(kButtonMinWidth, gpi::text_width(kBoxFont, b.text) + 24));
    buttons_w += widths.back() + (widths.size() > 1 ? kButtonGap : 0);
  }
  // Wide enough for the title bar's text with its system menu beside it.
  const LONG title_w = gpi::text_width("9.WarpSans Bold", title) + 2 * 20 + 2 * kMargin;
  const LONG content_h = std::max(text_h, with_icon ? kIconSize : 0);
  const LONG title_h = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
  at.cx = 2 * kBorder +
          std::max({icon_room + text_w + 2 * kMargin, buttons_w + 2 * kMargin, title_w, LONG{160}});
  at.cy = 2 * kBorder + title_h + kMargin + content_h + kMargin + kButtonHeight + kMargin;
  const LONG content_top = at.cy - kBorder - title_h - kMargin;
  // The icon and text block stand together, centred when the buttons make the box wider.
  const LONG block_w = icon_room + text_w;
  const LONG left = kBorder + std::max(kMargin, (at.cx - 2 * kBorder - block_w) / 2);
  if (with_icon) at.icon = RECTL{left, content_top - kIconSize, left + kIconSize, content_top};
  const LONG text_top =
      text_h < kIconSize && with_icon ? content_top - (kIconSize - text_h) / 2 : content_top;
  // Two pixels to spare, so that drawing breaks the lines where measuring did.
  at.text = RECTL{left + icon_room, text_top - text_h, left + icon_room + text_w + 2, text_top};
  LONG x = (at.cx - buttons_w) / 2;
  const LONG y = kBorder + kMargin;
  for (LONG w : widths) {
    at.buttons.push_back(RECTL{x, y, x + w, y + kButtonHeight});
    x += w + kButtonGap;
  }
  return at;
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
  std::erase_if(r.open, [&](const pmdlg::MessageBoxInfo& b) { return b.hwnd == hwnd; });
}

}  // namespace

namespace pmsfx::pmdlg {

std::vector<pmdlg::MessageBoxInfo> open_message_boxes() {
  auto& r = registry();
  std::lock_guard lock(r.m);
  return r.open;
}

void set_message_box_answerer(pmdlg::MessageBoxAnswerer answerer) {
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

  const LONG icon = icon_for(flStyle);
  const BoxLayout at = lay_out(text, title, specs, icon != 0);
  const LONG cx = at.cx, cy = at.cy;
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
                  WS_VISIBLE | SS_TEXT | DT_WORDBREAK | DT_LEFT | DT_TOP, at.text.xLeft,
                  at.text.yBottom, at.text.xRight - at.text.xLeft, at.text.yTop - at.text.yBottom,
                  box, HWND_BOTTOM, pmdlg::kMessageBoxTextId, nullptr, nullptr);
  if (icon) {
    std::string name = "#" + std::to_string(icon);
    WinCreateWindow(box, WC_STATIC, name.c_str(), WS_VISIBLE | SS_SYSICON, at.icon.xLeft,
                    at.icon.yBottom, kIconSize, kIconSize, box, HWND_BOTTOM, 0, nullptr, nullptr);
  }
  std::size_t default_index = (flStyle & MB_DEFBUTTON3) ? 2 : (flStyle & MB_DEFBUTTON2) ? 1 : 0;
  if (default_index >= specs.size()) default_index = 0;
  pmdlg::MessageBoxInfo info{box, title, text, flStyle, {}};
  for (std::size_t i = 0; i < specs.size(); ++i) {
    ULONG style = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (i == 0 ? WS_GROUP : 0) |
                  (i == default_index ? BS_DEFAULT : 0);
    const RECTL& b = at.buttons[i];
    WinCreateWindow(box, WC_BUTTON, specs[i].text, style, b.xLeft, b.yBottom, b.xRight - b.xLeft,
                    b.yTop - b.yBottom, box, HWND_BOTTOM, specs[i].id, nullptr, nullptr);
    info.buttons.push_back(specs[i].id);
  }
  // A system-modal box takes the input from the moment it shows.
  HWND previous_sysmodal = WinQuerySysModalWindow(HWND_DESKTOP);
  if (flStyle & MB_SYSTEMMODAL) WinSetSysModalWindow(HWND_DESKTOP, box);
  WinShowWindow(box, TRUE);
  if (HWND def = WinWindowFromID(box, specs[default_index].id)) WinSetFocus(HWND_DESKTOP, def);

  pmdlg::MessageBoxAnswerer answerer;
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
