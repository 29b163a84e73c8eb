// Each choice in the "Packages to Install" dialog, and a destination on another drive picked
// in the directory chooser (where the USERDIR entry follows the chosen directory).
#include "e2e_support.h"

namespace pmsfx::e2e {
namespace {

struct Subset {
  const char* name;
  std::vector<int> items;  // list items selected (item j is package j + 1)
};
void PrintTo(const Subset& c, std::ostream* os) { *os << c.name; }

class PackageChoice : public ::testing::TestWithParam<Subset> {};

TEST_P(PackageChoice, OnlyTheChosenPackagesAndTheirRecords) {
  const Subset& s = GetParam();
  std::set<int> packages;
  for (int item : s.items) packages.insert(item + 1);
  Sandbox box;
  Wizard w;
  w.packages = s.items;
  w.none = s.items.empty();
  RunResult r = box.run(response_for(w));
  ASSERT_EQ(r.code, 0) << r.err;
  if (packages.empty()) {
    EXPECT_NE(r.err.find("No packages selected for installation!"), std::string::npos) << r.err;
  }

  for (const SampleFile& f : sample_files())
    EXPECT_EQ(box.exists("C:\\APPS\\SAMPLE\\" + f.installed), packages.count(f.package) == 1)
        << f.installed;

  EXPECT_EQ(box.sample_objects(), expected_objects("C:\\APPS\\SAMPLE", packages));
  const std::string config = box.read("C:\\CONFIG.SYS");
  if (packages.count(1)) {
    EXPECT_NE(config.find("SET SAMPLEDIR=C:\\APPS\\SAMPLE\r\n"), std::string::npos) << config;
  } else {
    // The file is read and written back whole even when no record applies.
    EXPECT_EQ(config, kConfigSys);
    EXPECT_EQ(box.read("C:\\CONFIG.NST"), kConfigSys);
  }

  // Records are logged for the chosen packages, whether or not the desktop took the object.
  auto sections = box.log_sections();
  ASSERT_EQ(sections.size(), 1u) << box.log();
  int shadows = 0, urls = 0;
  for (const std::string& line : sections[0]) {
    shadows += line.rfind("<WPSShadowAdd>", 0) == 0;
    urls += line.rfind("<WPSObjectAdd>", 0) == 0;
  }
  EXPECT_EQ(shadows, static_cast<int>(packages.count(2)));
  EXPECT_EQ(urls, static_cast<int>(packages.count(3)));
}

INSTANTIATE_TEST_SUITE_P(
    Subsets, PackageChoice,
    ::testing::Values(Subset{"ProgramOnly", {0}}, Subset{"DocumentationOnly", {1}},
                      Subset{"ExtrasOnly", {2}}, Subset{"ProgramAndExtras", {0, 2}},
                      Subset{"DocumentationAndExtras", {1, 2}}, Subset{"Nothing", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Destination, DriveDFromTheChooserTakesTheFilesAndTheUserdirEntry) {
  Sandbox box;
  Wizard w;
  w.drive = "D";
  w.destination = "";  // what the chooser wrote: D:\ and the default path without its drive
  RunResult r = box.run(response_for(w));
  ASSERT_EQ(r.code, 0) << r.err;
  for (const SampleFile& f : sample_files())
    EXPECT_EQ(box.read("D:\\APPS\\SAMPLE\\" + f.installed),
              read_file(sample_dir() / "files" / f.source))
        << f.installed;
  EXPECT_FALSE(box.exists("C:\\APPS"));

  auto sections = box.log_sections();
  ASSERT_EQ(sections.size(), 1u) << box.log();
  const auto& log = sections[0];
  EXPECT_EQ(log[3], "<InstallPath>,D:\\APPS\\SAMPLE");
  EXPECT_EQ(log[4], "<NewDir>,D:\\APPS");
  EXPECT_EQ(log[5], "<NewDir>,D:\\APPS\\SAMPLE");
  EXPECT_NE(std::find(log.begin(), log.end(), "<FileInst>,D:\\APPS\\SAMPLE\\SAMPLE.USR"),
            log.end());
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "<CFAddLine>,C:\\CONFIG.SYS,SET SAMPLEDIR=D:\\APPS\\SAMPLE"),
            log.end());
  EXPECT_EQ(box.sample_objects(), expected_objects("D:\\APPS\\SAMPLE", {1, 2, 3}));
}

// Opening a folder in the chooser's container (a double click) appends the default path's
// tail to it; ".." goes back up.
TEST(Destination, FoldersOpenedInTheContainer) {
  Sandbox box;
  fs::create_directories(box.root() / "D" / "TOOLS" / "OLD");
  RunResult r = box.run(
      "answer \"Do you wish to *\" yes\n"
      "press 101\ncheck 202\npress 101\n"
      "select 0 \"Drive D:*\"\nselect 301 \"TOOLS\"\nselect 301 \"OLD\"\nselect 301 \"..\"\npress "
      "101\n"
      "press 308\npress 313\npress 101\npress 101\nwait run\npress 101\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(box.exists("D:\\TOOLS\\APPS\\SAMPLE\\BIN\\SAMPLE.EXE"));
  EXPECT_TRUE(box.exists("D:\\TOOLS\\APPS\\SAMPLE\\SAMPLE.USR"));
}

TEST(Destination, ATypedPathWinsOverTheChooser) {
  Sandbox box;
  Wizard w;
  w.destination = "D:\\TOOLS\\SAMPLE 1";
  RunResult r = box.run(response_for(w));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(box.exists("D:\\TOOLS\\SAMPLE 1\\BIN\\SAMPLE.EXE"));
  EXPECT_TRUE(box.exists("D:\\TOOLS\\SAMPLE 1\\SAMPLE.USR"));
  EXPECT_FALSE(box.exists("C:\\APPS"));
}

}  // namespace
}  // namespace pmsfx::e2e

namespace pmsfx::e2e {
namespace {

// Back and Next through every page: the accepted licence stays accepted, a destination
// typed on the second visit wins, and Cancel in the package dialog keeps the earlier choice.
TEST(Navigation, BackAndNextKeepWhatWasChosen) {
  Sandbox box;
  RunResult r = box.run(
      "answer \"Do you wish to *\" yes\n"
      "press 101\ncheck 202\npress 101\n"     // welcome, licence
      "press 103\npress 101\n"                // back to the licence, on again
      "select 0 \"Drive C:*\"\npress 101\n"   // destination as the chooser has it
      "press 308\npress 313\npress 103\n"     // packages: all, then back
      "type 302 \"D:\\BACK\"\npress 101\n"    // another destination
      "select 306 1\npress 313\npress 101\n"  // documentation only
      "press 103\npress 314\npress 101\n"     // back, Cancel keeps the choice
      "press 101\nwait run\npress 101\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("accept its licence"), std::string::npos) << "the licence stayed accepted";
  EXPECT_TRUE(box.exists("D:\\BACK\\README.TXT"));
  EXPECT_FALSE(box.exists("D:\\BACK\\BIN"));
  EXPECT_FALSE(box.exists("C:\\APPS"));
}

}  // namespace
}  // namespace pmsfx::e2e
