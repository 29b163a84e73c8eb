/*
 * Walks an installer's pages by starting it afresh for each page visited, with a list of steps
 * that leads there. cmd_preview unpacks the page scripts, reads their button bindings, sorts the
 * response file's steps by page and hands all this to a Walk. Its visit method has run_installer
 * carry out the steps, reads the pictures and screen dump left behind, and calls itself for the
 * pages found. The runs share one scratch folder, emptied when a run starts, so pictures are
 * copied out before the next. Pages are looked up by lower-case name; the script's spelling is
 * kept for display.
 */
#include "preview.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace pmsfx::build {
namespace fs = std::filesystem;

namespace {

constexpr int kProbeId = 65535;  // a button no page has: its step fails and shows the screen
// A text and not a number because it goes straight into the child's environment through setenv.
constexpr const char* kStepSeconds = "3";
// Limits one run, not the whole walk: ten pages may take up to 20 minutes before the last is given
// up.
constexpr auto kRunLimit = std::chrono::seconds(120);

// The cast to unsigned char matters: tolower is undefined for the negative values that a char
// above 127 may have.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A file that cannot be opened gives an empty string, with no error; a run that wrote no stderr
// file simply adds no text.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Single quotes pass through unchanged, so an attribute value made with this must stand in double
// quotes, as write_index writes them.
std::string html(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The pages of package 0 by their names in lower case.
using Pages = std::map<std::string, fs::path>;

// The key is the file name without its folder, so of two pages with one name in different folders
// a single one stays. A folder that cannot be opened gives an empty map.
Pages find_pages(const fs::path& folder) {
  Pages pages;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(folder, ec))
    if (e.is_regular_file() && lower(e.path().extension().string()) == ".cmd")
      pages[lower(e.path().filename().string())] = e.path();
  return pages;
}

// --- The response file's steps, each given to the page it acts on ---------------------------

struct StepPlan {
  std::vector<std::string> answers;                         // standing answers, for every run
  std::map<std::string, std::vector<std::string>> on_page;  // page (lower case) -> its steps
};

// Lower case is for comparing only; the line itself is stored as written. A blank line gives an
// empty word, which plan_steps skips.
std::string first_word(const std::string& line) {
  std::istringstream in(line);
  std::string w;
  in >> w;
  return lower(w);
}

// A # inside double quotes belongs to the text: `type 5 "a#b" # note` becomes `type 5 "a#b" `.
std::string without_comment(const std::string& line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == '#' && !quoted) return line.substr(0, i);
  }
  return line;
}

// Follows the response file from page to page without running anything, to learn which page a step
// belongs to. If page1.cmd binds button 2 to PAGE2.CMD, then `press 2` moves on to page2.cmd and
// the lines after it are filed there. Presses that change the page and `wait` lines are not
// stored, because visit adds its own for the path it takes.
StepPlan plan_steps(const std::string& response, const std::map<std::string, PageBindings>& all) {
  StepPlan plan;
  std::string page = "page1.cmd";
  std::istringstream lines(response);
  for (std::string line; std::getline(lines, line);) {
    line = without_comment(line);
    // Lines ending in CR LF keep the CR after getline; where a comment was cut off, the CR went
    // with it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string word = first_word(line);
    if (word.empty() || word == "close") continue;
    if (word == "answer") {
      plan.answers.push_back(line);
      continue;
    }
    if (word == "wait") {
      // The page named in inst_start follows the run.
      auto bindings = all.find(page);
      if (bindings != all.end() && !bindings->second.after_run.empty())
        page = lower(bindings->second.after_run);
      continue;
    }
    if (word == "press") {
      std::istringstream in(line);
      std::string w;
      int id = -1;
      in >> w >> id;
      auto bindings = all.find(page);
      // The stream is tested and not just the number: `press ok` fails to read but sets id to 0,
      // which could be a bound button. Such a line stays with the current page as an ordinary
      // step.
      if (in && bindings != all.end()) {
        auto to = bindings->second.buttons.find(id);
        if (to != bindings->second.buttons.end()) {
          page = lower(to->second);  // a page button: the steps after it belong to the next page
          continue;
        }
      }
    }
    plan.on_page[page].push_back(line);  // check, type, select and the page's dialog buttons
  }
  return plan;
}

