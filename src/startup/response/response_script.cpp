/*
 * Turns the text of a response file into a list of steps and matches texts against the glob
 * patterns those steps may carry. parse_response cuts the text into lines and hands each to
 * parse_response_line, which splits it with tokenize, picks the kind of step by the first word and
 * checks the arguments that kind takes. A failure travels back as false with a one-line cause, and
 * the first one ends the parse. No state is kept between calls.
 */
#include "startup/response/response_script.h"

#include <cctype>
#include <optional>

namespace pmsfx::response {
namespace {

// quoted is kept beside the text because the two forms mean different things: press 12 names a
// control id, press "12" a text.
struct Token {
  bool quoted = false;
  std::string text;
};

// The carriage return counts as a blank, so a file with CRLF line ends parses like one with LF
// only: the return left before the newline is skipped.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// tolower is undefined for negative values other than EOF, so a char above 127 has to pass through
// unsigned char first.
std::string lower(std::string_view word) {
  std::string out(word);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Splits a line into words and quoted texts; a "#" outside a text ends the line. source
// receives the line without its comment and outer blanks.
bool tokenize(std::string_view line, std::vector<Token>& tokens, std::string& source,
              std::string& error) {
  std::size_t i = 0, end_of_step = 0;
  while (i < line.size()) {
    char c = line[i];
    if (is_blank(c)) {
      ++i;
      continue;
    }
    if (c == '#') break;
    Token token;
    if (c == '"') {
      token.quoted = true;
      bool closed = false;
      // A doubled quote adds one quote and steps over both characters, so "a""b" gives a"b; a
      // single one closes the text. A # in here is ordinary text.
      for (++i; i < line.size(); ++i) {
        if (line[i] != '"') {
          token.text += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
          token.text += '"';
          ++i;
        } else {
          closed = true;
          ++i;
          break;
        }
      }
      if (!closed) {
        error = "a text is not closed by \"";
        return false;
      }
      if (i < line.size() && !is_blank(line[i]) && line[i] != '#') {
        error = "a blank must follow the closing \"";
        return false;
      }
    } else {
      while (i < line.size() && !is_blank(line[i]) && line[i] != '#') {
        if (line[i] == '"') {
          error = "a text must start after a blank: " + std::string(line.substr(0, i + 1));
          return false;
        }
        token.text += line[i++];
      }
    }
    // Moves on only after a complete token, so source ends with the last one: "  close  # done"
    // gives "close".
    end_of_step = i;
    tokens.push_back(std::move(token));
  }
  std::size_t start = 0;
  while (start < end_of_step && is_blank(line[start])) ++start;
  source = std::string(line.substr(start, end_of_step - start));
  return true;
}

// A decimal number from 0 to limit, digits only.
std::optional<int> number(const Token& token, int limit) {
  // Ten digits at most keep the value below 10,000,000,000, which long long holds, so the sum
  // cannot overflow before it is compared with limit. Leading zeros count towards the ten.
  if (token.quoted || token.text.empty() || token.text.size() > 10) return std::nullopt;
  long long value = 0;
  for (char c : token.text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > limit) return std::nullopt;
  return static_cast<int>(value);
}

// Sets step.id only on success. The limit is the largest value the 16-bit field holds, so the cast
// loses nothing.
bool control_id(const Token& token, Step& step, std::string& error) {
  auto id = number(token, 65535);
  if (!id) {
    error = "\"" + token.text + "\" is not a control id (0 to 65535)";
    return false;
  }
  step.id = static_cast<std::uint16_t>(*id);
  return true;
}

std::optional<AnswerKind> answer_word(const Token& token) {
  if (token.quoted) return std::nullopt;
  std::string word = lower(token.text);
  if (word == "yes") return AnswerKind::yes;
  if (word == "no") return AnswerKind::no;
  if (word == "all") return AnswerKind::all;
  if (word == "cancel") return AnswerKind::cancel;
  if (word == "ok") return AnswerKind::ok;
  return std::nullopt;
}

}  // namespace

const char* answer_name(AnswerKind answer) {
  switch (answer) {
    case AnswerKind::yes:
      return "yes";
    case AnswerKind::no:
      return "no";
    case AnswerKind::all:
      return "all";
    case AnswerKind::cancel:
      return "cancel";
    case AnswerKind::ok:
      return "ok";
  }
  return "?";
}

bool parse_response_line(std::string_view line, int line_number, Step& step, bool& has_step,
                         std::string& error) {
  has_step = false;
  std::vector<Token> tokens;
  // Clears what an earlier line left in the caller's step. After a failure the step may be filled
  // in part, so it counts only when has_step is true.
  step = Step{};
  step.line = line_number;
  if (!tokenize(line, tokens, step.source, error)) return false;
  if (tokens.empty()) return true;
  if (tokens[0].quoted) {
    error = "a step starts with its name, not with a text";
    return false;
  }
  const std::string name = lower(tokens[0].text);
  const std::size_t count = tokens.size();
  // The number of tokens a step takes; anything more is an error of its own.
  std::size_t wanted = 0;
  if (name == "press") {
    step.kind = StepKind::press;
    wanted = 2;
    // The count is tested before an argument is read, here and in the branches below; tokens[1]
    // would otherwise lie past the end of the vector.
    if (count < 2) {
      error = "press needs a control id or a \"text\"";
      return false;
    }
    if (tokens[1].quoted) {
      step.by_text = true;
      step.text = tokens[1].text;
    } else if (!control_id(tokens[1], step, error)) {
      return false;
    }
  } else if (name == "type") {
    step.kind = StepKind::type;
    wanted = 3;
    if (count < 3 || tokens[1].quoted || !tokens[2].quoted) {
      error = "type needs a control id and a \"text\"";
      return false;
    }
    if (!control_id(tokens[1], step, error)) return false;
    step.text = tokens[2].text;
  } else if (name == "select") {
    step.kind = StepKind::select;
    wanted = 3;
    if (count < 3 || tokens[1].quoted) {
      error = "select needs a control id and an index or a \"text\"";
      return false;
    }
    if (!control_id(tokens[1], step, error)) return false;
    if (tokens[2].quoted) {
      step.by_text = true;
      step.text = tokens[2].text;
    } else if (auto index = number(tokens[2], 32767)) {
      step.index = *index;
    } else {
      error = "\"" + tokens[2].text + "\" is not an index (0 to 32767)";
      return false;
    }
  } else if (name == "check" || name == "uncheck") {
    step.kind = name == "check" ? StepKind::check : StepKind::uncheck;
    wanted = 2;
    if (count < 2 || tokens[1].quoted) {
      error = name + " needs a control id";
      return false;
    }
    if (!control_id(tokens[1], step, error)) return false;
  } else if (name == "answer") {
    step.kind = StepKind::answer;
    wanted = 3;
    std::optional<AnswerKind> answer;
    // A missing argument, an unquoted pattern and an unknown or quoted answer word all leave
    // answer empty and share the one message below.
    if (count >= 3 && tokens[1].quoted) answer = answer_word(tokens[2]);
    if (!answer) {
      error = "answer needs a \"pattern\" and one of yes, no, all, cancel, ok";
      return false;
    }
    step.text = tokens[1].text;
    step.answer = *answer;
  } else if (name == "wait") {
    step.kind = StepKind::wait_run;
    wanted = 2;
    if (count < 2 || tokens[1].quoted || lower(tokens[1].text) != "run") {
      error = "wait needs \"run\": wait run";
      return false;
    }
  } else if (name == "close") {
    step.kind = StepKind::close;
    wanted = 1;
  } else {
    error = "unknown step \"" + tokens[0].text + "\"";
    return false;
  }
  // The branches above have made sure of at least wanted tokens, so tokens[wanted] is the first
  // one too many: for "close now" wanted is 1 and the message names now.
  if (count > wanted) {
    const Token& extra = tokens[wanted];
    error = "unexpected " + (extra.quoted ? "\"" + extra.text + "\"" : extra.text) + " after " +
            name + "'s arguments";
    return false;
  }
  has_step = true;
  return true;
}

ParseResult parse_response(std::string_view text) {
  ParseResult result;
  int line_number = 0;
  std::size_t start = 0;
  // The comparison includes the end, so an empty text is read as one blank line and gives ok with
  // no steps; so is the empty rest after a final newline.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++line_number;
    std::string_view line = text.substr(start, end - start);
    Step step;
    bool has_step = false;
    std::string error;
    if (!parse_response_line(line, line_number, step, has_step, error)) {
      // Steps of the earlier lines stay in the result, so a caller has to look at ok before using
      // them.
      result.error_line = line_number;
      result.error = error;
      return result;
    }
    if (has_step) result.steps.push_back(std::move(step));
    if (end == text.size()) break;
    start = end + 1;
  }
  result.ok = true;
  return result;
}

bool glob_match(std::string_view pattern, std::string_view text) {
  // Iterative matching with one backtrack point: the last "*" seen.
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    // Tested before the plain comparison, so a * in the pattern stays a wildcard even where the
    // text holds a * too. It matches nothing at first.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last star takes one more character and matching starts again behind it.
      // With "*ab" and "aab", the b fails against the second a, so the star takes the first a and
      // "ab" matches the rest.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // With the text used up, only stars may be left over: "ab*" matches "ab", "ab?" does not.
  return p == pattern.size();
}

}  // namespace pmsfx::response
