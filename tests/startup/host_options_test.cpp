/*
 * Feeds argument lists to parse_host_options and checks the options that come out or, for bad use,
 * the one-line cause. The parse helper completes each list to what main would receive, so the
 * tests name just the user's arguments. Tables of cases cover the maintenance options and the
 * errors, and the last test looks at the text of host_usage.
 */
#include "startup/host_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace pmsfx {
namespace {

// With display left out the parser gets null, the value getenv gives for an unset variable. args
// is taken by value, so the insertion below leaves the case tables unchanged.
bool parse(std::vector<const char*> args, HostOptions& options, std::string& error,
           const char* display = nullptr) {
  args.insert(args.begin(), "setup");
  return parse_host_options(static_cast<int>(args.size()), args.data(), display, options, error);
}

TEST(HostOptions, EveryOptionInBothForms) {
  HostOptions options;
  std::string error;
  // Options with a value appear here both as two arguments, such as --drives, and joined with an
  // equals sign, such as --boot-drive. --help is the one flag left out and must stay false.
  ASSERT_TRUE(
      parse({"--drives", "C=/a,D=/b", "--boot-drive=d", "--display", "x11", "--response=r.rsp",
             "--screenshots", "shots", "--list-objects", "--restart-device", "--version"},
            options, error))
      << error;
  EXPECT_EQ(options.drives, "C=/a,D=/b");
  // The letter is kept as typed, here in lower case.
  EXPECT_EQ(options.boot_drive, "d");
  EXPECT_EQ(options.display, DisplayMode::x11);
  EXPECT_EQ(options.response_file, "r.rsp");
  EXPECT_EQ(options.screenshots_dir, "shots");
  EXPECT_TRUE(options.list_objects);
  EXPECT_TRUE(options.restart_device);
  EXPECT_TRUE(options.version);
  EXPECT_FALSE(options.help);
}

TEST(HostOptions, MaintenanceOptionsTakeAnOptionalPath) {
  // A path may follow after a space or an equals sign, but an argument that begins another option
  // is not taken for one: --repair --response r leaves the path empty and r goes to the response
  // file. An empty string in the table means that nothing was given.
  struct Case {
    std::vector<const char*> args;
    Maintenance maintenance;
    const char* path;
    const char* response;
  } cases[] = {
      {{"--installed"}, Maintenance::installed, "", ""},
      {{"--verify"}, Maintenance::verify, "", ""},
      {{"--verify", "C:\\APPS\\SAMPLE"}, Maintenance::verify, "C:\\APPS\\SAMPLE", ""},
      {{"--verify=D:\\X", "--response", "r"}, Maintenance::verify, "D:\\X", "r"},
      // The next option is no path.
      {{"--repair", "--response", "r"}, Maintenance::repair, "", "r"},
      {{"--repair", "D:\\X"}, Maintenance::repair, "D:\\X", ""},
      {{"--uninstall"}, Maintenance::uninstall, "", ""},
      {{"--uninstall", "D:\\SAMPLE", "--response=r"}, Maintenance::uninstall, "D:\\SAMPLE", "r"},
      {{"--uninstall=C:\\APPS\\SAMPLE"}, Maintenance::uninstall, "C:\\APPS\\SAMPLE", ""},
      {{}, Maintenance::none, "", ""},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so that a value left by an earlier case cannot pass for a result of
    // this one.
    HostOptions options;
    std::string error;
    ASSERT_TRUE(parse(c.args, options, error)) << error;
    EXPECT_EQ(options.maintenance, c.maintenance);
    EXPECT_EQ(options.maintenance_path, c.path);
    EXPECT_EQ(options.response_file, c.response);
  }
}

TEST(HostOptions, DisplayDefaultsToX11OnlyWithADisplay) {
  HostOptions options;
  std::string error;
  ASSERT_TRUE(parse({}, options, error, ":0"));
  EXPECT_EQ(options.display, DisplayMode::x11);
  // An empty display string counts as no display. The same options object still holds x11 from the
  // call before, so the parser has to set the mode anew and not just leave it.
  ASSERT_TRUE(parse({}, options, error, ""));
  EXPECT_EQ(options.display, DisplayMode::headless);
  // An option on the command line outranks the display that is present.
  ASSERT_TRUE(parse({"--display=headless"}, options, error, ":0"));
  EXPECT_EQ(options.display, DisplayMode::headless);
}

TEST(HostOptions, BadUseGivesOneLineCause) {
  struct Case {
    std::vector<const char*> args;
    // Compared as a whole and without the program name, which the stub puts in front when it
    // prints the cause. An empty value after the equals sign counts as missing, so --drives and
    // --drives= give the same text. When two maintenance options meet, the cause names the second:
    // --verify --repair complains about --repair.
    const char* cause;
  } cases[] = {
      {{"--frobnicate"}, "unknown option --frobnicate (see --help)"},
      {{"install"}, "unknown option install (see --help)"},
      {{"--drives"}, "option --drives needs a value"},
      {{"--drives="}, "option --drives needs a value"},
      {{"--boot-drive", "CD"}, "--boot-drive needs a drive letter, not \"CD\""},
      {{"--display", "wayland"}, "--display must be headless or x11, not \"wayland\""},
      {{"--help=yes"}, "option --help takes no value"},
      {{"--version=1"}, "option --version takes no value"},
      {{"--installed=x"}, "option --installed takes no value"},
      {{"--verify", "--repair"},
       "option --repair cannot be combined with another of --installed, "
       "--verify, --repair and --uninstall"},
      {{"--uninstall", "--verify"},
       "option --verify cannot be combined with another of "
       "--installed, --verify, --repair and --uninstall"},
  };
  for (const Case& c : cases) {
    HostOptions options;
    std::string error;
    EXPECT_FALSE(parse(c.args, options, error));
    EXPECT_EQ(error, c.cause);
  }
}

TEST(HostOptions, UsageNamesEveryOptionAndTheUsageExitCode) {
  std::string usage = host_usage("setup");
  // Searches for fragments, so the wording and order of the usage text may change, but the
  // options, their optional PATH and exit code 64 must remain in it.
  for (const char* option :
       {"--drives", "--boot-drive", "--display", "--response", "--screenshots", "--list-objects",
        "--restart-device", "--installed", "--verify [PATH]", "--repair [PATH]",
        "--uninstall [PATH]", "--help", "--version", "64 bad option"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace pmsfx
