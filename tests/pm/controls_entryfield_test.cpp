/*
 * Drives an entry field through the window messages a user's keys would produce and checks the
 * text, the selection, the clipboard and the notices that result. The fixture creates the field
 * under an owner that records its notices; the typing helpers send WM_CHAR synchronously, so a
 * result can be read straight after the key. Steps within a test build on the cursor, selection
 * and insert state left by the ones before, so reordering them changes the expected strings.
 */
#include <string>

#include "controls_fixture.h"
#include "platform/pm/controls/entryfield_state.h"
#include "platform/pm/core/window_internal.h"

namespace pmsfx::testing {
namespace {

class EntryFieldTest : public ControlsTest {
 protected:
  // The id 66 is what controls_of(66) later looks up, so the two must stay the same.
  HWND field(ULONG extra = 0, PCSZ text = "") {
    return make(WC_ENTRYFIELD, WS_VISIBLE | WS_TABSTOP | ES_AUTOSCROLL | ES_MARGIN | extra, text,
                66, 200, 24);
  }
  void type(HWND hwnd, std::string_view s) {
    for (char c : s) type_char(hwnd, c);
  }
};

TEST_F(EntryFieldTest, TypingEditsTheTextAtTheCursor) {
  HWND e = field();
  type(e, "C:\\APS");
  press_key(e, VK_LEFT);
  type_char(e, 'P');
  EXPECT_EQ(text(e), "C:\\APPS");
  press_key(e, VK_HOME);
  press_key(e, VK_DELETE);
  type_char(e, 'D');
  press_key(e, VK_END);
  press_key(e, VK_BACKSPACE);
  type(e, "S\\X");
  EXPECT_EQ(text(e), "D:\\APPS\\X");
  // Shift+Left selects; typing replaces the selection.
  press_key(e, VK_LEFT, KC_SHIFT);
  press_key(e, VK_LEFT, KC_SHIFT);
  type_char(e, 'Y');
  EXPECT_EQ(text(e), "D:\\APPSY");
  // Every edit told the owner.
  size_t changes = 0;
  // The count is 14: six typed letters, P, the Delete, D, the Backspace, three more letters, and
  // Y. Replacing the two selected characters with Y counts once, and cursor moves count nothing.
  for (const Notice& n : controls_of(66)) changes += n.code == EN_CHANGE;
  EXPECT_EQ(changes, 14u);
}

TEST_F(EntryFieldTest, TypingStopsAtTheTextLimit) {
  HWND e = field();
  type(e, std::string(40, 'x'));
  EXPECT_EQ(text(e).size(), 32u);  // the default limit
  WinSendMsg(e, EM_SETTEXTLIMIT, MPFROMSHORT(34), 0);
  // With 32 characters present and a limit of 34, two of the three letters fit and the third is
  // refused.
  type(e, "yyy");
  EXPECT_EQ(text(e), std::string(32, 'x') + "yy");
}

TEST_F(EntryFieldTest, TextSetByTheProgramIsKeptWhole) {
  HWND e = field();
  std::string path = "D:\\A VERY LONG DIRECTORY NAME\\WITH\\MANY\\LEVELS\\APPS\\SAMPLE";
  WinSetWindowText(e, path.c_str());
  EXPECT_EQ(text(e), path);
  // It may be edited, within its own length now.
  press_key(e, VK_END);
  // The path has 58 characters, beyond the default 32, and the field is full at that length, so Z
  // is refused until a Backspace frees one place.
  type_char(e, 'Z');
  EXPECT_EQ(text(e), path);
  press_key(e, VK_BACKSPACE);
  type_char(e, 'Z');
  EXPECT_EQ(text(e), path.substr(0, path.size() - 1) + "Z");
}

TEST_F(EntryFieldTest, UnreadableFieldsHideTheTextButKeepIt) {
  HWND e = field(ES_UNREADABLE);
  type(e, "secret");
  EXPECT_EQ(text(e), "secret");
  EXPECT_EQ(controls::entryfield_shown_text(e, text(e)), "******");
  HWND plain = field();
  EXPECT_EQ(controls::entryfield_shown_text(plain, "open"), "open");
}

TEST_F(EntryFieldTest, ReadOnlyFieldsRefuseEditsButNotTheProgram) {
  HWND e = field(ES_READONLY, "fixed");
  type_char(e, 'x');
  press_key(e, VK_BACKSPACE);
  EXPECT_EQ(text(e), "fixed");
  WinSetWindowText(e, "changed");
  EXPECT_EQ(text(e), "changed");
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(e, EM_QUERYREADONLY, 0, 0)));
  WinSendMsg(e, EM_SETREADONLY, MPFROMSHORT(FALSE), 0);
  // The cursor stands at the start after the program set the text, so the letter lands in front.
  type_char(e, '!');
  EXPECT_EQ(text(e), "!changed");
}

