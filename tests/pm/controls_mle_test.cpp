/*
 * Tests the multi-line edit control: chunked import and export, line ends, word wrap and the
 * read-only state. Import needs a buffer registered first with MLM_SETIMPORTEXPORT; each
 * MLM_IMPORT then takes bytes from it and moves the insertion point that the caller passes by
 * address. Text read back from the control has plain LF line ends, while the exchange buffer
 * carries CR LF, so positions and byte counts can differ.
 */
#include <string>
#include <vector>

#include "controls_fixture.h"
#include "platform/pm/controls/mle_state.h"

namespace pmsfx::testing {
namespace {

class MleTest : public ControlsTest {
 protected:
  HWND viewer_mle(ULONG style = MLS_READONLY | MLS_WORDWRAP | MLS_BORDER | MLS_VSCROLL) {
    return make(WC_MLE, WS_VISIBLE | style, "", 999, 300, 200);
  }
  // The viewer's import loop: 1024-byte chunks, the insertion point carried from one to the next.
  static std::vector<ULONG> import_in_chunks(HWND mle, const std::string& data) {
    // This buffer goes away when the function returns, so a test that imports or exports
    // afterwards must register its own first.
    std::vector<char> buffer(1024);
    WinSendMsg(mle, MLM_SETIMPORTEXPORT, MPFROMP(buffer.data()), MPFROMLONG(buffer.size()));
    // The loop starts with -1 and passes the same variable each time; resetting it would lose the
    // place where the last chunk ended.
    IPT ipt = -1;
    std::vector<ULONG> imported;
    for (size_t at = 0; at < data.size(); at += buffer.size()) {
      size_t n = std::min(buffer.size(), data.size() - at);
      std::copy(data.begin() + at, data.begin() + at + n, buffer.begin());
      imported.push_back(LONGFROMMR(WinSendMsg(mle, MLM_IMPORT, MPFROMP(&ipt), MPFROMLONG(n))));
    }
    return imported;
  }
};

TEST_F(MleTest, ImportAdvancesTheInsertionPointSoChunksFollowEachOther) {
  HWND mle = viewer_mle();
  std::string data;
  // Since 1024 is not a multiple of 26, the second chunk starts with k and not a, so swapped
  // chunks would show.
  for (int i = 0; data.size() < 2048; ++i) data += static_cast<char>('a' + i % 26);
  data.resize(2048);
  EXPECT_EQ(import_in_chunks(mle, data), (std::vector<ULONG>{1024, 1024}));
  EXPECT_EQ(text(mle), data);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_QUERYTEXTLENGTH, 0, 0)), 2048u);
}

TEST_F(MleTest, CrLfLineEndsBecomeLinesEvenWhenSplitBetweenChunks) {
  HWND mle = make(WC_MLE, WS_VISIBLE | MLS_READONLY | MLS_BORDER, "", 999, 300, 200);
  std::string data(1023, 'x');
  data += "\r\nsecond line\r\nthird";  // the CR ends chunk one, its LF opens chunk two
  import_in_chunks(mle, data);
  EXPECT_EQ(text(mle), std::string(1023, 'x') + "\nsecond line\nthird");
  EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_QUERYLINECOUNT, 0, 0)), 3u);
  // Exported again in the same format, the CR LF pairs come back.
  std::vector<char> out(4096);
  WinSendMsg(mle, MLM_SETIMPORTEXPORT, MPFROMP(out.data()), MPFROMLONG(out.size()));
  // The range is counted in stored characters: an LF, the eleven of "second line" and another LF
  // make 13, so the start moves from 1023 to 1036. The buffer receives 15 bytes, as each LF
  // becomes two.
  IPT start = 1023;
  ULONG count = 13;
  ULONG written = LONGFROMMR(WinSendMsg(mle, MLM_EXPORT, MPFROMP(&start), MPFROMP(&count)));
  EXPECT_EQ(std::string(out.data(), written), "\r\nsecond line\r\n");
  EXPECT_EQ(start, 1036);
  EXPECT_EQ(count, 0u);
}

TEST_F(MleTest, WordWrapBreaksLongLinesAtTheWindowWidth) {
  HWND mle = viewer_mle();
  std::string para;
  for (int i = 0; i < 60; ++i) para += "word ";
  WinSetWindowText(mle, para.c_str());
  LONG wrapped = static_cast<LONG>(LONGFROMMR(WinSendMsg(mle, MLM_QUERYLINECOUNT, 0, 0)));
  EXPECT_GT(wrapped, 3);
  for (const controls::MleLine& line : controls::mle_lines(mle, *controls::mle_state(mle))) {
    EXPECT_NE(para[line.start], ' ');  // lines start at a word
  }
  WinSendMsg(mle, MLM_SETWRAP, MPFROMSHORT(FALSE), 0);
  // The paragraph has no line break, so without wrapping it is a single line.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_QUERYLINECOUNT, 0, 0)), 1u);
  // Narrower window, more lines.
  WinSendMsg(mle, MLM_SETWRAP, MPFROMSHORT(TRUE), 0);
  WinSetWindowPos(mle, NULLHANDLE, 0, 0, 150, 200, SWP_SIZE);
  EXPECT_GT(static_cast<LONG>(LONGFROMMR(WinSendMsg(mle, MLM_QUERYLINECOUNT, 0, 0))), wrapped);
}

TEST_F(MleTest, ReadOnlyRefusesTypingUntilSwitchedOff) {
  HWND mle = viewer_mle();
  WinSetWindowText(mle, "text");
  type_char(mle, 'x');
  EXPECT_EQ(text(mle), "text");
  EXPECT_TRUE(
      LONGFROMMR(WinSendMsg(mle, MLM_SETREADONLY, MPFROMSHORT(FALSE), 0)));  // was read-only
  // The cursor is at the start of the text, so the letter and then the new line go in before it.
  type_char(mle, 'x');
  press_key(mle, VK_NEWLINE);
  EXPECT_EQ(text(mle), "x\ntext");
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(mle, MLM_QUERYREADONLY, 0, 0)));
}

TEST_F(MleTest, ImportWithoutABufferImportsNothing) {
  HWND mle = viewer_mle();
  IPT ipt = -1;
  EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_IMPORT, MPFROMP(&ipt), MPFROMLONG(100))), 0u);
  // A count larger than the buffer is cut to the buffer.
  char small[4] = {'a', 'b', 'c', 'd'};
  WinSendMsg(mle, MLM_SETIMPORTEXPORT, MPFROMP(small), MPFROMLONG(sizeof small));
  // The reply and the insertion point both report the four bytes taken, not the hundred asked for.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_IMPORT, MPFROMP(&ipt), MPFROMLONG(100))), 4u);
  EXPECT_EQ(ipt, 4);
}

}  // namespace
}  // namespace pmsfx::testing
