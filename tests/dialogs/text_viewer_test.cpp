// The text viewer on its own thread: the window, the text, the temporary copy, the chunked
// import and the notice to the install window when it is closed.
#include "dialogs/text_viewer.h"

#include <atomic>
#include <thread>

#include "../run/run_test_support.h"
#include "support/rendered_window.h"

namespace pmsfx::test {
namespace {

std::atomic<int> closed_notices{0};
std::vector<ULONG> import_sizes;
// The control's own window procedure, as returned by WinSubclassWindow. It must be set before
// counting_mle_proc handles a message.
PFNWP mle_proc = nullptr;

MRESULT EXPENTRY install_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == kViewerClosedMessage) {
    // Counted before the post below, so the loop already sees the new value when it wakes and
    // tests its condition.
    ++closed_notices;
    WinPostMsg(hwnd, WM_NULL, nullptr, nullptr);  // wakes the test's loop
    return nullptr;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY counting_mle_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // For MLM_IMPORT the second parameter is the number of bytes offered. It is noted and the
  // message passed on unchanged, so the import itself still happens.
  if (msg == MLM_IMPORT) import_sizes.push_back(LONGFROMMP(mp2));
  return mle_proc(hwnd, msg, mp1, mp2);
}

// Builds numbered lines until there are at least size bytes, cuts them to size - 2 and adds a line
// end, which gives exactly size bytes. For 600 that is 598 plus 2. The size must be at least 2, or
// the unsigned subtraction wraps.
std::string file_of(std::size_t size) {
  std::string text;
  for (std::size_t i = 0; text.size() < size; ++i) text += "line " + std::to_string(i) + "\r\n";
  text.resize(size - 2);
  return text + "\r\n";
}

class TextViewer : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    // The counter is global, so a notice from an earlier test would otherwise end the next test's
    // wait too soon.
    closed_notices = 0;
    WinRegisterClass(anchor_, "ViewerTestInstall", install_proc, 0, 0);
    window_ = WinCreateWindow(HWND_DESKTOP, "ViewerTestInstall", "Page", WS_VISIBLE, 0, 0, 300, 200,
                              NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    current_installation().install_window = window_;
  }
  void TearDown() override {
    // The viewer thread must end while the install window still exists, because closing the viewer
    // sends its notice there. Only then are the handle cleared and the window destroyed.
    join_viewer_thread();
    current_installation().install_window = 0;
    WinDestroyWindow(window_);
    InstallerTest::TearDown();
  }
  HWND window_ = 0;
};

// What the user sees of the viewer, looked at from a thread of its own while the test thread
// serves the install window (the viewer's extraction notifies it).
struct Looked {
  bool frame = false;
  // Starts as true so that a viewer which never appears cannot pass for one that deleted its copy.
  bool copy_left = true;
  USHORT mle_id = 0;
  std::string text;
};

Looked look_and_close(const std::string& title, const fs::path& copy) {
  Looked l;
  HWND frame = agent::wait_for_window([&](const agent::WindowInfo& w) {
    return w.class_name == WC_FRAME && w.text == title && w.visible;
  });
  if (!frame || !agent::wait_idle(frame)) return l;
  l.frame = true;
  // Checked while the viewer is still open: the copy has to be gone once the text is loaded, not
  // merely after closing.
  l.copy_left = fs::exists(copy);
  const HWND mle = viewer_mle();
  l.mle_id = WinQueryWindowUShort(mle, QWS_ID);
  // Large enough for the 2048-byte test text and its terminator, so the comparison sees all of it.
  std::vector<char> shown(4096);
  WinQueryWindowText(mle, static_cast<LONG>(shown.size()), shown.data());
  l.text = shown.data();
  // Closing leads to the notice that ends the test thread's pump_until.
  agent::close_window(frame);
  return l;
}

// Lets texts be compared by their line feeds alone, whether or not the control hands back the
// carriage returns.
std::string without_cr(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
  return s;
}

TEST_F(TextViewer, ShowsTheFileAndDeletesItsTemporaryCopy) {
  const std::string text = file_of(2048);
  write_payload({{{"licence.txt", text}}});
  RecordingSink boxes;
  ASSERT_TRUE(start_viewer("licence.txt"));
  Looked looked;
  std::thread user(
      [&] { looked = look_and_close("licence.txt", drive_c() / "TEMP" / "licence.txt"); });
  // This thread owns the install window, so it must keep serving messages here. Joining the user
  // thread straight away would leave the viewer's messages to that window unanswered.
  pump_until([] { return closed_notices.load() > 0; });
  // The user thread writes looked, so it may be read only after this join.
  user.join();
  join_viewer_thread();
  ASSERT_TRUE(looked.frame) << agent::dump_windows();
  EXPECT_FALSE(looked.copy_left);
  EXPECT_EQ(looked.mle_id, kViewerMleId);
  EXPECT_EQ(without_cr(looked.text), without_cr(text));
  EXPECT_TRUE(boxes.texts().empty());
  EXPECT_EQ(closed_notices, 1);
}

