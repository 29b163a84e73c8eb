// Desktop objects from the header's lists, checked in the Workplace Shell store and in the
// install log.
#include "install/desktop_objects.h"

#include "install_test_support.h"
#include "platform/wps/wps.h"

namespace pmsfx::test {
namespace {

// What a test expects of one stored object.
struct Expected {
  std::string object_id;
  std::string class_name;
  std::string title;
  std::string location;
  // Compared as one string, so the order of the settings and the semicolons between them are part
  // of the expectation.
  std::string setup;
};

// Copies the objects in the order of the store, so comparing the result also checks the order of
// creation.
std::vector<Expected> stored_objects() {
  std::vector<Expected> out;
  for (const WpsObject& o : wps_objects())
    out.push_back({o.object_id, o.class_name, o.title, o.location, o.setup});
  return out;
}

// Lets EXPECT_EQ compare whole vectors. A field added to Expected has to be added here too, or a
// difference in it would go unnoticed.
bool operator==(const Expected& a, const Expected& b) {
  return a.object_id == b.object_id && a.class_name == b.class_name && a.title == b.title &&
         a.location == b.location && a.setup == b.setup;
}

// GoogleTest finds this by argument type when a comparison fails. Without it the failure would
// show raw bytes instead of the fields.
void PrintTo(const Expected& e, std::ostream* os) {
  *os << "{" << e.object_id << " | " << e.class_name << " | " << e.title << " | " << e.location
      << " | " << e.setup << "}";
}

class DesktopObjects : public InstallSandbox {
 protected:
  // The two files are the targets of the sample's shadows. SAMPLE.EXE is not written, and the
  // program object is expected all the same.
  void SetUp() override {
    InstallSandbox::SetUp();
    write_file(drive_c() / "APP" / "README.TXT", "read me");
    write_file(drive_c() / "APP" / "LICENSE.TXT", "license");
    current_installation().package_selected[1] = 1;
  }

  // The sample product's lists.
  void sample_lists() {
    // Package, title, icon, location, object id and extra setup. The icon and the extra setup are
    // empty here.
    payload_header.folder_list = "1,Sample,,<WP_DESKTOP>,<SAMPLE_FOLDER>,";
    // Like a folder record, with the program's path between the title and the icon. The object id
    // is empty, so a second run cannot find this object again.
    payload_header.program_list = "1,Sample,%INSTALLPATH%\\SAMPLE.EXE,,<SAMPLE_FOLDER>,,";
    // Two records of five fields: package, title, target, location and object id. Shadows have no
    // field for extra setup.
    payload_header.shadow_list =
        "1,Read "
        "me,C:\\APP\\README.TXT,<SAMPLE_FOLDER>,<SAMPLE_README>,1,License,%INSTALLPATH%\\LICENSE."
        "TXT,"
        "<SAMPLE_FOLDER>,";
    // Package, title, class, location, object id and extra setup.
    payload_header.object_list =
        "1,Home page,WPUrl,<SAMPLE_FOLDER>,<SAMPLE_URL>,URL=http://www.example.org/;";
  }

