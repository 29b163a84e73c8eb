// Dialogs from templates, the default dialog procedure and headless message boxes.
#include <gtest/gtest.h>

#include <string>

#include "platform/pm/agent/agent.h"
#include "platform/pm/core/window_internal.h"
#include "platform/pm/dialogs/resources.h"
#include "platform/pm/pm.h"

namespace {

// Checks modal and loaded dialogs and message boxes by running them without a display and
// comparing what comes back. The fixture gives each test its own PM session and registers one
// shared Yes/No template under this id. Tests then either run it in one call or load, process and
// destroy it in separate steps. Input comes from messages the tests post or send, or from answerer
// callbacks that pick a button, so no user is needed.
constexpr USHORT kDialog = 900;

void register_test_dialog() {
  pmsfx::DialogTemplate t;
  t.id = kDialog;
  t.title = "Question";
  t.x = 100;
  t.y = 80;
  t.cx = 178;
  t.cy = 62;
  // WS_VISIBLE makes the loaded dialog show without a separate call, which the visibility checks
  // below rely on.
  t.style = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER;
  t.frame_flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  t.items = {
      {WC_BUTTON,
       "Yes",
       265,
       5,
       5,
       38,
       12,
       WS_VISIBLE | BS_PUSHBUTTON | BS_DEFAULT | WS_GROUP | WS_TABSTOP,
       "9.WarpSans Bold",
       {}},
      {WC_BUTTON,
       "No",
       266,
       49,
       5,
       38,
       12,
       WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP,
       "9.WarpSans Bold",
       {}},
      {WC_STATIC, "", 270, 8, 21, 161, 35, WS_VISIBLE | SS_TEXT | WS_GROUP, "9.WarpSans", {}},
  };
  // Must run before a test loads kDialog, so SetUp does it.
  pmsfx::pm_register_dialog_template(t);
}

struct DialogRun {
  int initdlg = 0;
  SWP yes_pos{};
  std::string font;
  void* create_params = nullptr;
  USHORT focus_hint = 0;
};
// Carries results out of test_dialog_proc, whose mp2 is already taken by the create parameter
// under test. It must point to a live DialogRun before that procedure receives WM_INITDLG, which
// dereferences it without a check.
DialogRun* g_run = nullptr;

// Answers WM_INITDLG by filling the text and clicking No; dismisses with 10 + the command.
MRESULT EXPENTRY test_dialog_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: {
      ++g_run->initdlg;
      g_run->create_params = mp2;
      // mp1 of WM_INITDLG is the window due to get the focus; its id is kept because the handle
      // differs from run to run.
      g_run->focus_hint = pmsfx::pm_window_id(HWNDFROMMP(mp1));
      WinQueryWindowPos(WinWindowFromID(hwnd, 265), &g_run->yes_pos);
      char font[40] = {};
      WinQueryPresParam(WinWindowFromID(hwnd, 265), PP_FONTNAMESIZE, 0, nullptr, sizeof font, font,
                        0);
      g_run->font = font;
      WinSetDlgItemText(hwnd, 270, "Replace the file?");
      // Posted rather than sent, so the click waits in the queue until WM_INITDLG has returned and
      // the modal loop fetches it.
      WinPostMsg(WinWindowFromID(hwnd, 266), BM_CLICK, nullptr, nullptr);
      // FALSE says the focus was not moved here, leaving it to the default choice.
      return MRFROMLONG(FALSE);
    }
    case WM_COMMAND:
      // Yes gives 10 and No gives 10 + 266 - 265 = 11. The shift sets this result apart from
      // WinDefDlgProc, which dismisses with the plain id.
      WinDismissDlg(hwnd, 10 + SHORT1FROMMP(mp1) - 265);
      return nullptr;
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

class PmDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    register_test_dialog();
    // The answerer outlives a single test, and one left in place would answer the boxes of the
    // next.
    pmsfx::agent::clear_message_box_answerer();
  }
  void TearDown() override {
    // The queue belongs to the anchor block, so it goes first, the reverse of SetUp.
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
  }
  HAB hab_ = 0;
  HMQ hmq_ = 0;
};

TEST_F(PmDialog, TemplateDialogRunsModallyAndReturnsTheDismissValue) {
  DialogRun run;
  g_run = &run;
  int params = 0;
  ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, test_dialog_proc, 0, kDialog, &params);
  EXPECT_EQ(result, 11u);  // No is 266
  EXPECT_EQ(run.initdlg, 1);
  EXPECT_EQ(run.create_params, &params);
  EXPECT_EQ(run.focus_hint, 265);  // the default button
  // Dialog units become pixels: two each way.
  EXPECT_EQ(run.yes_pos.x, 10);
  EXPECT_EQ(run.yes_pos.y, 10);
  EXPECT_EQ(run.yes_pos.cx, 76);
  EXPECT_EQ(run.yes_pos.cy, 24);
  EXPECT_EQ(run.font, "9.WarpSans Bold");
  // The dialog is gone afterwards.
  EXPECT_EQ(pmsfx::agent::find_frame("Question"), 0u);
}