// --- One run of the installer ---------------------------------------------------------------

struct RunOutcome {
  // Stays -1 when the process could not be started.
  int code = -1;
  std::string err;
  fs::path shots;
};

bool make_drives(const fs::path& c) {
  std::error_code ec;
  fs::create_directories(c / "OS2" / "INSTALL", ec);
  fs::create_directories(c / "TEMP", ec);
  // The same folder is given as TMP in the child's environment, so both sources agree.
  std::ofstream(c / "CONFIG.SYS", std::ios::binary) << "SET TMP=C:\\TEMP\r\n";
  return !ec;
}

// Runs the installer once with these steps and waits for its end. The scratch folder is wiped
// first, so files installed by an earlier run cannot influence this one, and the pictures in
// `shots` last only until the next call.
RunOutcome run_installer(const fs::path& setup, const fs::path& scratch,
                         const std::vector<std::string>& steps, bool with_run) {
  RunOutcome out;
  std::error_code ec;
  fs::remove_all(scratch, ec);
  const fs::path drive_c = scratch / "C";
  make_drives(drive_c);
  out.shots = scratch / "shots";
  fs::create_directories(out.shots, ec);
  const fs::path response = scratch / "steps.rsp", err = scratch / "stderr.txt";
  {
    // The inner block closes the stream, so the steps are on disk before the child starts.
    std::ofstream rsp(response, std::ios::binary);
    for (const std::string& s : steps) rsp << s << "\n";
  }
  std::vector<std::string> args = {
      setup.string(),    "--display", "headless",   "--drives",        "C=" + drive_c.string(),
      "--boot-drive",    "C",         "--response", response.string(), "--screenshots",
      out.shots.string()};
  if (!with_run) args.push_back("--no-run");  // the page after inst_start follows at once
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    int errfd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, 0);
    dup2(null, 1);
    dup2(errfd, 2);
    // From here the child's environment is fixed: the caller's own drive settings are dropped and
    // the command line above decides.
    setenv("TMP", "C:\\TEMP", 1);
    unsetenv("TEMP");
    unsetenv("PMSFX_DRIVES");
    unsetenv("PMSFX_BOOT_DRIVE");
    setenv("PMSFX_RESPONSE_TIMEOUT", kStepSeconds, 1);
    // After this a relative path would point elsewhere, so the paths in args have to be absolute;
    // cmd_preview makes them so.
    if (chdir(scratch.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged until execv; the list
    // has to end with a null pointer.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit leaves the stdio buffers copied from the parent
    // unwritten, which exit would print a second time.
    _exit(127);
  }
  if (pid < 0) return out;
  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  int status = 0;
  for (;;) {
    // Polling without blocking lets the loop check the deadline between looks.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // The killed child still has to be waited for, or it stays as a zombie and status is not
      // filled in.
      waitpid(pid, &status, 0);
      out.err = "the installer did not end within " + std::to_string(kRunLimit.count()) + " s\n";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A normal end gives the exit code itself; a signal gives 128 plus its number, so the SIGKILL
  // above (9) shows as 137.
  out.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  out.err += read_file(err);
  return out;
}

// --- The walk -------------------------------------------------------------------------------

struct Edge {
  // -1 marks the step that follows inst_start, which has no button.
  int id = 0;
  std::string text;    // the button's text on screen
  std::string target;  // page name, "exit", or empty for a button bound to nothing
  std::string note;    // why it is not followed, empty when it is
};

struct Node {
  std::string page;
  std::vector<int> path;  // the buttons pressed from the start; -1 for "after the run"
  bool failed = false;
  // May also be set on a page that did not fail: the output of a completed installation run is
  // kept here.
  std::string diagnostic;
  std::vector<std::string> pictures;
  std::vector<Edge> edges;
  std::vector<std::string> warnings;
};

// {3, -1, 12} becomes "3-run-12".
std::string path_text(const std::vector<int>& path) {
  std::string s;
  for (int id : path)
    s += (s.empty() ? "" : "-") + (id < 0 ? std::string("run") : std::to_string(id));
  return s;
}

// page2.cmd reached by button 3 gives "page2_3"; the first page, with an empty path, is just
// "page1".
std::string base_name(const std::string& page, const std::vector<int>& path) {
  std::string stem = fs::path(page).stem().string();
  return path.empty() ? stem : stem + "_" + path_text(path);
}

// The pictures of the page that the `pages_before`-th page run after the first shows, of the
// dialogs and boxes it opened while it ran and of a viewer it started, copied into `out`
// under `name`. Every page run
// is pictured once ("page" occasions, the first page included), so the page's own picture is
// the page occasion after `pages_before` others.
std::vector<std::string> keep_pictures(const fs::path& shots, const fs::path& out,
                                       const std::string& name, std::size_t pages_before) {
  std::vector<std::pair<int, fs::path>> files;  // occasion, file
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(shots, ec)) {
    std::string f = e.path().filename().string();
    // The number at the start of the file name is its occasion. A name without one gets 0 and
    // drops out at the test against `before` below.
    if (e.path().extension() == ".png") files.emplace_back(std::atoi(f.c_str()), e.path());
  }
  std::sort(files.begin(), files.end());
  // One occasion may have several page pictures but counts as one page. Comparing with the last
  // entry is enough because the files are sorted by occasion.
  std::vector<int> page_occasions;
  for (auto& [occasion, file] : files)
    if (file.filename().string().find("-page-") != std::string::npos &&
        (page_occasions.empty() || page_occasions.back() != occasion))
      page_occasions.push_back(occasion);
  // Fewer page occasions than the path needs means that the run never got as far as this page.
  if (page_occasions.size() <= pages_before) return {};
  const int mine = page_occasions[pages_before];
  // With page occasions 1, 4 and 6 and one page before, `mine` is 4 and `before` is 1: occasions 2
  // to 4 belong to this page, and viewer pictures count from 4 on, with no upper end.
  const int before = pages_before > 0 ? page_occasions[pages_before - 1] : 0;
  std::vector<std::string> kept;
  for (auto& [occasion, file] : files) {
    std::string f = file.filename().string();
    bool page = f.find("-page-") != std::string::npos;
    // A viewer opens on a thread of its own, after the page that asked for it is pictured.
    bool viewer = f.find("-viewer-") != std::string::npos;
    if (occasion <= before || (occasion > mine && !viewer) || (viewer && occasion < mine)) continue;
    if (page && f.find("-page-1.png") == std::string::npos) continue;  // the topmost window
    // Cuts five characters in front and ".png" behind, so "0004-dialog-1.png" gives "-dialog-1".
    // This holds only for names with a four-digit number and a dash in front.
    std::string kind = page ? "" : "-" + f.substr(5, f.size() - 9);    // "-dialog-1", "-box-2"
    std::string target = name + kind + ".png";
    fs::copy_file(file, out / target, fs::copy_options::overwrite_existing, ec);
    if (!ec) kept.push_back(target);
  }
  return kept;
}

