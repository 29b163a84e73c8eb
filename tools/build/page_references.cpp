#include "page_references.h"

#include <strings.h>

#include <cctype>
#include <cstring>

namespace pmsfx::build {

namespace {

enum class Kind { symbol, string, open, close, comma, other, clause_end };

struct Token {
  Kind kind;
  std::string text;  // a symbol as written, a string's value
  int line;
  bool blank_before;  // a blank or comment stood between this token and the previous one
};

bool symbol_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("._!?#@$", c) != nullptr;
}

// The tokens of source, with a clause end for every ";" and every line end that is not
// continued by a trailing comma (the comma then goes, as REXX reads a continuation).
std::vector<Token> tokenise(const std::string& s) {
  std::vector<Token> tokens;
  int line = 1;
  bool blank = false;
  std::size_t i = 0;
  auto push = [&](Kind kind, std::string text, int at) {
    tokens.push_back(Token{kind, std::move(text), at, blank});
    blank = false;
  };
  while (i < s.size()) {
    char c = s[i];
    if (c == '\n') {
      if (!tokens.empty() && tokens.back().kind == Kind::comma)
        tokens.pop_back();  // continuation
      else
        push(Kind::clause_end, "", line);
      ++line;
      ++i;
      blank = true;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      int depth = 0;
      while (i < s.size()) {
        if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '*') {
          ++depth;
          i += 2;
        } else if (s[i] == '*' && i + 1 < s.size() && s[i + 1] == '/') {
          i += 2;
          if (--depth == 0) break;
        } else {
          if (s[i] == '\n') ++line;
          ++i;
        }
      }
      blank = true;
    } else if (c == '"' || c == '\'') {
      const int at = line;
      std::string value;
      ++i;
      while (i < s.size()) {
        if (s[i] == c && i + 1 < s.size() && s[i + 1] == c) {
          value += c;
          i += 2;
        } else if (s[i] == c || s[i] == '\n') {
          break;
        } else {
          value += s[i++];
        }
      }
      if (i < s.size() && s[i] == c) ++i;
      // A hexadecimal or binary string ("41"x) is no plain literal.
      bool suffixed =
          i < s.size() && std::strchr("xXbB", s[i]) && !(i + 1 < s.size() && symbol_char(s[i + 1]));
      if (suffixed) ++i;
      push(suffixed ? Kind::other : Kind::string, value, at);
    } else if (symbol_char(c)) {
      std::size_t start = i;
      while (i < s.size() && symbol_char(s[i])) ++i;
      push(Kind::symbol, s.substr(start, i - start), line);
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\x1a') {
      blank = true;
      ++i;
    } else {
      push(c == '('   ? Kind::open
           : c == ')' ? Kind::close
           : c == ',' ? Kind::comma
           : c == ';' ? Kind::clause_end
                      : Kind::other,
           std::string(1, c), line);
      ++i;
    }
  }
  return tokens;
}

struct Target {
  const char* function;
  std::size_t argument;  // 0-based
  bool page;
};

constexpr Target kTargets[] = {
    {"inst_setbutton", 1, true}, {"inst_start", 0, true},    {"inst_grabfile", 0, false},
    {"inst_viewfile", 0, false}, {"inst_mleview", 0, false},
};

// The arguments from tokens[from]: each a run of tokens at depth 0, separated by commas,
// up to the clause end (a CALL) or the closing parenthesis (a function call).
std::vector<std::vector<const Token*>> arguments(const std::vector<Token>& tokens, std::size_t from,
                                                 bool parenthesised) {
  std::vector<std::vector<const Token*>> args(1);
  int depth = 0;
  for (std::size_t i = from; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.kind == Kind::clause_end) break;
    if (t.kind == Kind::open) ++depth;
    if (t.kind == Kind::close && depth-- == 0) {
      if (parenthesised) break;
      depth = 0;
    }
    if (t.kind == Kind::comma && depth == 0) {
      args.emplace_back();
      continue;
    }
    args.back().push_back(&t);
  }
  return args;
}

}  // namespace

std::vector<PageReference> page_references(const std::string& source) {
  std::vector<PageReference> found;
  std::vector<Token> tokens = tokenise(source);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.kind != Kind::symbol) continue;
    for (const Target& target : kTargets) {
      if (strcasecmp(t.text.c_str(), target.function) != 0) continue;
      const bool called = i > 0 && tokens[i - 1].kind == Kind::symbol &&
                          strcasecmp(tokens[i - 1].text.c_str(), "call") == 0;
      const bool function =
          i + 1 < tokens.size() && tokens[i + 1].kind == Kind::open && !tokens[i + 1].blank_before;
      if (!called && !function) continue;
      auto args = arguments(tokens, i + (function ? 2 : 1), function);
      if (args.size() <= target.argument) continue;
      const auto& arg = args[target.argument];
      if (arg.size() != 1 || arg[0]->kind != Kind::string) continue;
      found.push_back(PageReference{target.function, arg[0]->text, t.line, target.page});
    }
  }
  return found;
}

}  // namespace pmsfx::build
