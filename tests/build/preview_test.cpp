// pmsfx-build preview of a small product built with the real stub: every reachable page
// pictured once under its name and button path, the page graph in index.html, a failing and a
// missing page shown with their diagnostic, and the layout pitfall reported as a warning.
#include <gtest/gtest.h>

#include "build_test_util.h"

namespace pmsfx::test {
namespace {

const char* const kFirstPage =
    "parse arg previous\r\n"
    "frame = bk_window_new(HWND_DESKTOP, \"Preview\", inst_bitor(BK_FCF_TITLEBAR, "
    "BK_FCF_DLGBORDER))\r\n"
    "row = bk_box_new(BOXHORZ, 0)\r\n"
    "call bk_box_pack_start frame, row, 0, 0, TRUE, TRUE, 0\r\n"
    "picture = bk_bitmap_new(100)\r\n"
    "call bk_window_set_bitmap picture, 2001\r\n"
    "call bk_box_pack_start row, picture, 100, 275, FALSE, FALSE, 5\r\n"
    "column = bk_box_new(BOXVERT, 5)\r\n"
    "call bk_box_pack_start row, column, 0, 0, TRUE, TRUE, 0\r\n"
    "call bk_box_pack_start column, bk_text_new(\"Welcome\", 710), 300, 30, TRUE, FALSE, 5\r\n"
    "text = bk_text_new(\"This installs App.\" || \"0d0a\"x || \"Press Next.\", 700)\r\n"
    "call bk_box_pack_start column, text, 300, 190, TRUE, TRUE, 5\r\n"
    "buttons = bk_box_new(BOXHORZ, 0)\r\n"
    "call bk_box_pack_start column, buttons, 0, 0, TRUE, FALSE, 0\r\n"
    "call bk_box_pack_start buttons, bk_button_new(\"~Next >\", 101), 80, 30, FALSE, FALSE, 5\r\n"
    "call bk_box_pack_start buttons, bk_button_new(\"~Broken\", 102), 80, 30, FALSE, FALSE, 5\r\n"
    "call bk_box_pack_start buttons, bk_button_new(\"~Missing\", 103), 80, 30, FALSE, FALSE, 5\r\n"
    "call inst_setbutton 101, \"page2.cmd\"\r\n"
    "call inst_setbutton 102, \"broken.cmd\"\r\n"
    "call inst_setbutton 103, \"missing.cmd\"\r\n"
    "call bk_window_set_pos_size frame, 100, 100, 420, 360\r\n"
    "call bk_window_show frame\r\n"
    "call inst_setwindow frame\r\n"
    "return 0\r\n";

const char* const kSecondPage =
    "parse arg previous\r\n"
    "frame = bk_window_new(HWND_DESKTOP, \"Second\", inst_bitor(BK_FCF_TITLEBAR, "
    "BK_FCF_DLGBORDER))\r\n"
    "column = bk_box_new(BOXVERT, 5)\r\n"
    "call bk_box_pack_start frame, column, 0, 0, TRUE, TRUE, 0\r\n"
    "call bk_box_pack_start column, bk_button_new(\"~Finish\", 101), 80, 30, FALSE, FALSE, 5\r\n"
    "call bk_box_pack_start column, bk_button_new(\"~Help\", 105), 80, 30, FALSE, FALSE, 5\r\n"
    "call bk_box_pack_start column, bk_button_new(\"~Install\", 106), 80, 30, FALSE, FALSE, 5\r\n"
    "call inst_setbutton 101, \"exit\"\r\n"
    "call inst_setbutton 106, \"install.cmd\"\r\n"
    "call inst_setbutton 104, \"page1.cmd\"\r\n"
    "call bk_window_set_pos_size frame, 100, 100, 300, 150\r\n"
    "call bk_window_show frame\r\n"
    "call inst_setwindow frame\r\n"
    "if previous <> 0 then call bk_window_destroy previous\r\n"
    "return 0\r\n";

// A page that starts the run, and the page that follows it.
std::string simple_page(const std::string& title, const std::string& extra) {
  return "parse arg previous\r\n"
         "frame = bk_window_new(HWND_DESKTOP, \"" +
         title +
         "\", BK_FCF_TITLEBAR)\r\n"
         "call bk_box_pack_start frame, bk_text_new(\"" +
         title +
         "\", 700), 200, 30, TRUE, TRUE, 5\r\n"
         "call bk_window_set_pos_size frame, 100, 100, 300, 100\r\n"
         "call bk_window_show frame\r\n"
         "call inst_setwindow frame\r\n"
         "if previous <> 0 then call bk_window_destroy previous\r\n" +
         extra + "return 0\r\n";
}

// Builds the installer of the pages written under dir/pages with one program file; empty
// when the builder fails.
fs::path build_app(const TempDir& dir) {
  write_file(dir / "prog" / "APP.EXE", "program");
  write_file(dir / "product.toml",
             "[product]\nname = \"App\"\ntitle = \"App Setup\"\ndefault_path = 'C:\\APP'\n"
             "pages = \"pages\"\n[[package]]\nname = \"Program\"\nsource = \"prog\"\n");
  const fs::path setup = dir / "setup";
  RunResult r = run_builder({"build", (dir / "product.toml").string(), "-o", setup.string(), "-q"},
                            dir.path());
  EXPECT_EQ(r.code, 0) << r.err;
  return r.code == 0 ? setup : fs::path();
}

TEST(BuildPreview, PicturesEveryPageOnceAndIndexesTheGraph) {
  TempDir dir;
  write_file(dir / "pages" / "page1.cmd", kFirstPage);
  write_file(dir / "pages" / "page2.cmd", kSecondPage);
  write_file(dir / "pages" / "broken.cmd", "say \"unfinished\r\nreturn 0\r\n");
  write_file(dir / "pages" / "install.cmd",
             simple_page("Installing", "call inst_start \"done.cmd\"\r\n"));
  write_file(dir / "pages" / "done.cmd", simple_page("Done", ""));
  const fs::path setup = build_app(dir);
  ASSERT_FALSE(setup.empty());
  const fs::path out = dir / "preview";
  RunResult r = run_builder({"preview", setup.string(), "-o", out.string()}, dir.path());
  ASSERT_EQ(r.code, 0) << r.err;
  // Without --with-run no installation runs: the page inst_start names follows at once.
  for (const char* png :
       {"page1.png", "page2_101.png", "install_101-106.png", "done_101-106-run.png"}) {
    ASSERT_TRUE(fs::exists(out / png)) << png << "\n" << r.out << r.err;
    EXPECT_EQ(read_file(out / png).substr(0, 4), "\x89PNG");
  }
  EXPECT_FALSE(fs::exists(out / ".preview-scratch")) << "the scratch drives are gone";
  const std::string index = read_file(out / "index.html");
  // The graph: page 1's buttons lead on, page 2's Finish ends the program, its Help button is
  // bound to nothing, and its binding 104 has no button on screen.
  EXPECT_NE(index.find("&rarr; <a href=\"#page2.cmd\">page2.cmd</a>"), std::string::npos) << index;
  EXPECT_NE(index.find("ends the program"), std::string::npos);
  EXPECT_NE(index.find("button 105 \"~Help\" <span class=\"note\">(leads nowhere"),
            std::string::npos);
  EXPECT_NE(index.find("button 104 &rarr; <a href=\"#page1.cmd\">page1.cmd</a> <span "
                       "class=\"note\">(leads nowhere: no such button on screen)"),
            std::string::npos);
  EXPECT_NE(index.find("<img src=\"page2_101.png\""), std::string::npos);
  EXPECT_NE(index.find("\"(after inst_start, run skipped)\" &rarr; <a href=\"#done.cmd\">"),
            std::string::npos)
      << index;
  // The failing pages, each with what went wrong.
  EXPECT_NE(index.find("broken.cmd (failed)"), std::string::npos);
  EXPECT_NE(index.find("missing.cmd (failed)"), std::string::npos);
  EXPECT_NE(index.find("no page missing.cmd in package 0"), std::string::npos);
  EXPECT_NE(index.find("Error 6 running &quot;broken.cmd&quot;"), std::string::npos) << index;
  // The picture with vgrow FALSE beside the column pushes the column's texts above the
  // window; the text of two lines is named as well.
  EXPECT_NE(r.err.find("warning: page1.cmd: control #5 id=710 \"Welcome\" lies outside"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("warning: page1.cmd: control #5 id=700 \"This installs App.\\r\\nPress "
                       "Next.\" lies outside"),
            std::string::npos)
      << r.err;
  EXPECT_NE(index.find("class=\"warn\">page1.cmd: control"), std::string::npos);
}

TEST(BuildPreview, WithRunAndAResponseFileTheCheckLetsTheRunStartAndItsNextPageFollow) {
  // The page after page 1 starts the run only when page 1's box was checked: the response
  // file's check step is applied on page 1 before Next is pressed.
  TempDir dir;
  write_file(dir / "pages" / "page1.cmd",
             "parse arg previous\r\n"
             "frame = bk_window_new(HWND_DESKTOP, \"Agree\", BK_FCF_TITLEBAR)\r\n"
             "column = bk_box_new(BOXVERT, 5)\r\n"
             "call bk_box_pack_start frame, column, 0, 0, TRUE, TRUE, 0\r\n"
             "box = bk_checkbox_new(\"~Agree\", 201)\r\n"
             "call bk_box_pack_start column, box, 200, 30, TRUE, FALSE, 5\r\n"
             "call bk_box_pack_start column, bk_button_new(\"~Next\", 101), 80, 30, FALSE, FALSE, "
             "5\r\n"
             "call inst_setbutton 101, \"install.cmd\"\r\n"
             "call inst_savevar \"AGREE\", box\r\n"
             "call bk_window_set_pos_size frame, 100, 100, 300, 150\r\n"
             "call bk_window_show frame\r\n"
             "call inst_setwindow frame\r\n"
             "return 0\r\n");
  write_file(dir / "pages" / "install.cmd",
             "agreed = inst_querycheck(inst_findvar(\"AGREE\"))\r\n" +
                 simple_page("Installing", "if agreed = 1 then call inst_start \"done.cmd\"\r\n"));
  write_file(dir / "pages" / "done.cmd", simple_page("Done", ""));
  write_file(dir / "agree.rsp", "check 201\npress 101\n");
  const fs::path setup = build_app(dir);
  ASSERT_FALSE(setup.empty());
  const fs::path out = dir / "preview";
  RunResult r = run_builder({"preview", setup.string(), "-o", out.string(), "--with-run",
                             "--response", (dir / "agree.rsp").string()},
                            dir.path());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(out / "install_101.png")) << r.out << r.err;
  EXPECT_TRUE(fs::exists(out / "done_101-run.png")) << r.out << r.err;
  const std::string index = read_file(out / "index.html");
  EXPECT_NE(index.find("\"(after the installation run)\" &rarr; <a href=\"#done.cmd\">"),
            std::string::npos)
      << index;
  EXPECT_EQ(index.find("(failed)"), std::string::npos) << index;
  EXPECT_FALSE(fs::exists(out / ".preview-scratch")) << "the scratch drives are gone";
}

TEST(BuildPreview, RefusesWhatItCannotPreview) {
  TempDir dir;
  RunResult r =
      run_builder({"preview", (dir / "nothing").string(), "-o", (dir / "o").string()}, dir.path());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot open"), std::string::npos) << r.err;
  r = run_builder({"preview", (dir / "nothing").string()}, dir.path());
  EXPECT_EQ(r.code, 2);
}

}  // namespace
}  // namespace pmsfx::test