TEST_F(PmDialog, LoadedDialogKeepsItsWindowsUntilDestroyed) {
  HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, 0, kDialog, nullptr);
  ASSERT_NE(dlg, 0u);
  EXPECT_TRUE(WinIsWindowVisible(dlg));
  char title[32];
  WinQueryWindowText(dlg, sizeof title, title);
  EXPECT_STREQ(title, "Question");
  SWP swp;
  WinQueryWindowPos(dlg, &swp);
  // 178 units at two pixels each; the dialog border adds nothing to the width.
  EXPECT_EQ(swp.cx, 356);
  // The items' 62 units plus the title bar above them.
  EXPECT_EQ(swp.cy, 124 + WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR));
  // Close from the system menu: the default processing turns it into the cancel command,
  // which the default dialog procedure dismisses with.
  WinPostMsg(dlg, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  EXPECT_EQ(WinProcessDlg(dlg), static_cast<ULONG>(DID_CANCEL));
  EXPECT_FALSE(WinIsWindowVisible(dlg));
  // Dismissing only hid the dialog; a TRUE here proves the window still existed.
  EXPECT_TRUE(WinDestroyWindow(dlg));
}

TEST_F(PmDialog, DialogAnswererPressesAButtonWhenTheModalLoopStarts) {
  std::vector<USHORT> asked;
  pmsfx::agent::set_dialog_answerer([&](HWND dlg, USHORT id) {
    asked.push_back(id);
    EXPECT_TRUE(WinIsWindowVisible(dlg));
    return std::optional<USHORT>(265);
  });
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, 0, kDialog, nullptr), 265u);
  // The callback refers to the local vector, and SetUp resets only the message box answerer, so it
  // has to be removed here.
  pmsfx::agent::clear_dialog_answerer();
  EXPECT_EQ(asked, (std::vector<USHORT>{kDialog}));
}

TEST_F(PmDialog, AltLetterPressesTheButtonItMarks) {
  HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, 0, kDialog, nullptr);
  ASSERT_NE(dlg, 0u);
  WinSetWindowText(WinWindowFromID(dlg, 266), "~No");
  HWND focus = WinWindowFromID(dlg, 265);
  WinSetFocus(HWND_DESKTOP, focus);
  // The key goes to the Yes button, not to No, so the result 266 shows that the mnemonic is looked
  // up across the dialog. The lowercase n also has to match the capital after the tilde.
  WinSendMsg(focus, WM_CHAR, MPFROMSH2CH(KC_CHAR | KC_ALT, 1, 0), MPFROM2SHORT('n', 0));
  EXPECT_EQ(WinProcessDlg(dlg), 266u) << "WinDefDlgProc dismisses with the command's id";
  WinDestroyWindow(dlg);
}

TEST_F(PmDialog, MissingTemplateFails) {
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, 0, 12345, nullptr),
            static_cast<ULONG>(DID_ERROR));
  // ERRORIDERROR drops the severity held in the upper half of the error id, leaving the bare code
  // to compare.
  EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab_)), PMERR_RESOURCE_NOT_FOUND);
}

TEST_F(PmDialog, HeadlessOkBoxEchoesOneLineAndClosesAtOnce) {
  struct Case {
    const char* title;
    const char* text;
    const char* line;
  } cases[] = {
      {"Setup", "Cannot open the installer file.", "Setup: Cannot open the installer file.\n"},
      {nullptr, "No title yet", "No title yet\n"},
      {"Setup", "Two\r\nlines", "Setup: Two lines\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    ULONG r = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, c.text, c.title, 0,
                            MB_OK | MB_INFORMATION | MB_MOVEABLE);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(r, static_cast<ULONG>(MBID_OK));
  }
  EXPECT_FALSE(pmsfx::agent::open_message_box().has_value());
}

TEST_F(PmDialog, AnswererPressesTheButtonOfTheBoxOnItsThread) {
  std::vector<pmsfx::agent::MessageBoxInfo> seen;
  pmsfx::agent::set_message_box_answerer([&](const pmsfx::agent::MessageBoxInfo& info) {
    // Copied, since the test inspects the details after the box has closed.
    seen.push_back(info);
    return std::optional<ULONG>(MBID_YES);
  });
  // Keeps the echoed box text out of the test output; the text itself is not compared here.
  testing::internal::CaptureStderr();
  ULONG r = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Do you wish to continue?", "Setup", 0,
                          MB_YESNO | MB_INFORMATION | MB_SYSTEMMODAL | MB_MOVEABLE);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(r, static_cast<ULONG>(MBID_YES));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "Setup");
  EXPECT_EQ(seen[0].text, "Do you wish to continue?");
  EXPECT_EQ(seen[0].buttons, (std::vector<USHORT>{MBID_YES, MBID_NO}));
  EXPECT_EQ(WinQuerySysModalWindow(HWND_DESKTOP), 0u);  // released with the box
  pmsfx::agent::clear_message_box_answerer();
}

}  // namespace
