// The package selection dialog's procedure and its use by inst_packages.
#include "dialogs/package_dialog.h"

#include <algorithm>
#include <mutex>

#include "common/messages.h"
#include "install/selection.h"
#include "payload/payload_reader.h"
#include "resources/dialog_305.h"

namespace pmsfx {
namespace {

// Packages 1 to this, exclusive, are the installable ones.
int package_end() { return std::clamp(payload_header.package_count, 1, kMaxPackages); }

// An index past the stored names yields an empty string, so the list still gets a row for that
// package and later rows keep their positions.
const char* package_name(int index) {
  const auto& names = payload_header.package_names;
  return static_cast<std::size_t>(index) < names.size() ? names[index].c_str() : "";
}

HWND package_list(HWND dialog) { return WinWindowFromID(dialog, kPackageListId); }

// The highlighted items become the choice: item j stands for package j + 1.
void record_choice(HWND dialog) {
  // The flags of packages 1 to end - 1 are cleared first, so a package whose highlight was removed
  // since the last choice does not stay selected.
  const int end = package_end();
  for (int i = 1; i < end; ++i) current_installation().package_selected[i] = 0;
  HWND list = package_list(dialog);
  SHORT item = LIT_FIRST;
  for (;;) {
    // Each query passes the item found last and gets the next highlighted one after it; LIT_NONE,
    // a negative value, ends the loop.
    item = static_cast<SHORT>(
        SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(item), nullptr)));
    if (item < 0) break;
    // With end 4, items 0 to 2 set packages 1 to 3; a higher item is ignored.
    if (item + 1 < end) current_installation().package_selected[item + 1] = 1;
  }
  current_installation().any_package_selected = 0;
  for (int i = 1; i < end; ++i)
    if (current_installation().package_selected[i] == 1)
      current_installation().any_package_selected = 1;
}

}  // namespace

MRESULT EXPENTRY package_dialog_proc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: {
      HWND list = package_list(dialog);
      // Appending in ascending order from package 1 puts package i at item i - 1, the mapping
      // record_choice relies on.
      for (int i = 1; i < package_end(); ++i)
        WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(package_name(i)));
      return nullptr;
    }
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case kPackageSelectAllId: {
          HWND list = package_list(dialog);
          const LONG count = LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr));
          for (LONG i = 0; i < count; ++i)
            WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(i), MPFROMLONG(TRUE));
          break;
        }
        case kPackageDeselectAllId:
          // In a multiple-selection list, LIT_NONE clears every highlight with one message.
          WinSendMsg(package_list(dialog), LM_SELECTITEM, MPFROMSHORT(LIT_NONE), MPFROMLONG(FALSE));
          break;
        case kPackageOkId:
          record_choice(dialog);
          WinDismissDlg(dialog, 0);
          break;
        // Without record_choice, the flags from before the dialog stay, and choose_packages tests
        // those afterwards.
        case kPackageCancelId:
          WinDismissDlg(dialog, 0);
          break;
        default:
          break;
      }
      return nullptr;
    case WM_CLOSE:
      // The system menu's Close confirms the highlighted items, as OK does.
      record_choice(dialog);
      WinDismissDlg(dialog, 0);
      return nullptr;
  }
  return WinDefDlgProc(dialog, msg, mp1, mp2);
}

void choose_packages() {
  if (payload_header.package_count <= 2) {
    // At most one installable package: it is the choice, and nothing needs saying.
    current_installation().package_selected[1] = 1;
    // The count includes package 0, so 2 means exactly one installable package.
    if (payload_header.package_count == 2) current_installation().any_package_selected = 1;
    return;
  }
  static std::once_flag registered;
  std::call_once(registered, register_package_dialog);
  WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, package_dialog_proc, NULLHANDLE, kPackageDialogId, nullptr);
  // The dialog is modal, so by now the flag holds the confirmed choice or, after Cancel, the
  // earlier one.
  if (current_installation().any_package_selected == 0)
    info_box("No packages selected for installation!");
}

}  // namespace pmsfx
