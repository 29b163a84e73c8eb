// A page written as for OS/2: it loads RexxUtil with RxFuncAdd, walks C:\ with SysFileTree,
// makes a folder, writes and reads back a profile key and creates a folder object, which
// --list-objects then shows; a second run removes all of it again.
#include <gtest/gtest.h>

#include <string>

#include "../flow/flow_support.h"

namespace pmsfx::flow {
namespace {

// Every page loads the library first, as OS/2 pages do.
const std::string kLoad =
    "call RxFuncAdd 'SysLoadFuncs', 'RexxUtil', 'SysLoadFuncs'\r\n"
    "call SysLoadFuncs\r\n";

// SysFileTree's B, S and O options ask for files and folders, the subfolders too, and bare names,
// so tree.i can be compared with a full path. The names found collect in seen, which starts with a
// blank that strip takes off. SysMkDir runs twice on the same folder: the first call gives 0, the
// second 5 because the folder now exists.
const std::string kMake = "/* make.cmd: what the product needs */\r\n" + kLoad +
                          "call SysFileTree 'C:\\', 'tree.', 'BSO'\r\n"
                          "seen = ''\r\n"
                          "do i = 1 to tree.0\r\n"
                          "  if tree.i = 'C:\\CONFIG.SYS' | tree.i = 'C:\\OS2\\INSTALL' then\r\n"
                          "    seen = seen tree.i\r\n"
                          "end\r\n"
                          "say 'tree' tree.0 strip(seen)\r\n"
                          "say 'mkdir' SysMkDir('C:\\RXTEST') SysMkDir('C:\\RXTEST')\r\n"
                          "call SysIni 'USER', 'RxTest', 'Folder', 'C:\\RXTEST'\r\n"
                          "say 'ini' SysIni('USER', 'RxTest', 'Folder')\r\n"
                          "say 'object' SysCreateObject('WPFolder', 'RexxUtil Test', "
                          "'<WP_DESKTOP>', 'OBJECTID=<RXTEST_FOLDER>', 'R')\r\n"
                          "call inst_setbutton 103, 'exit'\r\n";

// The key DELETE: drops the whole RxTest application. Its empty result shows as [] thanks to the
// brackets, and the query after it, evaluated later in the same clause, gives ERROR:.
const std::string kRemove = "/* remove.cmd: takes it all away again */\r\n" + kLoad +
                            "say 'destroy' SysDestroyObject('<RXTEST_FOLDER>')\r\n"
                            "say 'ini' '[' || SysIni('USER', 'RxTest', 'DELETE:') || ']' "
                            "SysIni('USER', 'RxTest', 'Folder')\r\n"
                            "say 'rmdir' SysRmDir('C:\\RXTEST')\r\n"
                            "call inst_setbutton 103, 'exit'\r\n";

class Os2Page : public ::testing::Test {
 protected:
  // The first page ties button 101 to make.cmd, 102 to remove.cmd and 103 to the exit, so the
  // response steps choose which script runs. The OS2 folder has to exist because the user profile
  // is written there as OS2.INI.
  void SetUp() override {
    make_boot_drive(dir_.path());
    fs::create_directories(dir_ / "c" / "OS2");
    Product product;
    product.pages["page1.cmd"] = "/* page1.cmd */\r\n" + kLoad +
                                 page("RexxUtil", {{101, "Make"}, {102, "Remove"}, {103, "Done"}},
                                      "call inst_setbutton 101, 'make.cmd'\r\n"
                                      "call inst_setbutton 102, 'remove.cmd'\r\n"
                                      "call inst_setbutton 103, 'exit'\r\n");
    product.pages["make.cmd"] = kMake;
    product.pages["remove.cmd"] = kRemove;
    ASSERT_TRUE(build(dir_.path(), product, setup_));
  }

  // Drive C is the same host folder for every call within a test, so a second start finds the
  // folder, key and object the first one left.
  Outcome start(const std::string& steps) {
    write_file(dir_ / "steps.rsp", steps);
    return run(dir_.path(), "./setup",
               "--drives C=c --boot-drive C --display headless --response steps.rsp");
  }
  // A separate process lists the objects, so what it prints was stored on the drives and not just
  // held in the memory of the run before.
  std::string objects() {
    return run(dir_.path(), "./setup", "--drives C=c --boot-drive C --list-objects").out;
  }

  TempDir dir_;
  fs::path setup_;
};

TEST_F(Os2Page, MakesFindsAndRemovesWhatItNeeds) {
  Outcome made = start("press 101\npress 103\n");
  ASSERT_EQ(made.code, 0) << made.err;
  EXPECT_NE(made.out.find("tree "), std::string::npos) << made.out;
  EXPECT_NE(made.out.find(" C:\\CONFIG.SYS C:\\OS2\\INSTALL\n"), std::string::npos) << made.out;
  EXPECT_NE(made.out.find("mkdir 0 5\nini C:\\RXTEST\nobject 1\n"), std::string::npos)
      << made.out << made.err;
  EXPECT_TRUE(fs::is_directory(dir_ / "c" / "RXTEST"));
  // The profile separates application, key and value with tabs and doubles a backslash inside a
  // value, hence four in this literal for the two in the file.
  EXPECT_NE(read_file(dir_ / "c" / "OS2" / "OS2.INI").find("RxTest\tFolder\tC:\\\\RXTEST"),
            std::string::npos);
  EXPECT_EQ(objects(),
            "<RXTEST_FOLDER>\tWPFolder\tRexxUtil Test\t<WP_DESKTOP>\tOBJECTID=<RXTEST_FOLDER>\n");

  Outcome removed = start("press 102\npress 103\n");
  ASSERT_EQ(removed.code, 0) << removed.err;
  EXPECT_NE(removed.out.find("destroy 1\nini [] ERROR:\nrmdir 0\n"), std::string::npos)
      << removed.out << removed.err;
  EXPECT_FALSE(fs::exists(dir_ / "c" / "RXTEST"));
  EXPECT_EQ(objects(), "");
}

}  // namespace
}  // namespace pmsfx::flow
