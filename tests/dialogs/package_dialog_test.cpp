// "Packages to Install" driven through the agent from a thread of its own while the test
// thread, as the main thread, runs the dialog modally.
#include "dialogs/package_dialog.h"

#include <functional>
#include <thread>

#include "../run/run_test_support.h"
#include "resources/dialog_305.h"

namespace pmsfx::test {
namespace {

// What the user does in the dialog, given it and its list.
using UserActions = std::function<void(HWND dialog, HWND list)>;

class PackageDialog : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    header_.package_names = {"Support", "Alpha", "Beta", "Gamma"};
    write_payload({{}, {{"A", "a"}}, {{"B", "b"}}, {{"G", "g"}}});
  }

  // Runs inst_packages' choice with the user acting on the dialog; returns the list's items.
  std::vector<std::string> choose(const UserActions& actions) {
    std::vector<std::string> items;
    std::thread user([&] {
      HWND dialog = agent::wait_for_window([](const agent::WindowInfo& w) {
        return w.class_name == WC_FRAME && w.text == "Packages to Install" && w.visible;
      });
      ASSERT_NE(dialog, 0u);
      ASSERT_TRUE(agent::wait_idle(dialog));
      HWND list = agent::find_window(dialog, WC_LISTBOX, kPackageListId);
      const LONG count = LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr));
      for (LONG i = 0; i < count; ++i) {
        char text[64] = {};
        WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), MPFROMP(text));
        items.push_back(text);
      }
      actions(dialog, list);
    });
    choose_packages();
    user.join();
    return items;
  }

  static void press(HWND dialog, USHORT id) {
    EXPECT_TRUE(agent::press(agent::find_window(dialog, WC_BUTTON, id)));
    agent::wait_idle(dialog);
  }

  std::vector<int> selected() const {
    std::vector<int> out;
    for (int i = 0; i < kMaxPackages; ++i)
      if (current_installation().package_selected[i]) out.push_back(i);
    return out;
  }
};

TEST_F(PackageDialog, TemplateHasTheControlsInTheirOrder) {
  const DialogTemplate t = package_dialog_template();
  EXPECT_EQ(t.id, 305);
  EXPECT_EQ(t.title, "Packages to Install");
  EXPECT_EQ((std::vector<SHORT>{t.x, t.y, t.cx, t.cy}), (std::vector<SHORT>{15, 137, 301, 135}));
  ASSERT_EQ(t.items.size(), 5u);
  const std::vector<std::tuple<USHORT, std::string, SHORT, SHORT>> expected = {
      {306, "", 9, 10},
      {313, "OK", 239, 113},
      {308, "Select All", 239, 77},
      {309, "Deselect All", 239, 59},
      {314, "Cancel", 239, 96}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const DialogItemTemplate& item = t.items[i];
    EXPECT_EQ(std::make_tuple(item.id, item.text, item.x, item.y), expected[i]);
    EXPECT_EQ(item.font, "9.WarpSans");
    if (i > 0) {
      EXPECT_EQ(item.style & BS_DEFAULT, 0u);  // no default button
    }
  }
  EXPECT_EQ(t.items[0].style, static_cast<ULONG>(WS_VISIBLE | LS_MULTIPLESEL | LS_NOADJUSTPOS));
  EXPECT_EQ(std::make_pair(t.items[0].cx, t.items[0].cy), std::make_pair(SHORT{224}, SHORT{118}));
}

TEST_F(PackageDialog, TheSecondItemAloneSelectsPackageTwo) {
  RecordingSink boxes;
  const auto items = choose([](HWND dialog, HWND list) {
    EXPECT_TRUE(agent::select_list_item(list, 1));
    press(dialog, kPackageOkId);
  });
  EXPECT_EQ(items, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(selected(), std::vector<int>{2});
  EXPECT_EQ(current_installation().any_package_selected, 1);
  EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(PackageDialog, SelectAllAndDeselectAll) {
  struct Case {
    const char* name;
    std::vector<USHORT> buttons;
    std::vector<int> selected;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"select all", {kPackageSelectAllId, kPackageOkId}, {1, 2, 3}, {}},
      {"deselect all",
       {kPackageSelectAllId, kPackageDeselectAllId, kPackageOkId},
       {},
       {"No packages selected for installation!"}},
      {"cancel first", {kPackageCancelId}, {}, {"No packages selected for installation!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int& s : current_installation().package_selected) s = 0;
    current_installation().any_package_selected = 0;
    RecordingSink boxes;
    choose([&](HWND dialog, HWND) {
      for (USHORT id : c.buttons) press(dialog, id);
    });
    EXPECT_EQ(selected(), c.selected);
    EXPECT_EQ(boxes.texts(), c.messages);
  }
}

TEST_F(PackageDialog, CancelAfterAChoiceKeepsIt) {
  RecordingSink boxes;
  choose([](HWND dialog, HWND list) {
    agent::select_list_item(list, 0);
    agent::select_list_item(list, 2);
    press(dialog, kPackageOkId);
  });
  choose([](HWND dialog, HWND list) {
    agent::select_list_item(list, 1);
    press(dialog, kPackageCancelId);
  });
  EXPECT_EQ(selected(), (std::vector<int>{1, 3}));
  EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(PackageDialog, SystemMenuCloseKeepsTheHighlightedItems) {
  RecordingSink boxes;
  choose([](HWND dialog, HWND list) {
    agent::select_list_item(list, 2);
    EXPECT_TRUE(agent::close_window(dialog));
  });
  EXPECT_EQ(selected(), std::vector<int>{3});
  EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(PackageDialog, OneInstallablePackageShowsNothing) {
  close_payload_file();
  header_.package_names = {"Support", "Alpha"};
  write_payload({{}, {{"A", "a"}}});
  RecordingSink boxes;
  choose_packages();  // no dialog: returns at once
  EXPECT_EQ(selected(), std::vector<int>{1});
  EXPECT_TRUE(boxes.texts().empty());
}

}  // namespace
}  // namespace pmsfx::test
