// Response files: the steps of an unattended run, one a line.
//
//   # a comment (also after a step)
//   press ID                 press "TEXT"
//   type ID "TEXT"
//   select ID INDEX          select ID "TEXT"
//   check ID                 uncheck ID
//   answer "PATTERN" yes|no|all|cancel|ok
//   wait run
//   close
//
// IDs are control ids (0 to 65535), INDEX a list position from 0. Texts are in double
// quotes; a doubled quote inside stands for one. Words are case-insensitive. The texts of
// press and select and the patterns of answer are glob patterns: "*" matches any run of
// characters, "?" any one character; everything else matches itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pmsfx::response {

enum class StepKind { press, type, select, check, uncheck, answer, wait_run, close };
enum class AnswerKind { yes, no, all, cancel, ok };

struct Step {
  StepKind kind = StepKind::press;
  int line = 0;          // 1-based line of the file
  std::string source;    // the line as written, without its comment and outer blanks
  bool by_text = false;  // press/select: the control or item is named by text
  std::uint16_t id = 0;  // control id (press by id, type, select, check, uncheck)
  std::string text;      // press/select text, type text, answer pattern
  int index = 0;         // select by index
  AnswerKind answer = AnswerKind::ok;
};

struct ParseResult {
  bool ok = false;
  std::vector<Step> steps;
  int error_line = 0;  // line of the first error
  std::string error;   // what is wrong there
};

// Parses a whole file. Stops at the first error.
ParseResult parse_response(std::string_view text);

// One line (without its line end); false with the cause in error. Blank and comment-only
// lines give no step (has_step false).
bool parse_response_line(std::string_view line, int line_number, Step& step, bool& has_step,
                         std::string& error);

// Whole-text glob match ("*" and "?").
bool glob_match(std::string_view pattern, std::string_view text);

const char* answer_name(AnswerKind answer);

}  // namespace pmsfx::response