TEST_F(TextViewer, AFileMissingFromPackageZeroOpensEmpty) {
  write_payload({{{"other.txt", "x"}}});
  // A missing file does not stop the viewer from starting; it shows up as an empty text.
  ASSERT_TRUE(start_viewer("missing.txt"));
  Looked looked;
  std::thread user(
      [&] { looked = look_and_close("missing.txt", drive_c() / "TEMP" / "missing.txt"); });
  pump_until([] { return closed_notices.load() > 0; });
  user.join();
  EXPECT_TRUE(looked.frame);
  EXPECT_EQ(looked.text, "");
}

TEST_F(TextViewer, FilesAreImportedIn1024ByteChunks) {
  struct Case {
    std::size_t size;
    std::vector<ULONG> chunks;
  };
  // 2048 bytes make two full chunks with no empty import after them, 1500 make 1024 and 476, and
  // an empty file sends no import at all.
  for (const Case& c : std::vector<Case>{{2048, {1024, 1024}}, {1500, {1024, 476}}, {0, {}}}) {
    SCOPED_TRACE(c.size);
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is imported. The text has no line ends, which lets the control's text length be compared
    // directly with the size.
    std::ofstream(drive_c() / "TEMP" / "chunks.txt", std::ios::binary) << std::string(c.size, 'c');
    HWND mle = WinCreateWindow(HWND_DESKTOP, WC_MLE, "", MLS_READONLY, 0, 0, 200, 100, NULLHANDLE,
                               HWND_TOP, 1, nullptr, nullptr);
    mle_proc = WinSubclassWindow(mle, counting_mle_proc);
    import_sizes.clear();
    static BYTE buffer[kImportChunk];
    EXPECT_TRUE(import_file_into_mle(mle, "C:\\TEMP\\chunks.txt", buffer));
    EXPECT_EQ(import_sizes, c.chunks);
    EXPECT_EQ(WinQueryWindowTextLength(mle), static_cast<LONG>(c.size));
    WinDestroyWindow(mle);
  }
  static BYTE unused[kImportChunk];
  // A file that cannot be opened is reported as a failure.
  EXPECT_FALSE(import_file_into_mle(window_, "C:\\TEMP\\none.txt", unused));
}

// The text control's rectangle in the frame, and the client's, after each way the user can
// size the viewer; and what the middle of the client area shows (the control's white).
struct Fill {
  std::string state;
  RECTL mle{}, client{};
  bool white_in_middle = false;
};

// Turns position and size into edges. Window coordinates start at the bottom left, so y is the
// bottom edge and y + cy the top.
RECTL rect_in_parent(HWND hwnd) {
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  return RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
}

std::vector<Fill> size_and_look(const std::string& title) {
  std::vector<Fill> seen;
  HWND frame = agent::wait_for_window([&](const agent::WindowInfo& w) {
    return w.class_name == WC_FRAME && w.text == title && w.visible;
  });
  if (!frame || !agent::wait_idle(frame)) return seen;
  const HWND client = WinWindowFromID(frame, FID_CLIENT);
  const std::pair<const char*, USHORT> steps[] = {{"created", 0},
                                                  {"restored", SC_RESTORE},
                                                  {"maximised", SC_MAXIMIZE},
                                                  {"minimised", SC_MINIMIZE},
                                                  {"restored again", SC_RESTORE}};
  // The states build on each other: the last restore starts from the minimised window. Command 0
  // sends nothing and looks at the viewer as it was created.
  for (auto [state, command] : steps) {
    if (command) WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(command), nullptr);
    agent::wait_idle(frame);
    Fill f{state, rect_in_parent(viewer_mle()), rect_in_parent(client)};
    // A client without width, as a minimised frame may have, has no point to sample, so
    // white_in_middle stays false and the test does not ask for it in that state.
    if (f.client.xRight > f.client.xLeft) {
      RenderedWindow shown(frame);
      // Samples three quarters across and halfway up, for example (300, 100) in a 400 by 200
      // client. The short lines start at the left, so this point shows the control's background
      // rather than a letter.
      f.white_in_middle = shown.at(client, (f.client.xRight - f.client.xLeft) * 3 / 4,
                                   (f.client.yTop - f.client.yBottom) / 2) == gpi::kWhite;
    }
    seen.push_back(f);
  }
  agent::close_window(frame);
  return seen;
}

TEST_F(TextViewer, TheTextFillsTheClientAreaInEveryState) {
  write_payload({{{"readme.txt", file_of(600)}}});
  ASSERT_TRUE(start_viewer("readme.txt"));
  std::vector<Fill> seen;
  std::thread user([&] { seen = size_and_look("readme.txt"); });
  pump_until([] { return closed_notices.load() > 0; });
  user.join();
  // An early return from size_and_look gives an empty list, so this must stop the test before
  // seen[0] and seen[1] are used.
  ASSERT_EQ(seen.size(), 5u) << agent::dump_windows();
  for (const Fill& f : seen) {
    SCOPED_TRACE(f.state);
    EXPECT_EQ(f.mle.xLeft, f.client.xLeft);
    EXPECT_EQ(f.mle.yBottom, f.client.yBottom);
    EXPECT_EQ(f.mle.xRight, f.client.xRight);
    EXPECT_EQ(f.mle.yTop, f.client.yTop);
    if (f.state != "minimised") {
      EXPECT_TRUE(f.white_in_middle);
    }
  }
  // Restored, the viewer is smaller than maximised, and its text still fills it.
  EXPECT_LT(seen[1].client.xRight, seen[0].client.xRight);
}

}  // namespace
}  // namespace pmsfx::test
