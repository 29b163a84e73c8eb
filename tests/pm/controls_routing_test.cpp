// Notifications of controls placed in a standard frame reach the frame's client.
#include <vector>

#include "controls_fixture.h"

namespace pmsfx::testing {
namespace {

using RoutingTest = ControlsTest;

TEST_F(RoutingTest, ControlsOwnedByAFrameNotifyItsClient) {
  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_BORDER;
  HWND client = NULLHANDLE;
  HWND frame =
      WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "ControlsTestOwner", "Install", 0, 0, 0, &client);
  ASSERT_NE(frame, NULLHANDLE);
  ASSERT_NE(client, NULLHANDLE);
  // The button is a child of the client but is owned by the frame. Notifications go to the owner,
  // so they get to the client only if the frame passes them on.
  HWND next = WinCreateWindow(client, WC_BUTTON, "Next >", WS_VISIBLE, 10, 10, 80, 24, frame,
                              HWND_TOP, 258, nullptr, nullptr);
  HWND box = WinCreateWindow(client, WC_BUTTON, "Objects", WS_VISIBLE | BS_AUTOCHECKBOX, 10, 40, 80,
                             24, frame, HWND_TOP, 259, nullptr, nullptr);
  HWND list = WinCreateWindow(client, WC_LISTBOX, "", WS_VISIBLE, 10, 70, 100, 60, frame, HWND_TOP,
                              0, nullptr, nullptr);
  // Drops whatever creating the windows recorded.
  notices().clear();
  WinSendMsg(next, BM_CLICK, 0, 0);
  WinSendMsg(box, BM_CLICK, 0, 0);
  WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("Drive C: 10 megabytes free."));
  WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
  pump();
  // Next is clicked first but its notice comes last: WM_COMMAND is posted and waits for pump(),
  // while WM_CONTROL is sent at once. Inserting the list item gives no notice; selecting it does.
  std::vector<Notice> expected = {{WM_CONTROL, 259, BN_CLICKED},
                                  {WM_CONTROL, 0, LN_SELECT},
                                  {WM_COMMAND, 258, CMDSRC_PUSHBUTTON}};
  EXPECT_EQ(notices(), expected);
  WinDestroyWindow(frame);
}

}  // namespace
}  // namespace pmsfx::testing
