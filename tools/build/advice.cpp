/*
 * Turns a refused description into a suggestion the user can copy. The two escape functions fetch
 * the source line, rewrite its double-quoted strings that hold a backslash and put the result in
 * the message; where no rewrite is possible they return an empty string. separator_advice works on
 * one header text alone and needs no source line.
 */
#include "advice.h"

#include "payload/payload_format.h"

namespace pmsfx::build {

namespace {

// A line number past the end of the text gives an empty string.
std::string line_of(const std::string& text, std::size_t line) {
  std::size_t start = 0;
  for (std::size_t n = 1; n < line; ++n) {
    start = text.find('\n', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  std::size_t end = text.find('\n', start);
  std::string s = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // With CR LF line ends the CR would otherwise end up in the message.
  if (!s.empty() && s.back() == '\r') s.pop_back();
  return s;
}

// The line with its double-quoted strings that hold a backslash written as literal
// (single-quoted) strings; empty when there is none or one cannot be so written.
std::string single_quoted(const std::string& line) {
  // For example, path = "C:\new" comes back as path = 'C:\new'.
  std::string out;
  bool changed = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // Outside a string, # begins a TOML comment; quotes in it are not strings and stay as they
    // are.
    if (line[i] == '#') return changed ? out + line.substr(i) : std::string();
    if (line[i] == '\'') {  // a literal string already: copy it whole
      std::size_t end = line.find('\'', i + 1);
      if (end == std::string::npos) return {};
      out += line.substr(i, end - i + 1);
      i = end;
      continue;
    }
    if (line[i] != '"') {
      out += line[i];
      continue;
    }
    std::size_t end = i + 1;
    while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
    if (end > line.size()) end = line.size();
    std::string body = line.substr(i + 1, end - i - 1);
    // A literal string cannot hold a single quote, so such a body keeps its double quotes.
    if (body.find('\\') != std::string::npos && body.find('\'') == std::string::npos) {
      out += "'" + body + "'";
      changed = true;
    } else {
      out += line.substr(i, end - i + 1);
    }
    i = end;
  }
  return changed ? out : std::string();
}

// TAB is an ordinary character of a value; every other control character breaks a record.
bool has_control(const std::string& s) {
  for (unsigned char c : s)
    if ((c < 0x20 && c != '\t') || c == 0x7f) return true;
  return false;
}

// Searches depth first and stops at the first value that yields a message.
std::string first_control_escape(const toml::node& node, const std::string& text) {
  if (const toml::table* t = node.as_table()) {
    for (auto&& [k, v] : *t)
      if (std::string p = first_control_escape(v, text); !p.empty()) return p;
  } else if (const toml::array* a = node.as_array()) {
    for (const toml::node& v : *a)
      if (std::string p = first_control_escape(v, text); !p.empty()) return p;
  } else if (const auto* s = node.as_string()) {
    if (!has_control(s->get())) return {};
    const std::size_t line = node.source().begin.line;
    const std::string fixed = single_quoted(line_of(text, line));
    // No string on that line can be rewritten, so the search goes on with the next value.
    if (fixed.empty()) return {};
    return "line " + std::to_string(line) +
           ": a backslash in a double-quoted string starts an escape, which made a control "
           "character of it; write the value in single quotes: " +
           fixed;
  }
  return {};
}

}  // namespace

std::string escape_advice(const std::string& text, std::size_t line) {
  const std::string fixed = single_quoted(line_of(text, line));
  if (fixed.empty()) return {};
  return "; in a double-quoted string a backslash starts an escape: write the value in single "
         "quotes, as in " +
         fixed;
}

std::string control_escape_problem(const toml::table& root, const std::string& text) {
  return first_control_escape(root, text);
}

std::string separator_advice(const std::string& text) {
  std::string fixed;
  for (char ch : text) {
    const bool separator = ch == kFieldSeparator || ch == kHeaderTerminator;
    if (separator) ch = ' ';
    // Drops leading and repeated blanks: "A - B" becomes "A B".
    if (ch == ' ' && (fixed.empty() || fixed.back() == ' ')) continue;
    fixed += ch;
  }
  while (!fixed.empty() && fixed.back() == ' ') fixed.pop_back();
  // The std::string in front makes + append the characters; a bare literal plus a char would move
  // a pointer.
  std::string why = std::string("the header uses \"") + kFieldSeparator +
                    "\" between its fields and \"" + kHeaderTerminator + "\" between its sections";
  return " (" + why + ")" + (fixed.empty() ? std::string() : "; write \"" + fixed + "\" instead");
}

}  // namespace pmsfx::build