// What the installer said of a page script that stopped with an error (the interpreter's
// "Error N running ..." lines and what follows them), before the screen dump.
std::string page_errors(const std::string& err) {
  std::string out;
  bool in_error = false;
  // Without the marker, find gives npos and the whole text is searched.
  std::istringstream in(err.substr(0, err.find("pmsfx-stub: response file")));
  for (std::string line; std::getline(in, line);) {
    // Once an error line is met the flag stays set, so the lines after it are taken along whatever
    // they say.
    if (line.rfind("Error ", 0) == 0 && line.find(" running ") != std::string::npos)
      in_error = true;
    if (in_error) out += line + "\n";
  }
  return out;
}

// Explores the page graph depth-first. Call visit once with the first page and an empty path, then
// read nodes(), which holds the pages in the order of their first visit.
class Walk {
 public:
  Walk(fs::path setup, fs::path out, fs::path scratch, Pages pages,
       std::map<std::string, PageBindings> bindings, StepPlan plan, bool with_run)
      : setup_(std::move(setup)),
        out_(std::move(out)),
        scratch_(std::move(scratch)),
        pages_(std::move(pages)),
        bindings_(std::move(bindings)),
        plan_(std::move(plan)),
        with_run_(with_run) {}

  // `along` names the page on which each entry of `path` is pressed, so both must have the same
  // length. For path {3, -1} along {page1.cmd, page2.cmd} the steps are: the answers, page1's
  // steps, press 3, page2's steps, the wait if runs are on, this page's own steps and the probe.
  void visit(const std::string& page, const std::vector<int>& path,
             const std::vector<std::string>& along) {
    // Marked before the run and before any recursion, so pages that lead back to each other end
    // here. A page reachable in several ways appears under the first path that found it.
    if (!seen_.insert(lower(page)).second) return;
    nodes_.push_back(Node{page, path});
    // An index and not a reference, because the calls below add to nodes_ and may move its
    // elements.
    const std::size_t me = nodes_.size() - 1;
    std::vector<std::string> steps = plan_.answers;
    for (std::size_t i = 0; i < path.size(); ++i) {
      add_page_steps(steps, along[i]);
      if (path[i] >= 0)
        steps.push_back("press " + std::to_string(path[i]));
      else if (with_run_)
        steps.push_back("wait run");  // without a run the next page comes by itself
    }
    add_page_steps(steps, page);
    // The probe has to come last: the page's own steps must be done before the picture and the
    // dump are taken.
    steps.push_back("press " + std::to_string(kProbeId));
    RunOutcome run = run_installer(setup_, scratch_, steps, with_run_);
    // Valid only until the first recursive visit; the edge code further down goes through
    // nodes_[me] for that reason.
    Node& node = nodes_[me];
    // Each path entry, a button or the run, stands for one page shown earlier, so its length is
    // the number of pages to pass over.
    node.pictures = keep_pictures(run.shots, out_, base_name(page, path), path.size());
    std::vector<ScreenWindow> screen;
    const std::string probe = "with id " + std::to_string(kProbeId);
    std::size_t shown = run.err.find("On screen:");
    auto b = bindings_.find(lower(page));
    const bool starts_run = b != bindings_.end() && !b->second.after_run.empty();
    const std::string script_errors = page_errors(run.err);
    // The order of these cases matters: a missing page or a script error counts as a failure even
    // if the installer then reached the probe.
    if (!pages_.count(lower(page))) {
      node.failed = true;
      node.diagnostic = "no page " + page + " in package 0\n" + script_errors;
    } else if (!script_errors.empty()) {
      node.failed = true;
      node.diagnostic = script_errors;
    } else if (run.code == 4 && run.err.find(probe) != std::string::npos &&
               shown != std::string::npos) {
      // Exit code 4 with the probe's id in the message means that all steps before it went
      // through. Code 4 about another button is a real failure and ends in the last branch.
      screen = parse_screen(run.err.substr(shown));
      // After inst_start the screen is the next page's, which warns for itself.
      if (!starts_run)
        for (const std::string& w : layout_warnings(screen))
          node.warnings.push_back(page + ": " + w);
    } else if (starts_run && run.code == 0 && !node.pictures.empty()) {
      // The page started the installation run, which went on to its end on the scratch drives.
      node.diagnostic = run.err;
    } else {
      node.failed = true;
      node.diagnostic = "exit code " + std::to_string(run.code) + "\n" + run.err;
    }
    // A page that starts the run is gone by the time the screen is read: its buttons are
    // the next page's, and its own are pressed during the run only.
    if (starts_run) screen.clear();
    // emplace keeps the first window in the dump when several buttons share an id.
    std::map<int, std::string> on_screen;  // push buttons shown: id -> text
    for (const ScreenWindow& w : screen)
      if (w.class_name == "#3" && w.visible && (w.style & 0xF) == 0)
        on_screen.emplace(w.id, w.text);
    std::vector<std::string> next_along = along;
    next_along.push_back(page);
    std::map<int, std::string> bound =
        b != bindings_.end() ? b->second.buttons : std::map<int, std::string>{};
    for (auto& [id, text] : on_screen)
      if (!bound.count(id))
        nodes_[me].edges.push_back(Edge{id, text, "", "leads nowhere (no inst_setbutton)"});
    for (auto& [id, target] : bound) {
      // The count test is needed: on_screen[id] alone would add an empty entry, and a missing
      // button would then look present to the checks below.
      Edge e{id, on_screen.count(id) ? on_screen[id] : "", target, ""};
      // Failure is tested first because a failed page may have no screen to compare with, and its
      // buttons would all be reported as missing. An edge is followed only if no note is set.
      if (node_failed(me))
        e.note = "not followed: the page failed";
      else if (starts_run)
        e.note = "not followed: a button of the running installation";
      else if (!on_screen.count(id))
        e.note = "leads nowhere: no such button on screen";
      else if (lower(target) == "exit")
        e.note = "ends the program";
      // Stored before the recursion, so a page's edges stay in id order and carry their notes
      // whatever the visit finds.
      nodes_[me].edges.push_back(e);
      if (e.note.empty()) {
        std::vector<int> next = path;
        next.push_back(id);
        visit(target, next, next_along);
      }
    }
    if (b != bindings_.end() && !b->second.after_run.empty()) {
      Edge e{-1, with_run_ ? "(after the installation run)" : "(after inst_start, run skipped)",
             b->second.after_run, ""};
      if (node_failed(me)) e.note = "not followed: the page failed";
      nodes_[me].edges.push_back(e);
      if (!node_failed(me)) {
        std::vector<int> next = path;
        // In the next visit -1 becomes `wait run`, or no step at all when the run is skipped.
        next.push_back(-1);
        visit(b->second.after_run, next, next_along);
      }
    }
  }