  // Folders come first, because the other four objects are placed in the folder that the first
  // record creates. The separators differ by kind: a folder without an icon starts with the
  // semicolon, and a shadow ends with one.
  const std::vector<Expected> sample_objects_ = {
      {"<SAMPLE_FOLDER>", "WPFolder", "Sample", "<WP_DESKTOP>", ";OBJECTID=<SAMPLE_FOLDER>"},
      {"", "WPProgram", "Sample", "<SAMPLE_FOLDER>", "EXENAME=C:\\APP\\SAMPLE.EXE"},
      {"<SAMPLE_README>", "WPShadow", "Read me", "<SAMPLE_FOLDER>",
       "SHADOWID=C:\\APP\\README.TXT;OBJECTID=<SAMPLE_README>;"},
      {"", "WPShadow", "License", "<SAMPLE_FOLDER>", "SHADOWID=C:\\APP\\LICENSE.TXT;"},
      {"<SAMPLE_URL>", "WPUrl", "Home page", "<SAMPLE_FOLDER>",
       "OBJECTID=<SAMPLE_URL>;URL=http://www.example.org/;"},
  };
  // Log lines hold the fields after expansion, without the package number. Empty fields keep their
  // commas, so the columns stay in place.
  const std::string sample_log_ =
      "<WPSFolderAdd>,Sample,,<WP_DESKTOP>,<SAMPLE_FOLDER>,\r\n"
      "<WPSProgramAdd>,Sample,C:\\APP\\SAMPLE.EXE,,<SAMPLE_FOLDER>,,\r\n"
      "<WPSShadowAdd>,Read me,C:\\APP\\README.TXT,<SAMPLE_FOLDER>,<SAMPLE_README>\r\n"
      "<WPSShadowAdd>,License,C:\\APP\\LICENSE.TXT,<SAMPLE_FOLDER>,\r\n"
      "<WPSObjectAdd>,Home "
      "page,WPUrl,<SAMPLE_FOLDER>,<SAMPLE_URL>,URL=http://www.example.org/;\r\n";
};

TEST_F(DesktopObjects, SampleProduct) {
  sample_lists();
  open_log();
  create_desktop_objects();
  install_log_close();
  EXPECT_EQ(stored_objects(), sample_objects_);
  EXPECT_EQ(log_bytes(), sample_log_);
}

TEST_F(DesktopObjects, SecondRunReplacesObjectsWithIds) {
  sample_lists();
  open_log();
  create_desktop_objects();
  create_desktop_objects();
  install_log_close();
  // The objects with ids are replaced in place; the two without ids are added again.
  std::vector<Expected> expected = sample_objects_;
  // The program and the License shadow, which have no object id for the shell to recognise them
  // by. The store then holds 5 + 2 = 7 objects.
  expected.push_back(sample_objects_[1]);
  expected.push_back(sample_objects_[3]);
  EXPECT_EQ(stored_objects(), expected);
  // The second time, each object with an id took the place of the first one's.
  const std::string replacing_log =
      "<WPSFolderAdd>,Sample,,<WP_DESKTOP>,<SAMPLE_FOLDER>,\r\n"
      "<WPSReplaced>,<SAMPLE_FOLDER>\r\n"
      "<WPSProgramAdd>,Sample,C:\\APP\\SAMPLE.EXE,,<SAMPLE_FOLDER>,,\r\n"
      "<WPSShadowAdd>,Read me,C:\\APP\\README.TXT,<SAMPLE_FOLDER>,<SAMPLE_README>\r\n"
      "<WPSReplaced>,<SAMPLE_README>\r\n"
      "<WPSShadowAdd>,License,C:\\APP\\LICENSE.TXT,<SAMPLE_FOLDER>,\r\n"
      "<WPSObjectAdd>,Home "
      "page,WPUrl,<SAMPLE_FOLDER>,<SAMPLE_URL>,URL=http://www.example.org/;\r\n"
      "<WPSReplaced>,<SAMPLE_URL>\r\n";
  EXPECT_EQ(log_bytes(), sample_log_ + replacing_log);
}

// Paths are expanded before the list is split at its commas, so a comma in the install path moves
// each later field by one. The location ends up empty, <WP_DESKTOP> lands in the object id and
// <SAMPLE_PROGRAM> in the extra setup.
TEST_F(DesktopObjects, CommaInExpandedPathSplitsRecord) {
  set_path(current_installation().install_path, "C:\\APP,OLD");
  payload_header.program_list =
      "1,Sample,%INSTALLPATH%\\SAMPLE.EXE,,<WP_DESKTOP>,<SAMPLE_PROGRAM>,";
  open_log();
  create_desktop_objects();
  install_log_close();
  // Program C:\APP, icon OLD\SAMPLE.EXE, location empty: the shell refuses, the line stays.
  EXPECT_TRUE(stored_objects().empty());
  EXPECT_EQ(log_bytes(),
            "<WPSProgramAdd>,Sample,C:\\APP,OLD\\SAMPLE.EXE,,<WP_DESKTOP>,<SAMPLE_PROGRAM>\r\n");
}

TEST_F(DesktopObjects, RecordsOfOtherPackagesSkipped) {
  current_installation().package_selected[2] = 0;
  // Each skipped record has to be passed over with all of its six fields, or the record for
  // package 1 at the end would not be found. Package 2 is within the range but not selected.
  payload_header.folder_list =
      "2,Two,,<WP_DESKTOP>,<TWO>,,0,Zero,,<WP_DESKTOP>,<ZERO>,,20,Twenty,,<WP_DESKTOP>,<T>,,"
      "-1,Minus,,<WP_DESKTOP>,<M>,,1,One,,<WP_DESKTOP>,<ONE>,";
  open_log();
  create_desktop_objects();
  install_log_close();
  EXPECT_EQ(
      stored_objects(),
      (std::vector<Expected>{{"<ONE>", "WPFolder", "One", "<WP_DESKTOP>", ";OBJECTID=<ONE>"}}));
  EXPECT_EQ(log_bytes(), "<WPSFolderAdd>,One,,<WP_DESKTOP>,<ONE>,\r\n");
}

TEST_F(DesktopObjects, ShortRecordsTakeNothingFromTheRecordBefore) {
  // The second record ends after its location. Its object id and extra setup must be empty and not
  // the <FULL> and ALWAYSSORT=YES of the record before.
  payload_header.folder_list =
      "1,Full,C:\\APP\\F.ICO,<WP_DESKTOP>,<FULL>,ALWAYSSORT=YES,1,Short,,<WP_DESKTOP>";
  open_log();
  create_desktop_objects();
  install_log_close();
  EXPECT_EQ(stored_objects(),
            (std::vector<Expected>{{"<FULL>", "WPFolder", "Full", "<WP_DESKTOP>",
                                    "ICONFILE=C:\\APP\\F.ICO;OBJECTID=<FULL>;ALWAYSSORT=YES"},
                                   {"", "WPFolder", "Short", "<WP_DESKTOP>", ""}}));
  EXPECT_EQ(log_bytes(),
            "<WPSFolderAdd>,Full,C:\\APP\\F.ICO,<WP_DESKTOP>,<FULL>,ALWAYSSORT=YES\r\n"
            "<WPSFolderAdd>,Short,,<WP_DESKTOP>,,\r\n");
}

// The reasons for the refusals are a location that does not exist, an empty class and an unknown
// class. The log line tells what was asked for, so its presence does not prove that the object
// exists.
TEST_F(DesktopObjects, RefusedObjectsAreStillLogged) {
  payload_header.folder_list = "1,Lost,,<NO_SUCH_FOLDER>,<LOST>,";
  payload_header.object_list =
      "1,Nothing,,<WP_DESKTOP>,<NOTHING>,X=1;,1,Odd,WPNoSuchClass,<WP_DESKTOP>,<ODD>,";
  open_log();
  create_desktop_objects();
  install_log_close();
  EXPECT_TRUE(stored_objects().empty());
  EXPECT_EQ(log_bytes(),
            "<WPSFolderAdd>,Lost,,<NO_SUCH_FOLDER>,<LOST>,\r\n"
            "<WPSObjectAdd>,Nothing,,<WP_DESKTOP>,<NOTHING>,X=1;\r\n"
            "<WPSObjectAdd>,Odd,WPNoSuchClass,<WP_DESKTOP>,<ODD>,\r\n");
}

TEST_F(DesktopObjects, OtherObjectSetupStrings) {
  struct Case {
    const char* object_id;
    const char* extra;
    const char* setup;
  };
  // With both an id and extra setup a semicolon joins them. With just one of them nothing is
  // added, so "<B>" gives no trailing semicolon.
  for (Case c : {Case{"<A>", "URL=x;", "OBJECTID=<A>;URL=x;"}, Case{"<B>", "", "OBJECTID=<B>"},
                 Case{"", "URL=y;", "URL=y;"}}) {
    SCOPED_TRACE(c.setup);
    EXPECT_TRUE(create_object("Link", "WPUrl", "<WP_DESKTOP>", c.object_id, c.extra));
    EXPECT_EQ(wps_objects().back().setup, c.setup);
  }
  // An object without a class is refused before or by the shell, and the caller sees false.
  EXPECT_FALSE(create_object("Link", "", "<WP_DESKTOP>", "<C>", ""));
}

TEST_F(DesktopObjects, ProgramSetupString) {
  EXPECT_TRUE(create_program("Tool", "C:\\APP\\T.EXE", "C:\\APP\\T.ICO", "<WP_DESKTOP>", "<TOOL>",
                             "STARTUPDIR=C:\\APP"));
  // With all parts given the order is program, icon, object id, extra setup. A semicolon stands
  // between two parts and none at the end.
  EXPECT_EQ(wps_objects().back().setup,
            "EXENAME=C:\\APP\\T.EXE;ICONFILE=C:\\APP\\T.ICO;OBJECTID=<TOOL>;STARTUPDIR=C:\\APP");
}

// Setup strings that do not fit their buffers (199 characters, 399 for shadows) are refused.
TEST_F(DesktopObjects, OverlongSetupStringsRefused) {
  // For 199 this gives 199 - 13 - 1 - 2 = 183 letters after "X=", and 13 + 1 + 185 = 199
  // characters in all.
  auto extra_of = [](std::size_t setup_length) {
    // ";OBJECTID=<F>" is 13 characters, then ";" and the extra setup.
    return "X=" + std::string(setup_length - 13 - 1 - 2, 'a');
  };
  EXPECT_TRUE(create_folder("Fits", "", "<WP_DESKTOP>", "<F>", extra_of(199).c_str()));
  EXPECT_EQ(wps_objects().back().setup.size(), 199u);
  // The id <F2> is one character longer than <F>, so this string has 14 + 1 + 186 = 201
  // characters.
  EXPECT_FALSE(create_folder("Too long", "", "<WP_DESKTOP>", "<F2>", extra_of(200).c_str()));
  std::string target = "C:\\APP\\README.TXT";
  // "SHADOWID=" is 9 characters, the target 17, ";OBJECTID=" 10, the last semicolon 1 and the
  // angle brackets 2. That leaves 360 letters for a string of exactly 399.
  std::string long_id = "<" + std::string(399 - 9 - target.size() - 10 - 1 - 2, 'S') + ">";
  EXPECT_TRUE(create_shadow("Fits", target.c_str(), "<WP_DESKTOP>", long_id.c_str()));
  EXPECT_EQ(wps_objects().back().setup.size(), 399u);
  // One letter more, which makes 400.
  std::string longer_id = "<" + std::string(399 - 9 - target.size() - 10 - 1 - 1, 'S') + ">";
  EXPECT_FALSE(create_shadow("Too long", target.c_str(), "<WP_DESKTOP>", longer_id.c_str()));
  EXPECT_EQ(wps_objects().size(), 2u);

  // The same refusal through a list. The extra setup has no comma, so it stays one field, and the
  // log line holds it at full length although no object is made.
  payload_header.folder_list = "1,Too long,,<WP_DESKTOP>,<F2>," + extra_of(200);
  open_log();
  create_desktop_objects();
  install_log_close();
  EXPECT_EQ(wps_objects().size(), 2u);
  EXPECT_EQ(log_bytes(), "<WPSFolderAdd>,Too long,,<WP_DESKTOP>,<F2>," + extra_of(200) + "\r\n");
}

// An empty list holds no record at all, so neither the store nor the log is touched.
TEST_F(DesktopObjects, EmptyListsDoNothing) {
  open_log();
  create_desktop_objects();
  install_log_close();
  EXPECT_TRUE(stored_objects().empty());
  EXPECT_EQ(log_bytes(), "");
}

TEST_F(DesktopObjects, ListingShowsCreatedObjects) {
  sample_lists();
  create_desktop_objects();
  char* text = nullptr;
  std::size_t size = 0;
  // Collects in memory what wps_list_objects writes to a stream. The library allocates the buffer,
  // and the test has to free it.
  std::FILE* out = open_memstream(&text, &size);
  wps_list_objects(out);
  // The pointer and the size are only sure to be up to date after a flush or a close, so the
  // stream is closed before they are used.
  std::fclose(out);
  std::string listing(text, size);
  std::free(text);
  // One line per object, its fields separated by tabs: object id, class, title, location and
  // setup.
  EXPECT_NE(
      listing.find("<SAMPLE_FOLDER>\tWPFolder\tSample\t<WP_DESKTOP>\t;OBJECTID=<SAMPLE_FOLDER>\n"),
      std::string::npos);
  // Stops before the setup field, which is checked in full for the folder above.
  EXPECT_NE(listing.find("<SAMPLE_README>\tWPShadow\tRead me\t<SAMPLE_FOLDER>\t"),
            std::string::npos);
}

}  // namespace
}  // namespace pmsfx::test
