// The dialog manager: dialogs from templates, the modal loop, dismissal and the default
// dialog procedure.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/pm/core/keyboard.h"
#include "platform/pm/core/state.h"
#include "platform/pm/dialogs/dialog_internal.h"
#include "platform/pm/dialogs/resources.h"

using namespace pmsfx;
using namespace pmsfx::pmcore;
using pmsfx::pmcore::dialog_key;
using pmsfx::pmcore::FocusOrder;

namespace {

// The shared pointer is copied under the core's lock, so the state outlives its window:
// WinProcessDlg can still read the result after a procedure has destroyed the dialog. The fields
// inside are still read and written under g().m. Null when the handle is unknown or the window has
// no dialog state.
std::shared_ptr<DialogState> dialog_state(HWND hwnd) {
  std::lock_guard lock(g().m);
  Window* w = find_locked(hwnd);
  return w ? w->dialog : nullptr;
}

bool is_class(HWND hwnd, const char* name) {
  char buf[16];
  WinQueryClassName(hwnd, sizeof buf, buf);
  return std::strcmp(buf, name) == 0;
}

// The child a dialog gives the focus to: its default push button, else the first tab stop.
HWND initial_focus(HWND dlg) {
  HWND first_tab = 0;
  HENUM e = WinBeginEnumWindows(dlg);
  while (HWND c = WinGetNextWindow(e)) {
    ULONG style = WinQueryWindowULong(c, QWL_STYLE);
    // Hidden and disabled items drop out first, so a default button that cannot take input does
    // not win the focus.
    if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) continue;
    if (is_class(c, WC_BUTTON) && (style & BS_DEFAULT)) {
      // A default button overrides a tab stop found earlier: with an entry field first and a
      // default OK button after it, OK gets the focus.
      first_tab = c;
      break;
    }
    if (!first_tab && (style & WS_TABSTOP)) first_tab = c;
  }
  WinEndEnumWindows(e);
  return first_tab;
}

// Reads the styles afresh on each call, so Enter follows a default that was moved or disabled
// after the dialog opened. Returns 0 when there is none.
HWND default_button(HWND dlg) {
  HWND found = 0;
  HENUM e = WinBeginEnumWindows(dlg);
  while (HWND c = WinGetNextWindow(e)) {
    ULONG style = WinQueryWindowULong(c, QWL_STYLE);
    if (is_class(c, WC_BUTTON) && (style & BS_DEFAULT) && !(style & WS_DISABLED)) {
      found = c;
      break;
    }
  }
  WinEndEnumWindows(e);
  return found;
}

// The next (or previous) enabled, visible tab stop among the dialog's items after the one
// that holds the focus, in the items' order, wrapping round; 0 when there is none.
HWND next_tab_stop(HWND dlg, HWND focus, bool backwards) {
  std::vector<HWND> stops;
  HWND current = 0;
  HENUM e = WinBeginEnumWindows(dlg);
  while (HWND c = WinGetNextWindow(e)) {
    ULONG style = WinQueryWindowULong(c, QWL_STYLE);
    // The focus may sit in a child window inside an item; that item then counts as the current
    // one.
    if (focus && (c == focus || WinIsChild(focus, c))) current = c;
    if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) stops.push_back(c);
  }
  WinEndEnumWindows(e);
  if (stops.empty()) return 0;
  auto at = std::find(stops.begin(), stops.end(), current);
  // The focus is outside the dialog or on an item that is not a stop, so tabbing starts at the
  // first stop, or at the last when going backwards.
  if (at == stops.end()) return backwards ? stops.back() : stops.front();
  std::size_t i = static_cast<std::size_t>(at - stops.begin());
  // With three stops, forwards from index 2 gives 3 % 3 = 0, and backwards from index 0 gives (0 +
  // 3 - 1) % 3 = 2. Adding the size before subtracting keeps the unsigned index from wrapping
  // below zero.
  return stops[backwards ? (i + stops.size() - 1) % stops.size() : (i + 1) % stops.size()];
}