  const std::vector<Node>& nodes() const { return nodes_; }

 private:
  bool node_failed(std::size_t i) const { return nodes_[i].failed; }
  // The name is put in lower case because plan_steps files its steps that way. A page without
  // steps adds nothing.
  void add_page_steps(std::vector<std::string>& steps, const std::string& page) {
    auto s = plan_.on_page.find(lower(page));
    if (s != plan_.on_page.end()) steps.insert(steps.end(), s->second.begin(), s->second.end());
  }

  fs::path setup_, out_, scratch_;
  Pages pages_;
  std::map<std::string, PageBindings> bindings_;
  StepPlan plan_;
  bool with_run_;
  // Lower-case names of the pages already begun.
  std::set<std::string> seen_;
  std::vector<Node> nodes_;
};

void write_index(const fs::path& out, const std::string& setup, const std::vector<Node>& nodes) {
  std::ofstream f(out / "index.html", std::ios::binary);
  f << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Preview of " << html(setup)
    << "</title>\n<style>body{font-family:sans-serif;background:#eee}"
       "section{background:#fff;margin:1em 0;padding:.5em 1em}img{border:1px solid #888;"
       "margin:4px;vertical-align:top}.failed{border-left:6px solid #c00}.warn{color:#a60}"
       ".note{color:#666}</style></head><body>\n<h1>Preview of "
    << html(setup) << "</h1>\n";
  // Gathered in a pass of its own because the totals and the list of warnings stand above the page
  // sections.
  std::vector<std::string> warnings;
  int failed = 0;
  for (const Node& n : nodes) {
    warnings.insert(warnings.end(), n.warnings.begin(), n.warnings.end());
    failed += n.failed;
  }
  f << "<p>" << nodes.size() << " pages, " << failed << " failed, " << warnings.size()
    << " layout warnings.</p>\n";
  if (!warnings.empty()) {
    f << "<h2>Warnings</h2><ul>\n";
    for (const std::string& w : warnings) f << "<li class=\"warn\">" << html(w) << "</li>\n";
    f << "</ul>\n";
  }
  for (const Node& n : nodes) {
    std::string anchor = base_name(n.page, n.path);
    // The id is the lower-case page name, as in the links from edges below, so a script may spell
    // a target in any case.
    f << "<section id=\"" << html(lower(n.page)) << "\"" << (n.failed ? " class=\"failed\"" : "")
      << "><h2>" << html(n.page) << (n.failed ? " (failed)" : "") << "</h2>\n<p class=\"note\">"
      << (n.path.empty() ? std::string("the first page")
                         : "reached by pressing " + path_text(n.path))
      << "</p>\n";
    // Plain file names work as links because index.html lies in the same folder as the pictures.
    for (const std::string& p : n.pictures)
      f << "<a href=\"" << html(p) << "\"><img src=\"" << html(p) << "\" width=\"270\" alt=\""
        << html(p) << "\"></a>\n";
    if (!n.diagnostic.empty()) f << "<pre>" << html(n.diagnostic) << "</pre>\n";
    for (const std::string& w : n.warnings) f << "<p class=\"warn\">" << html(w) << "</p>\n";
    f << "<ul>\n";
    for (const Edge& e : n.edges) {
      f << "<li>" << (e.id < 0 ? std::string("run") : "button " + std::to_string(e.id))
        << (e.text.empty() ? "" : " \"" + html(e.text) + "\"");
      if (!e.target.empty() && lower(e.target) != "exit")
        f << " &rarr; <a href=\"#" << html(lower(e.target)) << "\">" << html(e.target) << "</a>";
      if (!e.note.empty()) f << " <span class=\"note\">(" << html(e.note) << ")</span>";
      f << "</li>\n";
    }
    f << "</ul></section>\n";
  }
  f << "</body></html>\n";
}

}  // namespace

