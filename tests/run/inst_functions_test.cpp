// The installer script functions called as the interpreter calls them: argument counts,
// results (empty, no value, long values), and their effects on the installer's state.
#include <cstring>

#include "dialogs/text_viewer.h"
#include "run_test_support.h"
#include "script/rexx.h"
#include "script/script_functions.h"

namespace pmsfx::test {
namespace {

using Handler = APIRET APIENTRY (*)(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING);

// One call: arguments as texts, the interpreter's 256-byte result buffer.
struct Call {
  // The handler's own return code: the tests below expect 0 for an accepted call and 40 for an
  // incorrect one.
  APIRET rc = 0;
  // Tells a null result pointer from an empty string. Both leave result as "", so a test that
  // cares about the difference has to look here as well.
  bool no_value = false;
  bool own_buffer = true;  // the result stayed in the interpreter's buffer
  std::string result;
};

// Plays the interpreter's part for one call. The argument strings are passed by pointer and length
// without a copy, so args must stay alive and unchanged until the handler returns.
Call call(Handler handler, const std::vector<std::string>& args) {
  std::vector<RXSTRING> argv(args.size());
  for (std::size_t i = 0; i < args.size(); ++i)
    MAKERXSTRING(argv[i], const_cast<char*>(args[i].data()), args[i].size());
  char buffer[256];
  RXSTRING result;
  // The length starts as the buffer's capacity, 256. A handler that returned without setting the
  // result would therefore appear to have answered with 256 uninitialised bytes, not with an empty
  // string.
  MAKERXSTRING(result, buffer, sizeof buffer);
  Call c;
  c.rc = handler("f", static_cast<ULONG>(args.size()), argv.data(), "SESSION", &result);
  c.no_value = result.strptr == nullptr;
  if (result.strptr) {
    // Copied by length and not as a C string, so a value with a zero byte inside arrives whole.
    // The copy also has to come before the block is freed below.
    c.result.assign(result.strptr, result.strlength);
    c.own_buffer = result.strptr == buffer;
    // A pointer other than buffer is a block the handler allocated for a long result. The caller
    // owns it then and must release it with the interpreter's own function.
    if (!c.own_buffer) RexxFreeMemory(result.strptr);
  }
  return c;
}

// Script arguments are texts, so a window handle travels as its decimal number.
std::string handle_text(HWND hwnd) { return std::to_string(static_cast<unsigned long>(hwnd)); }

class ScriptFunctions : public InstallerTest {};

TEST_F(ScriptFunctions, TooFewArgumentsAreAnIncorrectCall) {
  struct Case {
    const char* name;
    Handler handler;
    std::size_t too_few;
  };
  using namespace script;
  const std::vector<Case> cases = {
      {"inst_grabfile", inst_grabfile, 0},
      {"inst_viewfile", inst_viewfile, 0},
      {"inst_mleview", inst_mleview, 1},
      {"inst_setdircontainer", inst_setdircontainer, 2},
      {"inst_setslider", inst_setslider, 0},
      {"inst_start", inst_start, 0},
      {"inst_updateentry", inst_updateentry, 0},
      {"inst_savevar", inst_savevar, 1},
      {"inst_removevar", inst_removevar, 0},
      {"inst_findvar", inst_findvar, 0},
      {"inst_mesg", inst_mesg, 0},
      {"inst_querycheck", inst_querycheck, 0},
      {"inst_setdir", inst_setdir, 0},
      {"inst_querytext", inst_querytext, 0},
  };
  // A known path set beforehand shows at the end that the refused inst_setdir calls changed
  // nothing.
  set_path(current_installation().user_path, "C:\\KEEP");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(call(c.handler, std::vector<std::string>(c.too_few, "1")).rc, 40u);
  }
  // Exactly one argument for these two.
  EXPECT_EQ(call(inst_setdir, {"a", "b"}).rc, 40u);
  EXPECT_EQ(call(inst_querytext, {"1", "2"}).rc, 40u);
  EXPECT_STREQ(current_installation().user_path, "C:\\KEEP");
  // inst_start was among the refused calls, and a refused call must not have started the run.
  EXPECT_FALSE(run_in_progress());
}

TEST_F(ScriptFunctions, SetdirReturnsNoValueAndLeavesTheInstallPath) {
  set_path(current_installation().install_path, "C:\\APPS\\SAMPLE");
  // inst_setdir changes user_path alone and gives no value, whereas inst_updateentry further down
  // sets both paths and gives an empty string.
  Call c = call(script::inst_setdir, {"D:\\OTHER"});
  EXPECT_EQ(c.rc, 0u);
  EXPECT_TRUE(c.no_value);
  EXPECT_STREQ(current_installation().user_path, "D:\\OTHER");
  EXPECT_STREQ(current_installation().install_path, "C:\\APPS\\SAMPLE");

  c = call(script::inst_updateentry, {"D:\\TOOLS\\APPS\\SAMPLE"});
  EXPECT_EQ(c.rc, 0u);
  EXPECT_FALSE(c.no_value);
  EXPECT_EQ(c.result, "");
  EXPECT_STREQ(current_installation().user_path, "D:\\TOOLS\\APPS\\SAMPLE");
  EXPECT_STREQ(current_installation().install_path, "D:\\TOOLS\\APPS\\SAMPLE");
}

TEST_F(ScriptFunctions, VariablesKeepTheirValuesLongOnesIncluded) {
  // 300 characters cannot fit the 256-byte result buffer, so inst_findvar has to answer from a
  // block of its own.
  const std::string long_value(300, 'v');
  // The explicit length 3 keeps the zero byte and the b; built from the literal alone, the string
  // would end after the a.
  const std::string with_zero("a\0b", 3);
  EXPECT_EQ(call(script::inst_savevar, {"short", "value"}).result, "");
  EXPECT_EQ(call(script::inst_savevar, {"long", long_value}).rc, 0u);
  EXPECT_EQ(call(script::inst_savevar, {"zero", with_zero}).rc, 0u);
  // Saved as "short" and removed as "SHORT": names match whatever their case, as the lookup of
  // "LONG" shows too.
  EXPECT_EQ(call(script::inst_removevar, {"SHORT"}).rc, 0u);

  Call c = call(script::inst_findvar, {"LONG"});
  EXPECT_EQ(c.rc, 0u);
  EXPECT_EQ(c.result, long_value);
  EXPECT_FALSE(c.own_buffer);
  c = call(script::inst_findvar, {"zero"});
  EXPECT_EQ(c.result, with_zero);
  EXPECT_TRUE(c.own_buffer);
  // An unknown name is no error: the return code stays 0 and the missing value is the only sign.
  c = call(script::inst_findvar, {"short"});
  EXPECT_EQ(c.rc, 0u);
  EXPECT_TRUE(c.no_value);
}

TEST_F(ScriptFunctions, QuerytextIsCutAt253Characters) {
  const std::string text(300, 't');
  HWND window = WinCreateWindow(HWND_DESKTOP, WC_STATIC, text.c_str(), 0, 0, 0, 10, 10, NULLHANDLE,
                                HWND_TOP, 1, nullptr, nullptr);
  // Of the 300 characters the first 253 come back, without any mark that the rest was cut.
  EXPECT_EQ(call(script::inst_querytext, {handle_text(window)}).result, text.substr(0, 253));
  WinSetWindowText(window, "short");
  EXPECT_EQ(call(script::inst_querytext, {handle_text(window)}).result, "short");
  WinDestroyWindow(window);
}

TEST_F(ScriptFunctions, QuerycheckAnswersForCheckBoxesAndNonWindows) {
  HWND box = WinCreateWindow(HWND_DESKTOP, WC_BUTTON, "Check", BS_AUTOCHECKBOX, 0, 0, 50, 20,
                             NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
  EXPECT_EQ(call(script::inst_querycheck, {handle_text(box)}).result, "0");
  WinSendMsg(box, BM_SETCHECK, MPFROMSHORT(1), nullptr);
  EXPECT_EQ(call(script::inst_querycheck, {handle_text(box)}).result, "1");
  WinDestroyWindow(box);
  // The same handle after its window is gone: "-1" keeps "not a window" apart from "0", an
  // unchecked box.
  EXPECT_EQ(call(script::inst_querycheck, {handle_text(box)}).result, "-1");
  EXPECT_EQ(call(script::inst_querycheck, {"12345"}).result, "-1");
}

TEST_F(ScriptFunctions, MesgShowsTheTextAsItStands) {
  RecordingSink boxes;
  // The text holds format sequences on purpose. If it were used as a format string, %s would ask
  // for an argument that does not exist.
  EXPECT_EQ(call(script::inst_mesg, {"100% done %s %n"}).result, "");
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"100% done %s %n"});
}