struct DialogAnswererSlot {
  std::mutex m;
  pmdlg::DialogAnswerer answerer;
};

// The slot is created on first use and never deleted, so a thread still running a dialog while the
// process exits finds it intact.
DialogAnswererSlot& answerer_slot() {
  static auto* slot = new DialogAnswererSlot;
  return *slot;
}

bool is_message_box(HWND hwnd) {
  std::lock_guard lock(g().m);
  Window* w = find_locked(hwnd);
  return w && w->message_box;
}

void set_font(HWND hwnd, const std::string& font) {
  if (font.empty()) return;
  // The length includes the terminating zero, since the value is stored as a C string.
  WinSetPresParam(hwnd, PP_FONTNAMESIZE, static_cast<ULONG>(font.size() + 1),
                  const_cast<char*>(font.c_str()));
}

}  // namespace

namespace pmsfx::pmdlg {

void set_dialog_answerer(pmdlg::DialogAnswerer answerer) {
  std::lock_guard lock(answerer_slot().m);
  answerer_slot().answerer = std::move(answerer);
}

// Turns an existing frame into a dialog. It has to run before WM_INITDLG is sent, and because the
// procedure is swapped in after creation, a dialog procedure does not see the frame's WM_CREATE. A
// null `proc` keeps the window's present procedure.
void make_dialog(HWND hwnd, PFNWP proc) {
  std::lock_guard lock(g().m);
  Window* w = find_locked(hwnd);
  if (!w) return;
  w->dialog = std::make_shared<DialogState>();
  if (proc) w->proc = proc;
}

}  // namespace pmsfx::pmdlg

HWND APIENTRY WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE, ULONG idDlg,
                         PVOID pCreateParams) {
  // Only the low 16 bits of the id count: 0x10005 looks up template 5.
  auto tmpl = pm_find_dialog_template(static_cast<USHORT>(idDlg));
  if (!tmpl) {
    set_error(PMERR_RESOURCE_NOT_FOUND);
    return 0;
  }
  FRAMECDATA fcd{sizeof(FRAMECDATA), tmpl->frame_flags, 0, tmpl->id};
  // The template's height counts the items' area only; the frame grows by its title bar so
  // that no item (a question's first line, a top-row button) sits underneath it.
  const bool has_title = (tmpl->frame_flags & (FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX)) != 0;
  const LONG title_height = has_title ? WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) : 0;
  // Created without WS_VISIBLE so that nobody sees the dialog being filled; the template's own
  // flag is honoured at the end, after WM_INITDLG.
  HWND dlg =
      WinCreateWindow(hwndParent ? hwndParent : HWND_DESKTOP, WC_FRAME, tmpl->title.c_str(),
                      tmpl->style & ~WS_VISIBLE, pm_dialog_units_to_pixels_x(tmpl->x),
                      pm_dialog_units_to_pixels_y(tmpl->y), pm_dialog_units_to_pixels_x(tmpl->cx),
                      pm_dialog_units_to_pixels_y(tmpl->cy) + title_height, hwndOwner, HWND_TOP,
                      tmpl->id, &fcd, nullptr);
  if (!dlg) return 0;
  pmdlg::make_dialog(dlg, pfnDlgProc ? pfnDlgProc : WinDefDlgProc);
  set_font(dlg, tmpl->font);
  for (const DialogItemTemplate& item : tmpl->items) {
    // HWND_BOTTOM puts each item behind the ones before it, so enumeration yields them in template
    // order, which the tab order and the initial focus depend on. The dialog is also their owner,
    // so their notifications reach its procedure.
    HWND c =
        WinCreateWindow(dlg, item.class_name.c_str(), item.text.c_str(), item.style,
                        pm_dialog_units_to_pixels_x(item.x), pm_dialog_units_to_pixels_y(item.y),
                        pm_dialog_units_to_pixels_x(item.cx), pm_dialog_units_to_pixels_y(item.cy),
                        dlg, HWND_BOTTOM, item.id, nullptr, nullptr);
    // An item that cannot be created is left out and the dialog opens without it.
    if (!c) continue;
    set_font(c, item.font);
    for (const auto& [id, value] : item.presparams)
      WinSetPresParam(c, id, static_cast<ULONG>(value.size()), const_cast<BYTE*>(value.data()));
  }
  HWND focus = initial_focus(dlg);
  MRESULT took_focus = WinSendMsg(dlg, WM_INITDLG, MPFROMHWND(focus), pCreateParams);
  auto state = dialog_state(dlg);
  if (!state) return 0;  // destroyed during initialisation
  bool dismissed;
  {
    std::lock_guard lock(g().m);
    dismissed = state->dismissed;
  }
  // A nonzero reply to WM_INITDLG means the procedure placed the focus itself. The item is checked
  // again because the procedure may have destroyed it.
  if (!took_focus && focus && WinIsWindow(0, focus)) WinSetFocus(HWND_DESKTOP, focus);
  // A dialog dismissed during WM_INITDLG stays hidden, but its handle is still returned;
  // WinProcessDlg then hands back the stored result without waiting for a message.
  if (!dismissed && (tmpl->style & WS_VISIBLE)) WinShowWindow(dlg, TRUE);
  return dlg;
}

