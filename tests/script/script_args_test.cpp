/*
 * Tests the helpers between REXX values and C++ without running an interpreter: the conversion of
 * arguments, the storing of results and some of the inst_ handlers. arg wraps a text as an
 * RXSTRING, and call hands such arguments to a handler and turns its result back into a string.
 */
#include "script/script_args.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "script/script_functions.h"
#include "script/script_host.h"

namespace pmsfx {
namespace {

// The RXSTRING points into text and copies nothing, so text must outlive it. For this reason call
// walks through args by reference.
RXSTRING arg(const std::string& text) {
  RXSTRING value;
  MAKERXSTRING(value, const_cast<char*>(text.data()), text.size());
  return value;
}

TEST(ScriptNumber, ConvertsLikeTheToolkitExpects) {
  // Blanks and one sign may lead, and digits count up to the first other character. Values wrap at
  // 2^32: 4294967297 gives 1 and -1 gives 4294967295.
  struct Case {
    std::string text;
    std::uint32_t value;
  } cases[] = {
      {"123", 123}, {"  123", 123},      {"\t+123", 123}, {"123abc", 123},   {"", 0},
      {"abc", 0},   {"-1", 4294967295u}, {"- 1", 0},      {"4294967296", 0}, {"4294967297", 1},
      {"+-5", 0},   {"\t 42 ", 42},      {"0x10", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(script_number(arg(c.text)), c.value) << '"' << c.text << '"';
  RXSTRING omitted;
  MAKERXSTRING(omitted, nullptr, 0);
  EXPECT_EQ(script_number(omitted), 0u);
  EXPECT_EQ(script_text(omitted), "");
}

// Calls a handler with a 256-byte result buffer as the interpreter prepares it.
struct Call {
  APIRET code;
  std::string result;
  bool no_value;
};
Call call(ScriptHandler handler, std::vector<std::string> args) {
  std::vector<RXSTRING> argv;
  for (std::string& a : args) argv.push_back(arg(a));
  char buffer[256];
  RXSTRING result;
  MAKERXSTRING(result, buffer, sizeof buffer);
  APIRET code = handler("f", static_cast<ULONG>(argv.size()), argv.data(), nullptr, &result);
  Call outcome{code, result.strptr ? std::string(result.strptr, result.strlength) : "",
               result.strptr == nullptr};
  // A pointer other than buffer is an interpreter block that the caller must free, which is done
  // after outcome has copied the text.
  if (result.strptr && result.strptr != buffer) RexxFreeMemory(result.strptr);
  return outcome;
}

TEST(InstBitor, OrsEveryArgument) {
  struct Case {
    std::vector<std::string> args;
    const char* result;
  } cases[] = {
      {{"16", "32"}, "48"},          {{}, "0"},    {{"-1"}, "4294967295"},
      {{"1", "2", "4", " 8"}, "15"}, {{"x"}, "0"},
  };
  for (const Case& c : cases) {
    Call outcome = call(&script::inst_bitor, c.args);
    EXPECT_EQ(outcome.code, 0u);
    EXPECT_EQ(outcome.result, c.result);
  }
}

TEST(ScriptResult, LongTextGoesIntoAnInterpreterBlock) {
  char buffer[256];
  RXSTRING result;
  MAKERXSTRING(result, buffer, sizeof buffer);
  // Exactly 256 characters still fit, since an RXSTRING carries its length and needs no closing
  // zero.
  std::string fits(256, 'a'), longer(300, 'b');
  set_result(&result, fits);
  EXPECT_EQ(result.strptr, buffer);
  EXPECT_EQ(std::string(result.strptr, result.strlength), fits);
  set_result(&result, longer);
  ASSERT_NE(result.strptr, buffer);
  EXPECT_EQ(std::string(result.strptr, result.strlength), longer);
  RexxFreeMemory(result.strptr);
  set_result_no_value(&result);
  EXPECT_EQ(result.strptr, nullptr);
}

TEST(ScriptFunctions, IncorrectCountsAnswer40) {
  // 40 is the REXX error number for an incorrect call to a routine.
  EXPECT_EQ(call(&script::inst_setbutton, {"1"}).code, 40u);
  EXPECT_EQ(call(&script::inst_setwindow, {}).code, 40u);
}

}  // namespace
}  // namespace pmsfx