TEST_F(ScriptFunctions, GrabfileAndMleviewTakeFilesOutOfPackageZero) {
  std::string text;
  for (int i = 0; i < 120; ++i) text += "Line " + std::to_string(i) + " of the licence text.\r\n";
  // The 120 lines make 3610 bytes. More than two chunks are needed so that the import has to join
  // several pieces in the right order.
  ASSERT_GT(text.size(), 2 * kImportChunk);
  write_payload({{{"readme.txt", text}, {"logo.bmp", "BM picture"}}, {}});
  RecordingSink boxes;

  EXPECT_EQ(call(script::inst_grabfile, {"logo.bmp"}).result, "");
  EXPECT_EQ(read_file(drive_c() / "TEMP" / "logo.bmp"), "BM picture");

  HWND mle = WinCreateWindow(HWND_DESKTOP, WC_MLE, "", MLS_READONLY, 0, 0, 300, 200, NULLHANDLE,
                             HWND_TOP, 5, nullptr, nullptr);
  EXPECT_EQ(call(script::inst_mleview, {"readme.txt", handle_text(mle)}).result, "");
  // inst_mleview leaves no copy in TEMP, unlike inst_grabfile, whose file has to remain there for
  // the script.
  EXPECT_FALSE(fs::exists(drive_c() / "TEMP" / "readme.txt"));
  // The spare bytes leave room for the terminating zero.
  std::vector<char> shown(text.size() + 16);
  WinQueryWindowText(mle, static_cast<LONG>(shown.size()), shown.data());
  std::string expected;
  // Carriage returns are dropped from both texts, so the comparison does not depend on how the
  // control writes its line ends.
  for (char ch : text)
    if (ch != '\r') expected += ch;
  std::string got(shown.data());
  got.erase(std::remove(got.begin(), got.end(), '\r'), got.end());
  EXPECT_EQ(got, expected);

  // A name package 0 does not have leaves the control as it was.
  EXPECT_EQ(call(script::inst_mleview, {"missing.txt", handle_text(mle)}).rc, 0u);
  WinDestroyWindow(mle);
  // Covers the missing name as well: it is passed over without a message box.
  EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(ScriptFunctions, PackagesWithOneInstallablePackageAskNothing) {
  header_.package_names = {"Support", "Alpha"};
  write_payload({{}, {{"A.TXT", "a"}}});
  RecordingSink boxes;
  EXPECT_EQ(call(script::inst_packages, {}).result, "");
  // Package 0 only holds support files, so index 1 is the sole choice and gets selected without a
  // dialog.
  EXPECT_EQ(current_installation().package_selected[1], 1);
  EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(ScriptFunctions, SetsliderAndSetwindowKeepTheirHandles) {
  // No window with this handle is created; the test only checks that the decimal text ends up as a
  // number in the state.
  EXPECT_EQ(call(script::inst_setslider, {"77"}).result, "");
  EXPECT_EQ(current_installation().progress_slider, 77u);
  EXPECT_EQ(call(script::inst_setwindow, {"78"}).result, "");
  EXPECT_EQ(current_installation().install_window, 78u);
}

}  // namespace
}  // namespace pmsfx::test