TEST_F(EntryFieldTest, KeysItDoesNotUseAreLeftToOthers) {
  HWND e = field();
  // A FALSE reply to WM_CHAR means the key was not consumed.
  EXPECT_FALSE(LONGFROMMR(press_key(e, VK_TAB)));
  EXPECT_FALSE(LONGFROMMR(press_key(e, VK_ENTER)));
  EXPECT_TRUE(LONGFROMMR(type_char(e, 'a')));
}

MRESULT ctrl_char(HWND hwnd, char c) {
  return WinSendMsg(hwnd, WM_CHAR, MPFROMSH2CH(KC_CHAR | KC_CTRL, 1, 0),
                    MPFROM2SHORT(static_cast<unsigned char>(c), 0));
}

std::string selection(HWND e) {
  // The reply packs the start of the selection in its low half and the end in its high half, so
  // their difference is the length substr needs.
  MRESULT sel = WinSendMsg(e, EM_QUERYSEL, nullptr, nullptr);
  char buffer[256] = {};
  WinQueryWindowText(e, sizeof buffer, buffer);
  std::string text = buffer;
  return text.substr(SHORT1FROMMR(sel), SHORT2FROMMR(sel) - SHORT1FROMMR(sel));
}

TEST_F(EntryFieldTest, ClipboardKeysSelectCopyCutAndPasteAsOnPm) {
  HWND e = field(0, "");
  type(e, "C:\\APPS");
  ctrl_char(e, 'a');
  EXPECT_EQ(selection(e), "C:\\APPS") << "Ctrl+A selects everything, typing no letter";
  EXPECT_EQ(text(e), "C:\\APPS");
  ctrl_char(e, 'c');
  EXPECT_EQ(pm_clipboard_text(), "C:\\APPS");
  press_key(e, VK_END);
  press_key(e, VK_LEFT, KC_SHIFT);
  press_key(e, VK_LEFT, KC_SHIFT);
  EXPECT_EQ(selection(e), "PS") << "Shift+arrows select";
  ctrl_char(e, 'x');
  EXPECT_EQ(text(e), "C:\\AP");
  EXPECT_EQ(pm_clipboard_text(), "PS");
  press_key(e, VK_HOME);
  // Pasting leaves the cursor behind the inserted PS, which is why the next paste goes in at
  // position 2.
  ctrl_char(e, 'v');
  EXPECT_EQ(text(e), "PSC:\\AP");
  press_key(e, VK_INSERT, KC_SHIFT);  // Shift+Insert pastes too
  EXPECT_EQ(text(e), "PSPSC:\\AP");
  // Insert toggles overwrite: the next letter replaces the one after the cursor.
  press_key(e, VK_HOME);
  press_key(e, VK_INSERT);
  type_char(e, 'X');
  EXPECT_EQ(text(e), "XSPSC:\\AP");
  // A pasted text is one line without control characters; hidden text is never copied.
  pm_clipboard_copy("one\ttwo\r\nthree");
  HWND other = field(0, "");
  // The tab is dropped and the paste ends at the line break, so "three" never arrives.
  ctrl_char(other, 'v');
  EXPECT_EQ(text(other), "onetwo");
  HWND secret = field(ES_UNREADABLE, "");
  type(secret, "pass");
  ctrl_char(secret, 'a');
  ctrl_char(secret, 'c');
  // The clipboard still holds the earlier text, which shows that the copy did nothing.
  EXPECT_EQ(pm_clipboard_text(), "one\ttwo\r\nthree");
  // Alt with a letter types nothing: it is a mnemonic for the dialog manager.
  EXPECT_FALSE(LONGFROMMR(
      WinSendMsg(other, WM_CHAR, MPFROMSH2CH(KC_CHAR | KC_ALT, 1, 0), MPFROM2SHORT('n', 0))));
  EXPECT_EQ(text(other), "onetwo");
}

}  // namespace
}  // namespace pmsfx::testing
