// The Workplace Shell stand-in: objects, ids, locations, the store file and its listing.
#include "platform/wps/wps.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pmsfx {
namespace {

// Gives each test its own C: drive below a new temporary folder. Objects live in a file on that
// drive, so tests do not see each other's.
class WpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the name it chose over the six X characters, so this has to be a writable
    // array and not a pointer to a literal.
    char tmpl[] = "/tmp/pmsfx-wps-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    base = tmpl;
    std::filesystem::create_directories(base / "C/APP");
    // An existing file for shadows to point at; NONE.TXT beside it is left out on purpose by the
    // test of refused shadows.
    std::ofstream(base / "C/APP/README.TXT") << "read me";
    map();
  }
  void TearDown() override {
    // The fault hook goes first, so that a test which ended early on a failed ASSERT does not pass
    // its faults on to the next one.
    cp_set_fault_hook(nullptr);
    cp_reset();
    std::filesystem::remove_all(base);
  }
  // Resets before mapping the same folder again. Tests also call it halfway through to act as a
  // new run, where objects must come from the store file.
  void map() {
    cp_reset();
    std::string error;
    ASSERT_TRUE(cp_set_drive_map("C=" + (base / "C").string(), error)) << error;
  }
  static std::string listing() {
    char* text = nullptr;
    size_t size = 0;
    // The stream fills a buffer that it allocates itself; text and size can be relied on only
    // after fclose, and the buffer is the caller's to free. Hence the order here: close, copy into
    // the string, free.
    std::FILE* out = open_memstream(&text, &size);
    wps_list_objects(out);
    std::fclose(out);
    std::string s(text, size);
    std::free(text);
    return s;
  }
  // The setup string starts with a semicolon, that is, with an empty item, so each use also checks
  // that such an item is tolerated.
  static HOBJECT folder(const char* title, const char* id, const char* location = "<WP_DESKTOP>") {
    return WinCreateObject("WPFolder", title, (std::string(";OBJECTID=") + id).c_str(), location,
                           CO_REPLACEIFEXISTS);
  }
  std::filesystem::path base;
};

TEST_F(WpsTest, ObjectsAreListedOneALineInCreationOrder) {
  ASSERT_NE(folder("Sample", "<SAMPLE_FOLDER>"), 0u);
  ASSERT_NE(WinCreateObject("WPProgram", "Sample", "EXENAME=C:\\APP\\SAMPLE.EXE", "<SAMPLE_FOLDER>",
                            CO_REPLACEIFEXISTS),
            0u);
  ASSERT_NE(WinCreateObject("WPShadow", "Read me",
                            "SHADOWID=C:\\APP\\README.TXT;OBJECTID=<SAMPLE_README>;",
                            "<SAMPLE_FOLDER>", CO_REPLACEIFEXISTS),
            0u);
  ASSERT_NE(WinCreateObject("WPUrl", "Home\tpage", "OBJECTID=<SAMPLE_URL>;URL=http://example.org/;",
                            "<WP_DESKTOP>", CO_REPLACEIFEXISTS),
            0u);
  // The fields are id, class, title, location and setup, separated by tabs. An object without an
  // id starts with a tab. A tab inside a title is written as \t and a backslash is doubled, so a
  // real tab in a line is always a separator.
  EXPECT_EQ(listing(),
            "<SAMPLE_FOLDER>\tWPFolder\tSample\t<WP_DESKTOP>\t;OBJECTID=<SAMPLE_FOLDER>\n"
            "\tWPProgram\tSample\t<SAMPLE_FOLDER>\tEXENAME=C:\\\\APP\\\\SAMPLE.EXE\n"
            "<SAMPLE_README>\tWPShadow\tRead "
            "me\t<SAMPLE_FOLDER>\tSHADOWID=C:\\\\APP\\\\README.TXT;OBJECTID=<SAMPLE_README>;\n"
            "<SAMPLE_URL>\tWPUrl\tHome\\tpage\t<WP_DESKTOP>\tOBJECTID=<SAMPLE_URL>;URL=http://"
            "example.org/;\n");
  // SetUp made only C/APP, so the folders OS2 and PMSFX must have been created along with the
  // first object.
  EXPECT_TRUE(std::filesystem::exists(base / "C/OS2/PMSFX/OBJECTS.WPS"));
}

