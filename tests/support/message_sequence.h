// Message sequences compared whole: what a window received against the sequence it should
// have received, where an entry may be marked optional (a message the window system may or
// may not send at that point). Nothing outside the expected sequence may appear, so a
// message sent twice, out of order or where none belongs fails the test.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace pmsfx::test {

template <class Message>
struct Expected {
  Message message;
  bool optional = false;
};

// Success when `got` is `expected` in order, each optional entry there or not; otherwise the
// first place where they part and both sequences, each message written by `describe`.
// Optional entries are taken when they match, as the window systems' own test suites do.
template <class Message, class Describe>
::testing::AssertionResult matches_sequence(const std::vector<Message>& got,
                                            const std::vector<Expected<Message>>& expected,
                                            Describe describe) {
  std::size_t g = 0, e = 0;
  std::string problem;
  while (e < expected.size() && problem.empty()) {
    if (g < got.size() && got[g] == expected[e].message) {
      ++g, ++e;
    } else if (expected[e].optional) {
      ++e;
    } else {
      problem = g < got.size() ? "message " + std::to_string(g) + " is not the expected " +
                                     describe(expected[e].message)
                               : "missing " + describe(expected[e].message);
    }
  }
  if (problem.empty() && g < got.size())
    problem = "unexpected message " + std::to_string(g) + " after the sequence";
  if (problem.empty()) return ::testing::AssertionSuccess();
  std::ostringstream text;
  text << problem << "\nreceived:";
  for (const Message& m : got) text << "\n  " << describe(m);
  text << "\nexpected:";
  for (const Expected<Message>& x : expected)
    text << "\n  " << describe(x.message) << (x.optional ? " (optional)" : "");
  return ::testing::AssertionFailure() << text.str();
}

}  // namespace pmsfx::test
