// "Packages to Install" driven through the agent from a thread of its own while the test
// thread, as the main thread, runs the dialog modally.
#include "dialogs/package_dialog.h"

#include <functional>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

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

// A control's box, in whatever units it was read in.
struct Box {
  LONG x, y, cx, cy;
  LONG right() const { return x + cx; }
  LONG top() const { return y + cy; }
  bool inside(LONG width, LONG height) const {
    return x >= 0 && y >= 0 && right() <= width && top() <= height;
  }
  bool overlaps(const Box& o) const {
    return x < o.right() && o.x < right() && y < o.top() && o.y < top();
  }
};

Box box_of(const DialogItemTemplate& item) { return {item.x, item.y, item.cx, item.cy}; }

// How the dialog is laid out, whatever its exact numbers: every control inside the dialog and
// none over another; the list on the left and most of the dialog; to its right one column of
// equal buttons, given top to bottom, that starts near the top of the list.
void expect_layout(const Box& dialog, const Box& list, const std::vector<Box>& top_to_bottom,
                   const char* units) {
  SCOPED_TRACE(units);
  std::vector<Box> all = top_to_bottom;
  all.insert(all.begin(), list);
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_TRUE(all[i].inside(dialog.cx, dialog.cy)) << "control " << i << " leaves the dialog";
    for (std::size_t j = i + 1; j < all.size(); ++j)
      EXPECT_FALSE(all[i].overlaps(all[j])) << "controls " << i << " and " << j << " overlap";
  }
  for (std::size_t i = 0; i < top_to_bottom.size(); ++i) {
    const Box& b = top_to_bottom[i];
    EXPECT_GT(b.x, list.right()) << "button " << i << " is not right of the list";
    EXPECT_EQ(b.x, top_to_bottom[0].x) << "button " << i << " is out of the column";
    EXPECT_EQ(std::make_pair(b.cx, b.cy), std::make_pair(top_to_bottom[0].cx, top_to_bottom[0].cy))
        << "button " << i << " differs in size";
    if (i > 0) {
      EXPECT_LT(b.top(), top_to_bottom[i - 1].y) << "button " << i << " is out of order";
    }
  }
  // The list is wider than the buttons and taller than the column; the column starts
  // within the list's height, near its top; the margins left and right match.
  EXPECT_GT(list.cx, 2 * top_to_bottom[0].cx);
  EXPECT_GT(list.cy, top_to_bottom.front().top() - top_to_bottom.back().y);
  EXPECT_LE(top_to_bottom.front().top(), list.top());
  EXPECT_GT(top_to_bottom.front().y, list.y + list.cy / 2);
  EXPECT_EQ(list.x, dialog.cx - top_to_bottom[0].right());
}

TEST_F(PackageDialog, TemplateHasTheControlsInTheirOrder) {
  const DialogTemplate t = package_dialog_template();
  EXPECT_EQ(t.id, 305);
  EXPECT_EQ(t.title, "Packages to Install");
  EXPECT_EQ(t.style & WS_VISIBLE, static_cast<ULONG>(WS_VISIBLE));
  EXPECT_EQ(t.frame_flags & (FCF_TITLEBAR | FCF_SYSMENU),
            static_cast<ULONG>(FCF_TITLEBAR | FCF_SYSMENU));
  // On the screen as a whole.
  EXPECT_TRUE((Box{pm_dialog_units_to_pixels_x(t.x), pm_dialog_units_to_pixels_y(t.y),
                   pm_dialog_units_to_pixels_x(t.cx), pm_dialog_units_to_pixels_y(t.cy)})
                  .inside(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
                          WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)));

  // The template's order is the tab order: list, OK, Select All, Deselect All, Cancel.
  ASSERT_EQ(t.items.size(), 5u);
  const std::vector<std::tuple<std::string, USHORT, std::string>> expected = {
      {WC_LISTBOX, kPackageListId, ""},
      {WC_BUTTON, kPackageOkId, "OK"},
      {WC_BUTTON, kPackageSelectAllId, "Select All"},
      {WC_BUTTON, kPackageDeselectAllId, "Deselect All"},
      {WC_BUTTON, kPackageCancelId, "Cancel"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const DialogItemTemplate& item = t.items[i];
    EXPECT_EQ(std::make_tuple(item.class_name, item.id, item.text), expected[i]);
    EXPECT_EQ(item.font, "9.WarpSans");
    if (i > 0) {
      EXPECT_EQ(item.style & 0xF, static_cast<ULONG>(BS_PUSHBUTTON));
      EXPECT_EQ(item.style & (WS_VISIBLE | WS_TABSTOP),
                static_cast<ULONG>(WS_VISIBLE | WS_TABSTOP));
      EXPECT_EQ(item.style & BS_DEFAULT, 0u);  // no default button
    }
  }
  EXPECT_EQ(t.items[0].style, static_cast<ULONG>(WS_VISIBLE | LS_MULTIPLESEL | LS_NOADJUSTPOS));
  // On screen the buttons read OK, Cancel, Select All, Deselect All from the top.
  expect_layout({0, 0, t.cx, t.cy}, box_of(t.items[0]),
                {box_of(t.items[1]), box_of(t.items[4]), box_of(t.items[2]), box_of(t.items[3])},
                "dialog units");
}

// The dialog as shown: the same layout in pixels, inside the frame's border and below its
// title bar, which no control may hide under.
TEST_F(PackageDialog, TheShownDialogKeepsItsControlsClearOfTheFrame) {
  RecordingSink boxes;
  choose([](HWND dialog, HWND list) {
    SWP frame{}, title{};
    EXPECT_TRUE(WinQueryWindowPos(dialog, &frame));
    EXPECT_TRUE(WinQueryWindowPos(WinWindowFromID(dialog, FID_TITLEBAR), &title));
    // The title bar runs along the top inside the frame's border.
    const LONG border = frame.cx - (title.x + title.cx);
    EXPECT_GT(border, 0);
    EXPECT_EQ(title.y + title.cy, frame.cy - border);
    auto box = [&](HWND hwnd) {
      SWP swp;
      EXPECT_TRUE(WinQueryWindowPos(hwnd, &swp));
      EXPECT_TRUE(WinIsWindowVisible(hwnd));
      return Box{swp.x - border, swp.y - border, swp.cx, swp.cy};
    };
    auto button = [&](USHORT id) { return box(agent::find_window(dialog, WC_BUTTON, id)); };
    // The area for the controls: inside the border, below the title bar.
    const Box area{0, 0, frame.cx - 2 * border, title.y - border};
    expect_layout(area, box(list),
                  {button(kPackageOkId), button(kPackageCancelId), button(kPackageSelectAllId),
                   button(kPackageDeselectAllId)},
                  "pixels");
    press(dialog, kPackageCancelId);
  });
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