ULONG APIENTRY WinProcessDlg(HWND hwndDlg) {
  auto state = dialog_state(hwndDlg);
  // The loop below reads the calling thread's queue, so only the thread that created the dialog
  // can run it.
  if (!state || !pm_is_window_thread(hwndDlg)) {
    set_error(PMERR_INVALID_HWND);
    return DID_ERROR;
  }
  {
    std::lock_guard lock(g().m);
    state->in_modal_loop = true;
  }
  // A modal dialog keeps its owner from taking input while it is up.
  HWND owner = WinQueryWindow(hwndDlg, QW_OWNER);
  bool owner_disabled = false;
  // Only an owner disabled here is enabled again afterwards; one that was already disabled, by an
  // outer dialog for instance, stays so.
  if (owner && owner != HWND_DESKTOP && owner != HWND_OBJECT && WinIsWindowEnabled(owner)) {
    WinEnableWindow(owner, FALSE);
    owner_disabled = true;
  }
  HWND previous_sysmodal = WinQuerySysModalWindow(HWND_DESKTOP);
  bool sysmodal = (WinQueryWindowULong(hwndDlg, QWL_STYLE) & FS_SYSMODAL) != 0 &&
                  previous_sysmodal != hwndDlg;  // a message box made itself modal already
  if (sysmodal) WinSetSysModalWindow(HWND_DESKTOP, hwndDlg);
  if (!(WinQueryWindowULong(hwndDlg, QWL_STYLE) & WS_VISIBLE)) {
    bool dismissed;
    {
      std::lock_guard lock(g().m);
      dismissed = state->dismissed;
    }
    if (!dismissed) WinShowWindow(hwndDlg, TRUE);
  }
  if (!is_message_box(hwndDlg)) {
    // Copied out so that the answerer runs without the lock held and may itself register another
    // answerer or open a dialog.
    pmdlg::DialogAnswerer answerer;
    {
      std::lock_guard lock(answerer_slot().m);
      answerer = answerer_slot().answerer;
    }
    // The click makes the button post its WM_COMMAND, which the loop below then delivers to the
    // dialog procedure as it would for a user. An id with no matching window presses nothing.
    if (answerer)
      if (auto id = answerer(hwndDlg, pm_window_id(hwndDlg)))
        if (HWND b = WinWindowFromID(hwndDlg, *id)) WinSendMsg(b, BM_CLICK, nullptr, nullptr);
  }
  QMSG q{};
  for (;;) {
    {
      // Checked before each wait, so a dialog that is already dismissed never blocks in WinGetMsg.
      std::lock_guard lock(g().m);
      if (state->dismissed) break;
    }
    if (!WinGetMsg(0, &q, 0, 0, 0)) {
      // The program is quitting: leave the dialog and let the outer loop see WM_QUIT too.
      WinPostMsg(0, WM_QUIT, q.mp1, q.mp2);
      std::lock_guard lock(g().m);
      // A result stored before the quit arrived is kept; otherwise the caller gets DID_ERROR.
      if (!state->dismissed) {
        state->dismissed = true;
        state->result = DID_ERROR;
      }
      break;
    }
    WinDispatchMsg(0, &q);
  }
  // Hands system modality back only if this dialog still holds it, and to nobody if the previous
  // holder has gone.
  if (sysmodal && WinQuerySysModalWindow(HWND_DESKTOP) == hwndDlg)
    WinSetSysModalWindow(HWND_DESKTOP, WinIsWindow(0, previous_sysmodal) ? previous_sysmodal : 0);
  if (owner_disabled && WinIsWindow(0, owner)) WinEnableWindow(owner, TRUE);
  std::lock_guard lock(g().m);
  state->in_modal_loop = false;
  return state->result;
}