// Takes bindings from the text by pattern: `call inst_setbutton 3, "PAGE2.CMD"` gives buttons[3] =
// "PAGE2.CMD", with or without a parenthesis. The id must be written in digits and the name in
// quotes. If an id is bound twice the later call wins, while for inst_start the first counts.
PageBindings read_bindings(const std::string& script) {
  PageBindings b;
  static const std::regex button(R"re(inst_setbutton\s*\(?\s*(\d+)\s*,\s*["']([^"']+)["'])re",
                                 std::regex::icase);
  static const std::regex start(R"re(inst_start\s*\(?\s*["']([^"']+)["'])re", std::regex::icase);
  for (auto it = std::sregex_iterator(script.begin(), script.end(), button);
       it != std::sregex_iterator(); ++it)
    b.buttons[std::stoi((*it)[1].str())] = (*it)[2].str();
  std::smatch m;
  if (std::regex_search(script, m, start)) b.after_run = m[1].str();
  return b;
}

// Lines that do not fit the pattern, such as the heading, are passed over. `  #3 id=100 "Next"
// style=0x0 visible (10,20)-(90,44)` gives a visible, enabled window at depth 1 with left 10,
// bottom 20, right 90 and top 44.
std::vector<ScreenWindow> parse_screen(const std::string& dump) {
  std::vector<ScreenWindow> out;
  // The `re` delimiter is needed because the pattern itself contains a parenthesis followed by a
  // quote, which would end a plain raw string.
  static const std::regex line(
      R"re(^( *)(\S+) id=(\d+) "(.*)" style=0x([0-9A-Fa-f]+)( visible)?( disabled)? \((-?\d+),(-?\d+)\)-\((-?\d+),(-?\d+)\))re");
  std::istringstream in(dump);
  for (std::string l; std::getline(in, l);) {
    std::smatch m;
    if (!std::regex_search(l, m, line)) continue;
    ScreenWindow w;
    // Two spaces of indentation make one level.
    w.depth = static_cast<int>(m[1].length() / 2);
    w.class_name = m[2].str();
    w.id = std::stoi(m[3].str());
    w.text = m[4].str();
    w.style = std::stoul(m[5].str(), nullptr, 16);
    w.visible = m[6].matched;
    w.enabled = !m[7].matched;
    w.left = std::stol(m[8].str());
    w.bottom = std::stol(m[9].str());
    w.right = std::stol(m[10].str());
    w.top = std::stol(m[11].str());
    out.push_back(w);
  }
  return out;
}