TEST_F(WpsTest, SameObjectIdReplacesInsteadOfAddingACopy) {
  HOBJECT first = folder("Sample", "<SAMPLE_FOLDER>");
  ASSERT_NE(first, 0u);
  ASSERT_NE(WinCreateObject("WPProgram", "Run", "EXENAME=X.EXE;OBJECTID=<SAMPLE_RUN>",
                            "<SAMPLE_FOLDER>", CO_REPLACEIFEXISTS),
            0u);
  // The id differs from the first one only in case and must still count as the same object.
  HOBJECT second =
      WinCreateObject("WPFolder", "Sample 2", "ICONFILE=F.ICO;OBJECTID=<sample_folder>",
                      "<WP_PROGRAMSFOLDER>", CO_REPLACEIFEXISTS);
  ASSERT_NE(second, 0u);
  // Replacing makes a new object, so an old handle is not carried over; the lookup by id at the
  // end gives the new one.
  EXPECT_NE(second, first);
  std::vector<WpsObject> objects = wps_objects();
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].title, "Sample 2");  // in the old one's place
  EXPECT_EQ(objects[0].location, "<WP_PROGRAMSFOLDER>");
  EXPECT_EQ(objects[0].handle, second);
  // A location is kept as the folder's id and not as its handle, which is why the contents survive
  // the change of folder.
  EXPECT_EQ(objects[1].location, "<SAMPLE_FOLDER>");  // what was inside stays there
  EXPECT_EQ(WinQueryObject("<SAMPLE_FOLDER>"), second);
}

TEST_F(WpsTest, FailAndUpdateWhenTheIdExists) {
  HOBJECT h = WinCreateObject("WPProgram", "Tool", "EXENAME=A.EXE;OBJECTID=<TOOL>", "<WP_DESKTOP>",
                              CO_FAILIFEXISTS);
  ASSERT_NE(h, 0u);
  // The id is taken, so the call returns 0 and A.EXE remains, as the setup string checked below
  // confirms.
  EXPECT_EQ(WinCreateObject("WPProgram", "Tool", "EXENAME=B.EXE;OBJECTID=<TOOL>", "<WP_DESKTOP>",
                            CO_FAILIFEXISTS),
            0u);
  // An update cannot turn a program into a folder: the same id with another class is refused.
  EXPECT_EQ(
      WinCreateObject("WPFolder", "Tool", "OBJECTID=<TOOL>", "<WP_DESKTOP>", CO_UPDATEIFEXISTS),
      0u);
  // Updating keeps the handle, in contrast to replacing.
  EXPECT_EQ(WinCreateObject("WPProgram", "Tool 2", "PARAMETERS=-x;OBJECTID=<TOOL>", "<WP_DESKTOP>",
                            CO_UPDATEIFEXISTS),
            h);
  std::vector<WpsObject> objects = wps_objects();
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].title, "Tool 2");
  // The new setup is joined to the old one with a semicolon, so EXENAME survives, PARAMETERS is
  // added, and OBJECTID stands there twice.
  EXPECT_EQ(objects[0].setup, "EXENAME=A.EXE;OBJECTID=<TOOL>;PARAMETERS=-x;OBJECTID=<TOOL>");
  // The desktop's id belongs to a standard folder, which a program may not replace, even with the
  // replace flag.
  EXPECT_EQ(WinCreateObject("WPFolder", "Desk", "OBJECTID=<WP_DESKTOP>", "<WP_OS2SYS>",
                            CO_REPLACEIFEXISTS),
            0u);
}

