// The response player: carries out the steps of a response file through the PM agent on a
// thread of its own, as a person at the keyboard would, and answers the message boxes and the
// overwrite question from the file's standing answers.
//
// Each step waits (up to the step timeout) until the program is idle and its window exists.
// A step that cannot be carried out, or a question without an answer, ends the program with
// exit code 4 and a message on stderr naming the line and what was on screen. Boxes whose only
// button is OK are answered with OK unless an answer says otherwise. An answer holds for the
// questions that open once the steps before it are done and the program is idle, so it goes
// before the step that leads to the question; the answers at the top of the file hold from
// the program's start. When the file is done the program runs on; a question nobody answers
// then still ends a headless run with exit code 4. Close leaves message boxes to the answers.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "startup/response/response_script.h"

namespace pmsfx::response {

inline constexpr int kResponseExitCode = 4;

struct PlayerSettings {
  std::string file_name;  // for the messages
  // Up to this long a step waits for its window and an idle program ($PMSFX_RESPONSE_TIMEOUT
  // in seconds overrides it), and wait run for the run's end.
  std::chrono::milliseconds step_timeout{30000};
  std::chrono::milliseconds run_timeout{600000};
  // True when nobody can answer a question after the file is done (headless display).
  bool headless = true;
  // Called with the whole message when the run must end; the default writes it to stderr
  // and ends the process with exit code 4 at once.
  std::function<void(const std::string& message)> fail;
  // Called on the box's thread as a message box ("box") or a dialog ("dialog") opens.
  std::function<void(const char* occasion)> on_open;
};

// Reads and parses the file; false with a one-line message (naming the line for a syntax
// error).
bool load_response_file(const std::string& path, std::vector<Step>& steps, std::string& message);

// Installs the answerers and starts the player thread. The player lives until the process
// ends; a later start replaces its answerers (tests).
void start_player(std::vector<Step> steps, PlayerSettings settings);

// True once every step has been carried out (tests).
bool player_done();

}  // namespace pmsfx::response
