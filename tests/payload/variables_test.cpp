/*
 * Checks text substitution, path storage and the named-variable store of an installation. Most
 * cases work on the one current installation: set_path and apply_boot_drive change its path
 * fields, expand_placeholders reads them, and var_save, var_find and var_remove act on its
 * variables. A case therefore sets the paths it relies on before it expands or compares anything.
 */
#include "payload/variables.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fresh_installation.h"

namespace pmsfx {
namespace {

class VariablesTest : public ::testing::Test, protected pmsfx::test::FreshInstallation {
 protected:
  void SetUp() override { apply_boot_drive(installation(), 'C'); }
  // Cases apply drive D or E, so drive C is put back for whatever runs next.
  void TearDown() override { SetUp(); }
};

TEST_F(VariablesTest, ReplaceAllCases) {
  struct Case {
    const char *text, *token, *value, *expected;
  } cases[] = {
      {"USERDIR\\USERDIR.TXT", "USERDIR", "C:\\APP", "C:\\APP\\C:\\APP.TXT"},
      {"aXa", "a", "aa", "aaXaa"},  // values are not scanned again
      {"aaa", "aa", "b", "ba"},     // occurrences do not overlap
      {"abc", "", "zz", "abc"},     // an empty token changes nothing
      {"", "a", "b", ""},
      {"ABC", "b", "x", "ABC"},  // case-sensitive
  };
  for (const Case& c : cases)
    EXPECT_EQ(replace_all(c.text, c.token, c.value), c.expected) << c.text;
}

TEST_F(VariablesTest, ExpandPlaceholders) {
  apply_boot_drive(installation(), 'D');
  struct Case {
    const char *install, *user, *text, *expected;
  } cases[] = {
      {"", "", "%BOOTDRIVE%:\\OS2", "D:\\OS2"},
      {"", "", "SET X=%VERSION%", "SET X="},
      {"", "", "%USERPATH%\\BIN", "\\BIN"},
      {"", "", "a%ANYSTRING%b", "ab"},
      {"D:\\X", "", "%INSTALLPATH%;%INSTALLPATH%;%INSTALLPATH%", "D:\\X;D:\\X;D:\\X"},
      {"D:\\X", "", "%installpath%", "%installpath%"},
      // A later placeholder inside a value is expanded by its own pass, an earlier one not.
      {"%USERPATH%\\A", "E:\\U", "%INSTALLPATH%", "E:\\U\\A"},
      {"D:\\X", "%INSTALLPATH%", "%USERPATH%", "%INSTALLPATH%"},
  };
  // Both paths are set anew for each row, or a value from the row before would leak in. The last
  // two rows fix the order of the passes: %INSTALLPATH% becomes %USERPATH%\A and then E:\U\A, but
  // an %INSTALLPATH% that comes out of %USERPATH% stays, because its pass is already over.
  for (const Case& c : cases) {
    set_path(current_installation().install_path, c.install);
    set_path(current_installation().user_path, c.user);
    EXPECT_EQ(expand_placeholders(c.text), c.expected) << c.text;
  }
}

TEST_F(VariablesTest, ResultsAreCutAt4095Characters) {
  std::string text(3000, 'x');
  // Uncut, this would give 3000 + 6 * 259 = 4554 characters. The limit leaves 1095 for the paths,
  // which is four whole ones (1036) and 59 characters of the fifth, so the cut falls inside a
  // value.
  text += "%INSTALLPATH%%INSTALLPATH%%INSTALLPATH%%INSTALLPATH%%INSTALLPATH%%INSTALLPATH%";
  set_path(current_installation().install_path, std::string(259, 'p'));
  std::string expanded = expand_placeholders(text);
  EXPECT_EQ(expanded.size(), kExpandLimit);
  EXPECT_EQ(expanded.substr(0, 3000), std::string(3000, 'x'));
  EXPECT_EQ(expanded.back(), 'p');
  EXPECT_EQ(replace_all(std::string(5000, 'a'), "a", "bb"), std::string(4095, 'b'));
  // The cut applies even when the token does not occur.
  EXPECT_EQ(replace_all(std::string(5000, 'a'), "z", "bb").size(), 4095u);
}

TEST_F(VariablesTest, PathsAreCutAt259Characters) {
  set_path(current_installation().install_path, std::string(400, 'q'));
  EXPECT_EQ(std::string(current_installation().install_path), std::string(259, 'q'));
}

TEST_F(VariablesTest, BootDriveEMakesEAppsSample) {
  // Only the drive letter of an install path already set may change; its directories stay.
  set_path(current_installation().install_path, "C:\\APPS\\SAMPLE");
  apply_boot_drive(installation(), 'E');
  EXPECT_STREQ(current_installation().install_path, "E:\\APPS\\SAMPLE");
  EXPECT_STREQ(current_installation().boot_drive, "E");
  EXPECT_STREQ(current_installation().config_sys_path, "E:\\CONFIG.SYS");
  EXPECT_STREQ(current_installation().config_backup_path, "E:\\CONFIG.NST");
  EXPECT_STREQ(current_installation().install_log_path, "E:\\OS2\\INSTALL\\DODODI.LOG");
}

TEST_F(VariablesTest, StoreFindsIgnoringCaseAndKeepsTheFirstName) {
  ASSERT_EQ(var_save("Name", 3, "one"), 1);
  const VariableEntry* entry = var_find("NAME");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->value, "one");
  // The length is given because the value holds a NUL: a C string would end after the "t", while
  // all 5 characters must be kept.
  ASSERT_EQ(var_save("NAME", 5, "t\0wo!"), 1);
  entry = var_find("name");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->name, "Name");
  EXPECT_EQ(entry->length, 5u);
  EXPECT_EQ(entry->value, std::string("t\0wo!", 5));
  EXPECT_EQ(current_installation().variables.entries().size(), 1u);
  EXPECT_EQ(var_find("never"), nullptr);
}

TEST_F(VariablesTest, RemovingTheMiddleNameKeepsTheOthersInOrder) {
  var_save("a", 1, "1");
  var_save("b", 1, "2");
  var_save("c", 1, "3");
  // Removal ignores case too, and an unknown name changes nothing.
  var_remove("B");
  var_remove("not there");
  EXPECT_EQ(var_find("b"), nullptr);
  ASSERT_NE(var_find("a"), nullptr);
  ASSERT_NE(var_find("c"), nullptr);
  ASSERT_EQ(current_installation().variables.entries().size(), 2u);
  EXPECT_EQ(current_installation().variables.entries().front().name, "a");
  EXPECT_EQ(current_installation().variables.entries().back().name, "c");
  // A null value with length 0 is accepted and makes a real entry, which differs from a name that
  // is not there.
  ASSERT_EQ(var_save("empty", 0, nullptr), 1);
  EXPECT_EQ(var_find("EMPTY")->length, 0u);
}

}  // namespace
}  // namespace pmsfx
