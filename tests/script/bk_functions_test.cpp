// The toolkit script functions as a page script calls them: argument counts, numbers read
// from their texts, and the three result forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/pm/agent/agent.h"
#include "script/script_functions.h"
#include "script/script_host.h"
#include "toolkit/toolkit.h"

namespace pmsfx {
namespace {

// What one handler call left behind. A null result pointer means no result at all and an empty
// string is a result of length 0; text is empty in both cases, so has_value tells them apart.
struct CallResult {
  APIRET code = 0;
  bool has_value = false;
  std::string text;
};

// Calls a handler as the interpreter does: argument strings and a 256-byte result buffer.
CallResult call(const char* name, std::vector<std::string> args) {
  // The name is compared exactly, case included, so a test has to spell a function as
  // script_functions does.
  ScriptHandler handler = nullptr;
  for (const ScriptFunction& function : script_functions)
    if (std::string(function.name) == name) handler = function.handler;
  EXPECT_NE(handler, nullptr) << name;
  // The RXSTRINGs point into the strings of args and copy nothing, so args has to stay alive and
  // unresized until the handler returns.
  std::vector<RXSTRING> argv(args.size());
  for (std::size_t i = 0; i < args.size(); ++i)
    MAKERXSTRING(argv[i], args[i].data(), args[i].size());
  char buffer[256];
  RXSTRING result;
  MAKERXSTRING(result, buffer, sizeof buffer);
  CallResult out;
  out.code = handler(name, static_cast<ULONG>(args.size()), argv.data(), "SESSION", &result);
  // A handler may write into buffer, put a block of its own in strptr, or set strptr to null for
  // no result. The text is copied by length before anything is released, and only a pointer other
  // than buffer goes to RexxFreeMemory, since buffer is on the stack.
  out.has_value = result.strptr != nullptr;
  if (result.strptr) out.text.assign(result.strptr, result.strlength);
  if (result.strptr && result.strptr != buffer) RexxFreeMemory(result.strptr);
  return out;
}

// The size passed includes the terminating zero, so at most 255 characters come back. The array
// starts zeroed, so a window without text gives an empty string.
std::string window_text(HWND window) {
  char text[256] = {};
  WinQueryWindowText(window, sizeof text, text);
  return text;
}

std::optional<std::int32_t> color_of(HWND window, ULONG id) {
  std::int32_t value = 0;
  ULONG found = 0;
  // QPF_NOINHERIT keeps an owner's colour from passing for the window's own. A window on which the
  // colour was never set gives a length other than 4 bytes and so nullopt, which equals no
  // expected number.
  ULONG n = WinQueryPresParam(window, id, 0, &found, sizeof value, &value, QPF_NOINHERIT);
  if (n != sizeof value) return std::nullopt;
  return value;
}

class BkFunctions : public ::testing::Test {
 protected:
  // Runs once for the whole suite, and in this order: a message queue needs the anchor block, and
  // Presentation Manager windows need the queue. Windows made by one test stay when the next one
  // starts, so a test addresses only the handles it got itself.
  static void SetUpTestSuite() {
    hab_ = WinInitialize(0);
    WinCreateMsgQueue(hab_, 0);
    bk_init(0);
  }
  // A window handle as the script holds it.
  static std::string handle(const CallResult& made) {
    // The text "0" is how a failed creation shows, even with return code 0. These are EXPECT
    // checks because googletest allows ASSERT only in functions that return void.
    EXPECT_EQ(made.code, 0u);
    EXPECT_NE(made.text, "0");
    return made.text;
  }
  // Handle texts are decimal numbers. std::stoul throws on a text without digits, where the script
  // functions take such a text for window 0.
  static HWND hwnd(const std::string& text) { return static_cast<HWND>(std::stoul(text)); }
  static inline HAB hab_ = NULLHANDLE;
};

// Each function with one argument fewer than it needs answers an incorrect call.
TEST_F(BkFunctions, TooFewArgumentsAreAnIncorrectCall) {
  // Each number is the smallest argument count the function accepts; the test calls with one
  // fewer.
  const std::vector<std::pair<const char*, int>> minimum = {
      {"bk_box_pack_start", 7},    {"bk_box_pack_end", 7},
      {"bk_box_new", 2},           {"bk_groupbox_new", 3},
      {"bk_window_hide", 1},       {"bk_window_show", 1},
      {"bk_window_destroy", 1},    {"bk_window_set_font", 2},
      {"bk_window_set_color", 3},  {"bk_window_new", 3},
      {"bk_bitmap_new", 1},        {"bk_container_new", 1},
      {"bk_text_new", 2},          {"bk_mle_new", 1},
      {"bk_entryfield_new", 2},    {"bk_entryfield_password_new", 2},
      {"bk_combobox_new", 2},      {"bk_button_new", 2},
      {"bk_spinbutton_new", 2},    {"bk_slider_new", 1},
      {"bk_checkbox_new", 2},      {"bk_radiobutton_new", 2},
      {"bk_listbox_new", 1},       {"bk_window_set_pos", 3},
      {"bk_window_set_usize", 3},  {"bk_window_set_pos_size", 5},
      {"bk_window_set_style", 3},  {"bk_window_set_icon", 2},
      {"bk_window_set_bitmap", 2}, {"bk_window_set_text", 2},
      {"bk_window_enable", 1},     {"bk_window_disable", 1},
      {"bk_checkbox_query", 1},    {"bk_checkbox_set", 2},
      {"bk_bitmapfile_new", 1},    {"bk_bitmapfile_set_bitmap", 2},
  };
  // The table has 36 rows, and 36 + 2 = 38. Adding or removing a row fails here until the total is
  // changed with it.
  ASSERT_EQ(minimum.size() + 2, 38u);  // and the two screen functions, which take any count
  for (const auto& [name, count] : minimum) {
    // bk_box_pack_start needs 7, so it gets six "0" texts. A function that needs 1 gets none, so
    // it has to look at argc before it reads argv.
    std::vector<std::string> args(static_cast<std::size_t>(count - 1), "0");
    EXPECT_EQ(call(name, args).code, 40u) << name << " with " << count - 1;
  }
}

TEST_F(BkFunctions, TheBitmapFileFunctionsWantTheirCountsExactly) {
  // One argument too many is refused here with the same code 40 as one too few.
  EXPECT_EQ(call("bk_bitmapfile_new", {"5", "6"}).code, 40u);
  EXPECT_EQ(call("bk_bitmapfile_set_bitmap", {"1", "X.BMP", "3"}).code, 40u);
  CallResult made = call("bk_bitmapfile_new", {"5"});
  EXPECT_EQ(made.code, 0u);
  EXPECT_EQ(agent::describe(hwnd(handle(made)), false).class_name, kBitmapFileClass);
  // Extra arguments elsewhere are ignored.
  CallResult box = call("bk_box_new", {"1", "5", "extra", "more"});
  EXPECT_EQ(box.code, 0u);
  // Finding a box record behind the window shows that the two extra arguments did not disturb the
  // creation.
  EXPECT_NE(box_from_window(hwnd(handle(box))), nullptr);
}

TEST_F(BkFunctions, TheScreenSizeTakesAnyNumberOfArguments) {
  // The expected texts come from the toolkit itself, so the test holds on a screen of any size.
  std::string width = std::to_string(bk_screen_width());
  std::string height = std::to_string(bk_screen_height());
  EXPECT_EQ(call("bk_screen_width", {}).text, width);
  EXPECT_EQ(call("bk_screen_width", {"1", "2"}).text, width);
  EXPECT_EQ(call("bk_screen_height", {}).text, height);
  EXPECT_EQ(call("bk_screen_height", {"x"}).text, height);
}

// A handle with blanks or tabs in front, a plus sign, or characters after its digits still
// addresses the same window; a text without digits addresses window 0.
TEST_F(BkFunctions, HandlesConvertBackWhateverTheirDecoration) {
  std::string button = handle(call("bk_button_new", {"Start", "7"}));
  const std::vector<std::string> forms = {button,       "  " + button,   "\t" + button,
                                          "+" + button, " \t+" + button, button + " rest",
                                          button + ".0"};
  for (std::size_t i = 0; i < forms.size(); ++i) {
    // Each form writes a text of its own. If one form missed the window, the text of the form
    // before it would still be there and the comparison would fail.
    std::string text = "text " + std::to_string(i);
    CallResult set = call("bk_window_set_text", {forms[i], text});
    EXPECT_EQ(set.code, 0u);
    EXPECT_EQ(window_text(hwnd(button)), text) << "handle written as \"" << forms[i] << "\"";
  }
  // bk_window_show serves here because its flag tells whether a window was reached: "0" for both
  // texts without digits.
  EXPECT_EQ(call("bk_window_show", {"not a window"}).text, "0");
  EXPECT_EQ(call("bk_window_show", {""}).text, "0");
}

TEST_F(BkFunctions, ABoxHandleTextAddressesTheSameBoxWhenPacking) {
  std::string box = handle(call("bk_box_new", {"1", "5"}));  // BOXVERT
  std::string button = handle(call("bk_button_new", {"OK", "12"}));
  // After the two handles, 90 comes back as the item's orig_width and the last argument, 5, as the
  // item's pad. The box has a pad of 5 as well, from its own creation call.
  CallResult packed = call("bk_box_pack_start", {box, button, "90", "30", "0", "0", "5"});
  EXPECT_EQ(packed.code, 0u);
  EXPECT_TRUE(packed.has_value);
  EXPECT_EQ(packed.text, "");
  // The record is looked up from the handle text, so the checks below see what packing did to this
  // very box.
  Box* record = box_from_window(hwnd(box));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->orientation, BOXVERT);
  EXPECT_EQ(record->pad, 5);
  ASSERT_EQ(record->item_count, 1);
  EXPECT_EQ(record->items[0].window, hwnd(button));
  EXPECT_EQ(record->items[0].orig_width, 90);
  EXPECT_EQ(record->items[0].pad, 5);
}

TEST_F(BkFunctions, ColoursArriveSigned) {
  std::string text = handle(call("bk_text_new", {"Hello", "3"}));
  CallResult set = call("bk_window_set_color", {text, "-2", "1"});  // BK_CLR_WHITE on BLUE
  EXPECT_EQ(set.code, 0u);
  EXPECT_EQ(set.text, "1");
  // color_of reads the stored value as a signed 32-bit number, so the text "-2" has to come back
  // as -2. The first colour argument is the foreground, the second the background.
  EXPECT_EQ(color_of(hwnd(text), PP_FOREGROUNDCOLORINDEX), -2);
  EXPECT_EQ(color_of(hwnd(text), PP_BACKGROUNDCOLORINDEX), 1);
}

TEST_F(BkFunctions, ControlsGetTheirIdsAndTheListBoxAlwaysZero) {
  struct Case {
    const char* function;
    std::vector<std::string> args;
    const char* class_name;
    USHORT id;
  };
  // The id is the last argument, after the text where there is one, and is expected back
  // unchanged. The list box is the exception: 77 goes in and 0 is expected. Several functions
  // share a window class, such as WC_BUTTON for push buttons, check boxes and radio buttons.
  const std::vector<Case> cases = {
      {"bk_text_new", {"Text", "21"}, WC_STATIC, 21},
      {"bk_entryfield_new", {"C:\\X", "22"}, WC_ENTRYFIELD, 22},
      {"bk_entryfield_password_new", {"secret", "23"}, WC_ENTRYFIELD, 23},
      {"bk_combobox_new", {"", "24"}, WC_COMBOBOX, 24},
      {"bk_button_new", {"~Next", "25"}, WC_BUTTON, 25},
      {"bk_spinbutton_new", {"", "26"}, WC_SPINBUTTON, 26},
      {"bk_checkbox_new", {"Check", "27"}, WC_BUTTON, 27},
      {"bk_radiobutton_new", {"Radio", "28"}, WC_BUTTON, 28},
      {"bk_container_new", {"29"}, WC_CONTAINER, 29},
      {"bk_mle_new", {"30"}, WC_MLE, 30},
      {"bk_bitmap_new", {"31"}, WC_STATIC, 31},
      {"bk_slider_new", {"32"}, WC_SLIDER, 32},
      {"bk_listbox_new", {"77"}, WC_LISTBOX, 0},
  };
  for (const Case& c : cases) {
    CallResult made = call(c.function, c.args);
    ASSERT_EQ(made.code, 0u) << c.function;
    agent::WindowInfo info = agent::describe(hwnd(handle(made)), false);
    EXPECT_EQ(info.class_name, c.class_name) << c.function;
    EXPECT_EQ(info.id, c.id) << c.function;
  }
}

// The slider becomes the read-only ribbon strip the run shows its progress in.
TEST_F(BkFunctions, SliderGetsTheProgressStyle) {
  HWND slider = hwnd(handle(call("bk_slider_new", {"13"})));
  // Comparing with the whole mask demands both bits; a test for non-zero would pass with only one
  // of them set.
  EXPECT_EQ(WinQueryWindowULong(slider, QWL_STYLE) & 0x180, 0x180u);
}

TEST_F(BkFunctions, ResultForms) {
  // One frame serves nearly the whole test, so the order counts: the position is read after the
  // calls that set it, bk_window_disable comes last in the list because the frame is then expected
  // disabled, and destroying comes at the end.
  std::string frame = handle(call("bk_window_new", {"1", "Sample", "3"}));
  EXPECT_EQ(agent::describe(hwnd(frame), false).text, "Sample");
  // "%d" flags.
  EXPECT_EQ(call("bk_window_show", {frame}).text, "1");
  EXPECT_EQ(call("bk_window_hide", {frame}).text, "1");
  EXPECT_EQ(call("bk_window_set_font", {frame, "9.WarpSans"}).text, "1");
  // Window 0 gives the flag "0" for the same font that the frame accepted with "1".
  EXPECT_EQ(call("bk_window_set_font", {"0", "9.WarpSans"}).text, "0");
  // Empty results.
  for (const auto& [name, args] : std::vector<std::pair<const char*, std::vector<std::string>>>{
           {"bk_window_set_pos", {frame, "10", "20"}},
           {"bk_window_set_usize", {frame, "300", "200"}},
           {"bk_window_set_pos_size", {frame, "10", "20", "300", "200"}},
           {"bk_window_set_style", {frame, "0", "0"}},
           {"bk_window_set_icon", {frame, "2000"}},
           {"bk_window_enable", {frame}},
           {"bk_window_disable", {frame}},
       }) {
    CallResult result = call(name, args);
    EXPECT_EQ(result.code, 0u) << name;
    EXPECT_TRUE(result.has_value) << name;
    EXPECT_EQ(result.text, "") << name;
  }
  SWP swp{};
  WinQueryWindowPos(hwnd(frame), &swp);
  EXPECT_EQ(swp.x, 10);
  EXPECT_EQ(swp.cx, 300);
  EXPECT_FALSE(WinIsWindowEnabled(hwnd(frame)));
  // "%lu" check state, and an empty result for setting it.
  std::string box = handle(call("bk_checkbox_new", {"Check", "40"}));
  EXPECT_EQ(call("bk_checkbox_query", {box}).text, "0");
  EXPECT_EQ(call("bk_checkbox_set", {box, "1"}).text, "");
  EXPECT_EQ(call("bk_checkbox_query", {box}).text, "1");
  EXPECT_EQ(call("bk_window_destroy", {frame}).text, "1");
  // The handle names no window after the first destroy, so the second one answers "0".
  EXPECT_EQ(call("bk_window_destroy", {frame}).text, "0");
}

TEST_F(BkFunctions, GroupBoxesCarryTheirTitle) {
  // The orientation "0" makes a horizontal box. The title is the text of a separate window,
  // group_frame, which the box record points to.
  HWND group = hwnd(handle(call("bk_groupbox_new", {"0", "4", "Options"})));
  Box* record = box_from_window(group);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->orientation, BOXHORZ);
  ASSERT_NE(record->group_frame, NULLHANDLE);
  EXPECT_EQ(window_text(record->group_frame), "Options");
}

}  // namespace
}  // namespace pmsfx