std::vector<std::string> layout_warnings(const std::vector<ScreenWindow>& screen) {
  std::vector<std::string> warnings;
  // The newest visible top-level window is the first at depth 0.
  auto top = std::find_if(screen.begin(), screen.end(),
                          [](const ScreenWindow& w) { return w.depth == 0 && w.visible; });
  if (top == screen.end()) return warnings;
  std::vector<bool> shown_at_depth;  // whether every ancestor so far is visible
  // Children follow their parent in the list, so the next window at depth 0 ends this one's
  // contents.
  for (auto w = top + 1; w != screen.end() && w->depth > 0; ++w) {
    // Shrinking forgets deeper levels of the branch just left; growing fills in false, so a
    // control whose parent level is absent counts as hidden.
    shown_at_depth.resize(static_cast<std::size_t>(w->depth) + 1);
    shown_at_depth[static_cast<std::size_t>(w->depth)] =
        w->visible && (w->depth == 1 || shown_at_depth[static_cast<std::size_t>(w->depth) - 1]);
    // Controls a user reads or works; a combination box reaches below its slot on purpose.
    static const std::set<std::string> controls = {"#3",  "#5",  "#6",  "#7",
                                                   "#10", "#32", "#37", "#38"};
    if (!shown_at_depth[static_cast<std::size_t>(w->depth)] || !controls.count(w->class_name))
      continue;
    // A rectangle without area shows nothing that could be cut off.
    if (w->right <= w->left || w->top <= w->bottom) continue;
    // Compares screen positions directly, y growing upwards. Touching the edge is allowed: with a
    // window top of 400, a control top of 400 passes and 412 gives a warning.
    bool outside = w->top > top->top || w->bottom < top->bottom || w->left < top->left ||
                   w->right > top->right;
    if (!outside) continue;
    std::string what = "control " + w->class_name + " id=" + std::to_string(w->id) +
                       (w->text.empty() ? "" : " \"" + w->text + "\"");
    warnings.push_back(what + " lies outside its window (" + std::to_string(w->left) + "," +
                       std::to_string(w->bottom) + ")-(" + std::to_string(w->right) + "," +
                       std::to_string(w->top) + " against " + std::to_string(top->top) +
                       " at the top): part of it cannot be seen. A picture packed with vgrow "
                       "FALSE beside a column pushes the column up; pack it with vgrow TRUE.");
  }
  return warnings;
}

