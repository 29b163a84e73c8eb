#include "rexx_tokenise.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>

#include "script/rexx.h"

namespace pmsfx::build {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

// Runs work with file descriptor 2 going into a temporary file; returns what was written.
template <class Work>
std::string capture_stderr(Work work) {
  std::unique_ptr<std::FILE, FileCloser> sink(std::tmpfile());
  std::fflush(stderr);
  const int saved = sink ? dup(STDERR_FILENO) : -1;
  if (saved < 0 || dup2(fileno(sink.get()), STDERR_FILENO) < 0) {
    if (saved >= 0) close(saved);
    work();
    return {};
  }
  work();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string text;
  std::rewind(sink.get());
  char piece[4096];
  std::size_t n;
  while ((n = std::fread(piece, 1, sizeof piece, sink.get())) > 0) text.append(piece, n);
  return text;
}

// Regina's report: "Error 6 running "NAME", line 80: Unmatched "/*" or quote", mostly
// followed by the detail "Error 6.2: Unmatched single quote (')". A clause its parser
// cannot end comes as "Error 64 running "NAME": [Syntax error while parsing]" with the line
// in the detail, "Error 64.1: [Syntax error at line 80]".
void read_report(const std::string& text, long rc, RexxSyntaxError& error) {
  static const std::regex head(R"(Error (\d+) running ".*?"(?:, line (\d+))?: ([^\r\n]*))");
  static const std::regex detail(R"(Error (\d+\.\d+): ([^\r\n]*))");
  static const std::regex line_only(R"(^\[Syntax error at line (\d+)\]$)");
  std::smatch m;
  error = RexxSyntaxError{};
  error.code = std::to_string(rc < 0 ? -rc : rc);
  if (std::regex_search(text, m, head)) {
    error.code = m[1];
    if (m[2].matched) error.line = std::atoi(m[2].str().c_str());
    error.message = m[3];
  }
  if (std::regex_search(text, m, detail)) {
    error.code = m[1];
    std::string message = m[2];
    std::smatch at;
    if (std::regex_match(message, at, line_only))
      error.line = std::atoi(at[1].str().c_str());
    else
      error.message = message;
  }
  if (error.message.size() > 2 && error.message.front() == '[' && error.message.back() == ']')
    error.message = error.message.substr(1, error.message.size() - 2);
  if (error.message.empty()) error.message = "the program cannot be translated";
}

}  // namespace

bool rexx_tokenise(const std::string& program, const std::string& name, RexxSyntaxError& error) {
  // A REXX program called as a command with the single argument "//T" is translated and
  // handed back as its tokenised image, not run.
  std::string option = "//T";
  RXSTRING argument;
  MAKERXSTRING(argument, option.data(), option.size());
  std::string source = program;
  RXSTRING image[2];
  MAKERXSTRING(image[0], source.data(), source.size());
  MAKERXSTRING(image[1], nullptr, 0);
  RXSTRING result;
  MAKERXSTRING(result, nullptr, 0);
  SHORT return_code = 0;
  long rc = 0;
  std::string report = capture_stderr([&] {
    rc = RexxStart(1, &argument, name.c_str(), image, nullptr, RXCOMMAND, nullptr, &return_code,
                   &result);
  });
  if (image[1].strptr) RexxFreeMemory(image[1].strptr);
  if (result.strptr) RexxFreeMemory(result.strptr);
  if (rc == 0) return true;
  read_report(report, rc, error);
  return false;
}

}  // namespace pmsfx::build
