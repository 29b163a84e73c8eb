// --screenshots DIR: a PNG of every visible top-level window whenever a page has been built
// and whenever a dialog or message box opens.
#pragma once

#include <string>

namespace pmsfx {

// The folder the pictures go to; empty (the default) takes none.
void set_screenshot_folder(const std::string& folder);
bool screenshots_wanted();

// Writes DIR/NNNN-occasion-K.png for the K-th visible top-level window (top of the z-order
// first); NNNN counts the occasions of the run. Failures to write are ignored.
void take_screenshots(const char* occasion);

// Without a response file: pictures of the dialogs and message boxes as they open. A box
// whose only button is OK is closed at once when headless, as it would be without this.
void install_screenshot_answerers(bool headless);

}  // namespace pmsfx