int cmd_preview(const Args& args) {
  std::string setup, out, response;
  bool with_run = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The size test guarantees that a value follows before ++i steps onto it.
    if ((a == "-o" || a == "--response") && i + 1 < args.size()) {
      (a == "-o" ? out : response) = args[++i];
    } else if (a == "--with-run") {
      with_run = true;
    } else if (!a.empty() && a[0] == '-') {
      return usage_error("unknown option \"" + a + "\" for preview");
    } else if (setup.empty()) {
      setup = a;
    } else {
      return usage_error("preview takes one SETUP");
    }
  }
  if (setup.empty()) return usage_error("preview needs a SETUP");
  if (out.empty()) return usage_error("preview needs -o DIR");
  std::error_code ec;
  const fs::path setup_path = fs::absolute(setup, ec);
  if (!fs::is_regular_file(setup_path)) return fail("cannot open " + setup);
  std::string response_text;
  if (!response.empty()) {
    if (!fs::is_regular_file(response)) return fail("cannot open " + response);
    response_text = read_file(response);
  }
  const fs::path out_dir = fs::absolute(out, ec);
  fs::create_directories(out_dir, ec);
  if (ec) return fail("cannot create " + out + ": " + ec.message());
  const fs::path scratch = out_dir / ".preview-scratch";
  // Clears what an interrupted earlier preview may have left.
  fs::remove_all(scratch, ec);
  const fs::path pages_dir = scratch / "pages";
  // Package 0 holds the pages: this program's own extract reads it.
  std::string extract = "'" + fs::read_symlink("/proc/self/exe", ec).string() + "' extract '" +
                        setup_path.string() + "' -p 0 -q -d '" + pages_dir.string() + "'";
  if (std::system(extract.c_str()) != 0) {
    fs::remove_all(scratch, ec);
    return fail("cannot read the pages of " + setup);
  }
  Pages pages = find_pages(pages_dir);
  std::map<std::string, PageBindings> bindings;
  // Must be complete before plan_steps, which follows the bindings to place the steps.
  for (auto& [name, path] : pages) bindings[name] = read_bindings(read_file(path));
  StepPlan plan = plan_steps(response_text, bindings);
  // The runs get a subfolder of their own, since run_installer deletes its scratch folder at each
  // start.
  Walk walk(setup_path, out_dir, scratch / "run", pages, bindings, plan, with_run);
  walk.visit("page1.cmd", {}, {});
  write_index(out_dir, setup, walk.nodes());
  // The pictures were already copied to the output folder during the walk.
  fs::remove_all(scratch, ec);
  int failed = 0, warnings = 0;
  for (const Node& n : walk.nodes()) {
    failed += n.failed;
    warnings += static_cast<int>(n.warnings.size());
    for (const std::string& w : n.warnings)
      std::fprintf(stderr, "pmsfx-build: warning: %s\n", w.c_str());
  }
  std::printf("%zu pages pictured in %s (%d failed, %d warnings): %s\n", walk.nodes().size(),
              out.c_str(), failed, warnings, (out_dir / "index.html").c_str());
  // Failed pages and warnings show in the report and not in the exit status.
  return 0;
}

}  // namespace pmsfx::build