TEST_F(WpsTest, RefusedLocationsClassesAndShadows) {
  // One object that is not a folder, used below both as a refused location and as a permitted
  // shadow target.
  ASSERT_NE(
      WinCreateObject("WPProgram", "P", "OBJECTID=<PROG>", "<WP_DESKTOP>", CO_REPLACEIFEXISTS), 0u);
  struct Case {
    const char* cls;
    const char* setup;
    const char* location;
    // Whether a handle is expected. The bool is also added to the expected count, where true adds
    // 1.
    bool created;
  } cases[] = {
      {"WPFolder", "", "<NO_SUCH_FOLDER>", false},
      {"WPFolder", "", "<PROG>", false},  // a program holds no objects
      {"WPFolder", "", "", false},
      {"WPFolder", "", "C:\\NOWHERE", false},
      {"WPFolder", "", "C:\\app", true},  // a directory is a folder too
      {"WPFolder", "", "<wp_os2sys>", true},
      {"WPNothing", "", "<WP_DESKTOP>", false},
      {"wpfolder", "", "<WP_DESKTOP>", false},  // class names have their case
      {"", "", "<WP_DESKTOP>", false},
      {"WPShadow", "SHADOWID=C:\\APP\\NONE.TXT", "<WP_DESKTOP>", false},
      {"WPShadow", "OBJECTID=<S>", "<WP_DESKTOP>", false},
      {"WPShadow", "SHADOWID=<PROG>", "<WP_DESKTOP>", true},
      {"WPShadow", "SHADOWID=c:\\app\\readme.txt", "<WP_DESKTOP>", true},
      {"WPFolder", "OBJECTID=<SELF>", "<SELF>", false},
  };
  // Starts at 1 for <PROG>. Four cases create an object, so the store has to end with 5; a refused
  // call that still stored something would show up here.
  size_t expected = 1;
  for (const Case& c : cases) {
    // The same title is used throughout. The two shadows that succeed share class, title and
    // location but have no id, and both count, so equal titles do not replace each other.
    HOBJECT h = WinCreateObject(c.cls, "T", c.setup, c.location, CO_REPLACEIFEXISTS);
    EXPECT_EQ(h != 0, c.created) << c.cls << " " << c.setup << " in " << c.location;
    expected += c.created;
  }
  EXPECT_EQ(wps_objects().size(), expected);
  EXPECT_EQ(WinCreateObject(nullptr, "T", "", "<WP_DESKTOP>", 0), 0u);
  // A flag value of 7 is refused, although the same class and location work with the flags used
  // above.
  EXPECT_EQ(WinCreateObject("WPFolder", "T", "", "<WP_DESKTOP>", 7), 0u);
}

TEST_F(WpsTest, StorePersistsAcrossReloads) {
  HOBJECT f = folder("Sample", "<SAMPLE_FOLDER>");
  ASSERT_NE(f, 0u);
  map();  // as a new run of the program would
  EXPECT_EQ(WinQueryObject("<sample_folder>"), f);
  HOBJECT p = WinCreateObject("WPProgram", "Sample", "EXENAME=S.EXE", "<SAMPLE_FOLDER>",
                              CO_REPLACEIFEXISTS);
  // Handles have to go on rising after the reload, so the program cannot simply start counting
  // again with each run; an old handle could otherwise come to mean a new object.
  EXPECT_GT(p, f);  // handles are not given out twice
  map();
  ASSERT_EQ(wps_objects().size(), 2u);
  EXPECT_TRUE(WinDestroyObject(f));
  // A handle whose object is gone is refused, so destroying twice does no harm to other objects.
  EXPECT_FALSE(WinDestroyObject(f));
  EXPECT_EQ(WinQueryObject("<SAMPLE_FOLDER>"), 0u);
  EXPECT_EQ(wps_objects().size(), 1u);
}

// The drive is as before the first object once the last one is gone: no store file, and
// no store folder when it holds nothing else.
TEST_F(WpsTest, LastObjectRemovedLeavesNoStore) {
  HOBJECT f = folder("Sample", "<SAMPLE_FOLDER>");
  HOBJECT g = folder("Other", "<OTHER>");
  ASSERT_TRUE(WinDestroyObject(f));
  // One object is still there, so the store has to stay until the second one is destroyed.
  EXPECT_TRUE(std::filesystem::exists(base / "C/OS2/PMSFX/OBJECTS.WPS"));
  ASSERT_TRUE(WinDestroyObject(g));
  // PMSFX goes with the last object, but OS2 stays, although SetUp did not create it.
  EXPECT_FALSE(std::filesystem::exists(base / "C/OS2/PMSFX"));
  EXPECT_TRUE(std::filesystem::exists(base / "C/OS2"));
  EXPECT_EQ(listing(), "");
  // A folder that holds something else stays.
  ASSERT_NE(folder("Sample", "<SAMPLE_FOLDER>"), 0u);
  // A foreign file in the store's folder: the store file must still go, while the folder and this
  // file remain.
  std::ofstream(base / "C/OS2/PMSFX/KEEP.ME") << "x";
  ASSERT_TRUE(WinDestroyObject(WinQueryObject("<SAMPLE_FOLDER>")));
  EXPECT_FALSE(std::filesystem::exists(base / "C/OS2/PMSFX/OBJECTS.WPS"));
  EXPECT_TRUE(std::filesystem::exists(base / "C/OS2/PMSFX/KEEP.ME"));
}

