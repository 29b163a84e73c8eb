// --screenshots DIR: a PNG of every visible top-level window whenever a page has been built
// and whenever a dialog or message box opens.
#pragma once

#include <string>

namespace pmsfx {

// The folder the pictures go to; empty (the default) takes none.
void set_screenshot_folder(const std::string& folder);
bool screenshots_wanted();

// Writes DIR/NNNN-occasion-K.png for the K-th visible top-level window (top of the z-order
// first); NNNN counts the occasions of the run. Failures to write are ignored. Each picture
// also gets a line in DIR/index.txt (begun afresh by the run's first picture), fields
// separated by tabs: file name, page script, window title, kind ("box" or "dialog" for the
// box or dialog whose opening took the picture, "page" for every other window).
void take_screenshots(const char* occasion);

// The page script the pictures from now on belong to: the page last run.
void set_screenshot_page(const char* page);

// Without a response file: pictures of the dialogs and message boxes as they open. A box
// whose only button is OK is closed at once when headless, as it would be without this.
void install_screenshot_answerers(bool headless);

}  // namespace pmsfx