namespace pmsfx::test {
namespace {

// The paths go into one-line records: a line break or another control character is an
// incorrect call, and neither path changes; a TAB is an ordinary character.
TEST_F(ScriptFunctions, PathsThatWouldBreakARecordAreAnIncorrectCall) {
  // The string with a zero byte needs its length of 6, or the X after the zero would be lost and
  // the path would look ordinary.
  const std::string refused[] = {"C:\\U\r\nDEVICE=C:\\EVIL.SYS", "C:\\U\n",
                                 std::string("C:\\U\0X", 6), "C:\\U\x1b", "C:\\U\x7f"};
  for (const std::string& path : refused) {
    SCOPED_TRACE(path);
    // Both paths are set anew for each refused text, so a change made by one cannot carry over
    // into the next check.
    set_path(current_installation().user_path, "C:\\KEEP");
    set_path(current_installation().install_path, "C:\\APPS\\KEEP");
    EXPECT_EQ(call(script::inst_setdir, {path}).rc, 40u);
    EXPECT_EQ(call(script::inst_updateentry, {path}).rc, 40u);
    EXPECT_STREQ(current_installation().user_path, "C:\\KEEP");
    EXPECT_STREQ(current_installation().install_path, "C:\\APPS\\KEEP");
  }
  // TAB lies below the space character like the refused ones, so a check against all control codes
  // would wrongly reject this path.
  EXPECT_EQ(call(script::inst_setdir, {"C:\\A\tB"}).rc, 0u);
  EXPECT_STREQ(current_installation().user_path, "C:\\A\tB");
}

TEST_F(ScriptFunctions, QueryinstalledNamesTheLastInstalledSectionOfThisProduct) {
  payload_header.app_name = "Sample";
  const fs::path log = drive_c() / "OS2" / "INSTALL" / "DODODI.LOG";
  fs::remove(log);
  // Without a log there is nothing installed, which is an empty answer and not an error.
  EXPECT_EQ(call(script::inst_queryinstalled, {}).result, "");
  EXPECT_EQ(call(script::inst_queryinstalled, {"x"}).rc, 40u);
  // Four sections: 1.0 is completed; 1.1 has neither <InstallPath> nor <Completed>, so its
  // directory has to come from the installed file; 1.2 is the latest but removed; "Sample Tools"
  // merely begins with the product's name and must not match.
  write_file(
      log,
      "[Sample]\r\n<Version>,1.0\r\n<Start>\r\n<InstallPath>,D:\\OLD\r\n<Completed>\r\n"
      "[Sample]\r\n<Version>,1.1\r\n<Start>\r\n<FileInst>,C:\\APPS\\SAMPLE\\A.EXE\r\n"
      "[Sample]\r\n<Version>,1.2\r\n<Start>\r\n<InstallPath>,E:\\NEW\r\n<Removed>\r\n<End>\r\n"
      "[Sample Tools]\r\n<Version>,9\r\n<Start>\r\n<InstallPath>,C:\\T\r\n<Completed>\r\n");
  Call c = call(script::inst_queryinstalled, {});
  EXPECT_EQ(c.rc, 0u);
  EXPECT_EQ(c.result, "C:\\APPS\\SAMPLE|1.1");  // an older installer's section, not removed
  // The appended section records that C:\APPS\SAMPLE was uninstalled, which rules out 1.1. With
  // 1.2 already removed, the search falls back to 1.0 in D:\OLD.
  write_file(log,
             read_file(log) + "[Sample]\r\n<Version>,1.1\r\n<Uninstalled>,C:\\APPS\\SAMPLE\r\n");
  EXPECT_EQ(call(script::inst_queryinstalled, {}).result, "D:\\OLD|1.0");
}

}  // namespace
}  // namespace pmsfx::test