// A store that cannot be read whole is not rewritten from the part that was read: changes
// fail and every object stays.
TEST_F(WpsTest, UnreadableStoreIsNotRewritten) {
  HOBJECT f = folder("Sample", "<SAMPLE_FOLDER>");
  ASSERT_NE(folder("Other", "<OTHER>"), 0u);
  // Taken before the hook is set, because listing the objects has to read the store.
  const std::string before = listing();
  // The hook is asked for each host operation and returns the error to raise, or 0 to let it go
  // on. Here reading fails and everything else would work, so a rewrite from an incomplete list
  // could succeed if the code tried one.
  cp_set_fault_hook([](HostOp op, const std::string&) { return op == HostOp::read ? EIO : 0; });
  std::vector<WpsObject> read;
  EXPECT_FALSE(wps_read_objects(read));
  // Destroying, changing and creating would each write the store back, so each has to notice the
  // failed read and stop before that.
  EXPECT_FALSE(WinDestroyObject(f));
  EXPECT_FALSE(WinSetObjectData(f, "ICONFILE=X.ICO"));
  EXPECT_EQ(folder("Third", "<THIRD>"), 0u);
  cp_set_fault_hook(nullptr);
  EXPECT_EQ(listing(), before);
  EXPECT_TRUE(wps_read_objects(read));
  EXPECT_EQ(read.size(), 2u);
}

TEST_F(WpsTest, FailedStoreWriteCreatesNothingAndKeepsTheStore) {
  ASSERT_NE(folder("Sample", "<SAMPLE_FOLDER>"), 0u);
  std::string before = listing();
  // First the new content cannot be written, then it is written but cannot be renamed. Both have
  // to report failure to the caller with 0 and leave the old store in force.
  cp_set_fault_hook([](HostOp op, const std::string&) { return op == HostOp::write ? ENOSPC : 0; });
  EXPECT_EQ(folder("Other", "<OTHER>"), 0u);
  cp_set_fault_hook([](HostOp op, const std::string&) { return op == HostOp::rename ? EIO : 0; });
  EXPECT_EQ(folder("Other", "<OTHER>"), 0u);
  cp_set_fault_hook(nullptr);
  EXPECT_EQ(listing(), before);
  // The temporary file is cleared away after a failed rename as well, so nothing is left for a
  // later run to find.
  EXPECT_FALSE(std::filesystem::exists(base / "C/OS2/PMSFX/OBJECTS.TMP"));
}

TEST_F(WpsTest, UnmappedBootDriveHasNoStore) {
  // Undoes the mapping from SetUp. Without a C: drive there is nowhere to keep a store: creating
  // fails, and the listing is empty rather than an error.
  cp_reset();
  EXPECT_EQ(folder("Sample", "<SAMPLE_FOLDER>"), 0u);
  EXPECT_EQ(listing(), "");
  EXPECT_EQ(WinQueryObject("<WP_DESKTOP>") != 0, true);  // the standard folders are always there
}

TEST(WpsSetup, ParsedIntoItems) {
  using Items = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(wps_parse_setup(";OBJECTID=<SAMPLE_FOLDER>"), (Items{{"OBJECTID", "<SAMPLE_FOLDER>"}}));
  // Keys are put in upper case and values left alone. The first equals sign divides the two, so
  // parameters=a=b gives PARAMETERS and a=b. The empty item between two semicolons is dropped, and
  // NOPRINT, without a sign, gets an empty value.
  EXPECT_EQ(wps_parse_setup("EXENAME=C:\\A.EXE;parameters=a=b;;NOPRINT;"),
            (Items{{"EXENAME", "C:\\A.EXE"}, {"PARAMETERS", "a=b"}, {"NOPRINT", ""}}));
  EXPECT_EQ(wps_parse_setup(""), Items{});
}

}  // namespace
}  // namespace pmsfx

