// Reading response files: every step form, comments, quoting, and the errors with their lines.
#include "startup/response/response_script.h"

#include <gtest/gtest.h>

namespace pmsfx::response {
namespace {

// Checks the response file reader at three levels: single lines, whole files and the pattern
// matching used for texts. Tables of lines go through parse_response_line(), one expecting a fully
// filled step and one expecting an error text. Whole texts go through parse_response(), which adds
// line numbers, skips lines without a step and stops at the first error. Generated texts then
// check that odd input still ends in a step or a reported error. A row of this table holds a line
// and the value expected in each field of its step.
struct Good {
  const char* line;
  StepKind kind;
  bool by_text;
  int id;
  const char* text;
  int index;
  AnswerKind answer;
};

TEST(ResponseScript, EveryStepForm) {
  // Fields a step does not use keep their defaults: id 0, empty text, index 0, answer ok. by_text
  // is set where a text stands in for a number, the id in press or the index in select; type and
  // answer take a text anyway, so it stays false there.
  const Good cases[] = {
      {"press 101", StepKind::press, false, 101, "", 0, AnswerKind::ok},
      {"  PRESS\t65535  ", StepKind::press, false, 65535, "", 0, AnswerKind::ok},
      {"press \"Next >\"", StepKind::press, true, 0, "Next >", 0, AnswerKind::ok},
      {"press \"Say \"\"hi\"\"\"", StepKind::press, true, 0, "Say \"hi\"", 0, AnswerKind::ok},
      {"type 12 \"C:\\APPS\\X\"", StepKind::type, false, 12, "C:\\APPS\\X", 0, AnswerKind::ok},
      {"type 12 \"\"", StepKind::type, false, 12, "", 0, AnswerKind::ok},
      {"type 12 \"a # not a comment\"", StepKind::type, false, 12, "a # not a comment", 0,
       AnswerKind::ok},
      {"select 7 2", StepKind::select, false, 7, "", 2, AnswerKind::ok},
      {"select 7 \"D:*\"", StepKind::select, true, 7, "D:*", 0, AnswerKind::ok},
      {"check 30", StepKind::check, false, 30, "", 0, AnswerKind::ok},
      {"uncheck 0", StepKind::uncheck, false, 0, "", 0, AnswerKind::ok},
      {"answer \"*exists*\" all", StepKind::answer, false, 0, "*exists*", 0, AnswerKind::all},
      {"answer \"Do you*\" YES # always", StepKind::answer, false, 0, "Do you*", 0,
       AnswerKind::yes},
      {"answer \"\" no", StepKind::answer, false, 0, "", 0, AnswerKind::no},
      {"answer \"x\" cancel", StepKind::answer, false, 0, "x", 0, AnswerKind::cancel},
      {"answer \"x\" ok", StepKind::answer, false, 0, "x", 0, AnswerKind::ok},
      {"wait run", StepKind::wait_run, false, 0, "", 0, AnswerKind::ok},
      {"Wait RUN", StepKind::wait_run, false, 0, "", 0, AnswerKind::ok},
      {"close", StepKind::close, false, 0, "", 0, AnswerKind::ok},
      {"close#now", StepKind::close, false, 0, "", 0, AnswerKind::ok},
  };
  for (const Good& c : cases) {
    // A new step for each line, so no field can pass on a value left over from the line before.
    Step step;
    // Starts as false, so the true checked below has to come from the parser.
    bool has_step = false;
    std::string error;
    ASSERT_TRUE(parse_response_line(c.line, 9, step, has_step, error)) << c.line << ": " << error;
    ASSERT_TRUE(has_step) << c.line;
    EXPECT_EQ(step.kind, c.kind) << c.line;
    EXPECT_EQ(step.by_text, c.by_text) << c.line;
    EXPECT_EQ(step.id, c.id) << c.line;
    EXPECT_EQ(step.text, c.text) << c.line;
    EXPECT_EQ(step.index, c.index) << c.line;
    EXPECT_EQ(step.answer, c.answer) << c.line;
    // The parser copies the line number it is given; 9 is neither a default nor a likely accident.
    EXPECT_EQ(step.line, 9);
  }
}

TEST(ResponseScript, ErrorsSayWhatIsWrong) {
  // Each second entry is only a part of the expected message. 65536 is one past the largest id
  // accepted in EveryStepForm, and the twenty nines exceed even 64 bits, so they must be refused
  // and not wrap round to a valid id.
  const std::pair<const char*, const char*> cases[] = {
      {"push 1", "unknown step \"push\""},
      {"\"press\" 1", "a step starts with its name, not with a text"},
      {"press", "press needs a control id or a \"text\""},
      {"press 65536", "\"65536\" is not a control id (0 to 65535)"},
      {"press -1", "\"-1\" is not a control id (0 to 65535)"},
      {"press +1", "\"+1\" is not a control id (0 to 65535)"},
      {"press 99999999999999999999", "is not a control id"},
      {"press 1 2", "unexpected 2 after press's arguments"},
      {"press \"Next", "a text is not closed by \""},
      {"press \"a\"b", "a blank must follow the closing \""},
      {"press a\"b\"", "a text must start after a blank"},
      {"type 12", "type needs a control id and a \"text\""},
      {"type 12 abc", "type needs a control id and a \"text\""},
      {"type \"x\" \"y\"", "type needs a control id and a \"text\""},
      {"select 7", "select needs a control id and an index or a \"text\""},
      {"select 7 x", "\"x\" is not an index (0 to 32767)"},
      {"select 7 40000", "\"40000\" is not an index (0 to 32767)"},
      {"check", "check needs a control id"},
      {"uncheck \"x\"", "uncheck needs a control id"},
      {"answer yes", "answer needs a \"pattern\" and one of yes, no, all, cancel, ok"},
      {"answer \"x\" maybe", "answer needs a \"pattern\" and one of yes, no, all, cancel, ok"},
      {"answer \"x\" \"yes\"", "answer needs a \"pattern\" and one of yes, no, all, cancel, ok"},
      {"answer \"x\" yes no", "unexpected no after answer's arguments"},
      {"wait", "wait needs \"run\": wait run"},
      {"wait 5", "wait needs \"run\": wait run"},
      {"close 1", "unexpected 1 after close's arguments"},
  };
  for (const auto& [line, expected] : cases) {
    Step step;
    bool has_step = true;
    std::string error;
    EXPECT_FALSE(parse_response_line(line, 1, step, has_step, error)) << line;
    EXPECT_NE(error.find(expected), std::string::npos) << line << " gave: " << error;
  }
}

TEST(ResponseScript, AFileNumbersItsLinesAndSkipsCommentsAndBlankLines) {
  ParseResult parsed = parse_response(
      "# A whole installation\r\n"
      "\r\n"
      "answer \"*exists*\" all   # before the run\r\n"
      "   \t\n"
      "press 101\n"
      "type 12 \"D:\\PROGRAMS\"\n"
      "wait run");  // no line end at the end
  ASSERT_TRUE(parsed.ok) << parsed.error;
  ASSERT_EQ(parsed.steps.size(), 4u);
  EXPECT_EQ(parsed.steps[0].line, 3);
  // The source is kept without the comment, the blanks before it and the carriage return.
  EXPECT_EQ(parsed.steps[0].source, "answer \"*exists*\" all");
  EXPECT_EQ(parsed.steps[1].line, 5);
  EXPECT_EQ(parsed.steps[2].text, "D:\\PROGRAMS");
  EXPECT_EQ(parsed.steps[3].line, 7);
  EXPECT_EQ(parsed.steps[3].kind, StepKind::wait_run);

  ParseResult empty = parse_response("");
  // A file without steps is valid, not an error.
  EXPECT_TRUE(empty.ok);
  EXPECT_TRUE(empty.steps.empty());
}

TEST(ResponseScript, TheFirstErrorStopsTheFileAndNamesItsLine) {
  ParseResult parsed = parse_response("press 1\n# fine\nselect 7\npress\n");
  EXPECT_FALSE(parsed.ok);
  EXPECT_EQ(parsed.error_line, 3);
  EXPECT_EQ(parsed.error, "select needs a control id and an index or a \"text\"");
}

// Bytes no text editor would write still give an error or a step, never more.
TEST(ResponseScript, ControlCharactersAndNulBytesAreJustCharacters) {
  std::string text = std::string("press \"a\0b\"\n", 12) + "\x01\x02\n\xff\xfe";
  ParseResult parsed = parse_response(text);
  EXPECT_FALSE(parsed.ok);
  EXPECT_EQ(parsed.error_line, 2);
  ParseResult first = parse_response(std::string("press \"a\0b\"", 11));
  ASSERT_TRUE(first.ok);
  // Compared by length as well: the zero byte stays in the text, which has three characters and
  // not one.
  EXPECT_EQ(first.steps[0].text, std::string("a\0b", 3));
}

// Lines made of the characters the grammar cares about, in every mix: each gives a step or
// an error with a line number, and a step's texts come from inside its quotes.
TEST(ResponseScript, AnyMixOfWordsQuotesAndCommentsGivesAStepOrAnError) {
  std::string alphabet = "press type select answer wait run close 12 \"\"# \t\r-+*?\xff";
  // Added separately, since a zero byte within the literal would cut the alphabet short.
  alphabet += '\0';
  // A fixed seed gives the same texts in every run, so a failure can be repeated.
  std::uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    // The high 16 bits are used because the low bits of such a generator repeat after short
    // periods. The unsigned product wraps round by definition.
    return seed >> 16;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // From 0 to 59 characters, so empty texts occur as well.
    int length = static_cast<int>(next() % 60);
    for (int i = 0; i < length; ++i) text += alphabet[next() % alphabet.size()];
    // About one text in four is doubled with a line end between the halves, which gives files of
    // several lines.
    if (next() % 4 == 0) text += "\n" + text;
    ParseResult parsed = parse_response(text);
    if (parsed.ok) {
      for (const Step& step : parsed.steps) {
        EXPECT_GE(step.line, 1);
        // Quotes are dropped and doubled ones shrink to one, so a step's text can never be longer
        // than the input.
        EXPECT_LE(step.text.size(), text.size());
      }
    } else {
      EXPECT_GE(parsed.error_line, 1) << text;
      EXPECT_FALSE(parsed.error.empty()) << text;
    }
  }
}

TEST(GlobMatch, StarsAndQuestionMarks) {
  // The pattern must cover the whole text: "*.TXT" refuses README.TXTX. A star may stand for
  // nothing, a question mark needs exactly one character, and both accept a line end. In "*a*b*c*"
  // the letters must come in order, so a text with its only c before its b fails.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"", "", true},
      {"", "x", false},
      {"*", "", true},
      {"*", "anything at all", true},
      {"abc", "abc", true},
      {"abc", "abcd", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"*exists*", "The file C:\\X exists. Replace it?", true},
      {"*exists", "exists here", false},
      {"Do you wish*", "Do you wish to make WPS items on your desktop?", true},
      {"*a*b*c*", "xxaxxbxxcxx", true},
      {"*a*b*c*", "xxaxxcxxbxx", false},
      {"**", "x", true},
      {"*.TXT", "README.TXT", true},
      {"*.TXT", "README.TXTX", false},
      {"?", "\n", true},
      {"line one*", "line one\nline two", true},
      {"A*", "a", false},  // letter case counts
  };
  for (const auto& [pattern, text, expected] : cases)
    EXPECT_EQ(glob_match(pattern, text), expected) << "\"" << pattern << "\" on \"" << text << "\"";
}

}  // namespace
}  // namespace pmsfx::response