// Records the result and hides the window but does not destroy it; that is left to WinDlgBox or to
// whoever called WinLoadDlg. A second call replaces the result.
BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult) {
  auto state = dialog_state(hwndDlg);
  if (!state) {
    set_error(PMERR_INVALID_HWND);
    return FALSE;
  }
  {
    std::lock_guard lock(g().m);
    // Flag and result change under one lock and before the wake-up below, so the loop cannot see
    // the dialog dismissed with an old result.
    state->dismissed = true;
    state->result = usResult;
  }
  WinShowWindow(hwndDlg, FALSE);
  // Wake the dialog's thread when another thread dismissed it.
  if (!pm_is_window_thread(hwndDlg)) WinPostMsg(hwndDlg, WM_NULL, nullptr, nullptr);
  return TRUE;
}

MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      return MRFROMLONG(FALSE);
    case WM_COMMAND:
      // The command id becomes the dialog's result: a button with id 1 makes WinProcessDlg return
      // 1. A procedure that wants to stay open must handle WM_COMMAND itself.
      WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
      return nullptr;
    // Stops here because frame_proc would pass the notification on to the dialog's owner.
    case WM_CONTROL:
      return nullptr;
    case WM_CLOSE:
      // Closing becomes a posted cancel command, as Esc does below, so the dialog's own procedure
      // sees it first and can refuse.
      WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return nullptr;
    case WM_CHAR: {
      USHORT flags = SHORT1FROMMP(mp1);
      // Releases are ignored so that each key press acts once.
      if (flags & KC_KEYUP) return MRFROMLONG(FALSE);
      if (flags & KC_VIRTUALKEY) {
        USHORT vk = SHORT2FROMMP(mp2);
        if (vk == VK_ESC) {
          WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL),
                     MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
          return MRFROMLONG(TRUE);
        }
        if (vk == VK_ENTER || vk == VK_NEWLINE) {
          // Enter counts as handled even when there is no enabled default button to press.
          if (HWND b = default_button(hwndDlg)) WinSendMsg(b, BM_CLICK, nullptr, nullptr);
          return MRFROMLONG(TRUE);
        }
        if (vk == VK_TAB || vk == VK_BACKTAB) {
          if (HWND next = next_tab_stop(hwndDlg, WinQueryFocus(HWND_DESKTOP), vk == VK_BACKTAB))
            WinSetFocus(HWND_DESKTOP, next);
          return MRFROMLONG(TRUE);
        }
      }
      // Radio groups and mnemonics.
      return MRFROMLONG(dialog_key(hwndDlg, mp1, mp2, FocusOrder::dialog, false));
    }
    default:
      return frame_proc(hwndDlg, msg, mp1, mp2);
  }
}

ULONG APIENTRY WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod,
                         ULONG idDlg, PVOID pCreateParams) {
  HWND dlg = WinLoadDlg(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
  if (!dlg) return DID_ERROR;
  ULONG result = WinProcessDlg(dlg);
  // Destroyed only after the loop has returned its result; the owner is enabled again by then.
  WinDestroyWindow(dlg);
  return result;
}