namespace pmsfx {
namespace {

// Every class WinEnumObjectClasses lists, as "class module".
std::vector<std::string> class_list() {
  // A call without a buffer only reports the number of bytes needed.
  ULONG size = 0;
  EXPECT_TRUE(WinEnumObjectClasses(nullptr, &size));
  // The size need not be a multiple of the struct, and the division rounds down, so one more
  // element is added. With structs of 24 bytes and 100 needed, 100 / 24 + 1 = 5 elements give 120
  // bytes.
  std::vector<OBJCLASS> buffer(size / sizeof(OBJCLASS) + 1);
  // Room for one entry is too little for the whole list: the call has to fail and put the needed
  // size back into the variable.
  ULONG small = sizeof(OBJCLASS);
  EXPECT_FALSE(WinEnumObjectClasses(buffer.data(), &small));
  EXPECT_EQ(small, size);
  size = static_cast<ULONG>(buffer.size() * sizeof(OBJCLASS));
  EXPECT_TRUE(WinEnumObjectClasses(buffer.data(), &size));
  std::vector<std::string> names;
  // The entries form a linked list inside the buffer, so the names are copied out before the
  // buffer is released on return.
  for (const OBJCLASS* c = buffer.data(); c; c = c->pNext)
    names.push_back(std::string(c->pszClassName) + " " + c->pszModName);
  return names;
}

TEST_F(WpsTest, RegisteredClassesAreListedKeptAndMakeObjects) {
  // The shell's own classes are the baseline; later counts and positions are relative to it, so
  // the test does not depend on how many there are.
  std::vector<std::string> shell = class_list();
  ASSERT_FALSE(shell.empty());
  EXPECT_EQ(shell.front(), "WPFolder PMWP");
  // A class has to be registered before objects can be made from it; the same call succeeds
  // further down.
  EXPECT_EQ(WinCreateObject("MyClass", "Mine", "", "<WP_DESKTOP>", CO_FAILIFEXISTS), 0u);
  EXPECT_TRUE(WinRegisterObjectClass("MyClass", "MYDLL"));
  EXPECT_TRUE(WinRegisterObjectClass("Other", "OTHER"));
  EXPECT_TRUE(WinRegisterObjectClass("MyClass", "NEWDLL"));  // the module is replaced
  EXPECT_TRUE(WinRegisterObjectClass("WPFolder", "ELSE"));   // the shell's stay as they are
  // A class name with a blank and an empty module name are both refused, and neither may appear in
  // the count below.
  EXPECT_FALSE(WinRegisterObjectClass("My Class", "X"));
  EXPECT_FALSE(WinRegisterObjectClass("Mine", ""));
  map();  // a new run sees the same classes
  std::vector<std::string> now = class_list();
  // Five names were tried besides the repeated MyClass, but only MyClass and Other are new.
  // Registering MyClass again changed its module in place, so it still comes before Other.
  ASSERT_EQ(now.size(), shell.size() + 2);
  EXPECT_EQ(now[0], "WPFolder PMWP");
  EXPECT_EQ(now[shell.size()], "MyClass NEWDLL");
  EXPECT_EQ(now[shell.size() + 1], "Other OTHER");
  EXPECT_NE(WinCreateObject("MyClass", "Mine", "", "<WP_DESKTOP>", CO_FAILIFEXISTS), 0u);
  EXPECT_FALSE(wps_folder_class("MyClass"));

  EXPECT_TRUE(WinDeregisterObjectClass("MyClass"));
  EXPECT_FALSE(WinDeregisterObjectClass("MyClass"));
  // The shell's classes cannot be taken away, just as they could not be redirected to another
  // module above.
  EXPECT_FALSE(WinDeregisterObjectClass("WPFolder"));
  EXPECT_EQ(class_list().size(), shell.size() + 1);
  // Taking the registration back applies at once: creating fails again, though an object of the
  // class was made before.
  EXPECT_EQ(WinCreateObject("MyClass", "Again", "", "<WP_DESKTOP>", CO_FAILIFEXISTS), 0u);
}

}  // namespace
}  // namespace pmsfx
