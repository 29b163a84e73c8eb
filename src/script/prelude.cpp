#include "payload/payload_reader.h"
#include "script/script_host.h"

namespace pmsfx {
namespace {

// The constants every page script starts with, one per line, each ended by CR LF. Lines 72
// to 75 take the header's first four fields; the two tabs (lines 7 and 58) are part of it.
constexpr const char* kPreludeLines[] = {
    "/* REXX Script */",
    "BOXHORZ = 0",
    "BOXVERT = 1",
    "HWND_DESKTOP = 1",
    "HWND_OBJECT = 2",
    "BK_HWND_DESKTOP = 1",
    "BK_FCF_TITLEBAR = \tx2d(\"1\")",
    "BK_FCF_SYSMENU = x2d(\"2\")",
    "BK_FCF_MENU = x2d(\"4\")",
    "BK_FCF_SIZEBORDER = x2d(\"8\")",
    "BK_FCF_MINBUTTON = x2d(\"10\")",
    "BK_FCF_MAXBUTTON = x2d(\"20\")",
    "BK_FCF_MINMAX = inst_bitor(BK_FCF_MINBUTTON, BK_FCF_MAXBUTTON)",
    "BK_FCF_VERTSCROLL = x2d(\"40\")",
    "BK_FCF_HORZSCROLL = x2d(\"80\")",
    "BK_FCF_DLGBORDER = x2d(\"100\")",
    "BK_FCF_BORDER = x2d(\"200\")",
    "BK_FCF_SHELLPOSITION = x2d(\"400\")",
    "BK_FCF_TASKLIST = x2d(\"800\")",
    "BK_FCF_NOBYTEALIGN = x2d(\"1000\")",
    "BK_FCF_NOMOVEWITHOWNER = x2d(\"2000\")",
    "BK_FCF_ICON = x2d(\"4000\")",
    "BK_FCF_ACCELTABLE = x2d(\"8000\")",
    "BK_FCF_SYSMODAL = x2d(\"10000\")",
    "BK_FCF_SCREENALIGN = x2d(\"20000\")",
    "BK_FCF_MOUSEALIGN = x2d(\"40000\")",
    "BK_FCF_PALETTE_NORMAL = x2d(\"80000\")",
    "BK_FCF_PALETTE_HELP = x2d(\"100000\")",
    "BK_FCF_PALETTE_POPUPODD = x2d(\"200000\")",
    "BK_FCF_PALETTE_POPUPEVEN = x2d(\"400000\")",
    "BK_FCF_HIDEBUTTON = x2d(\"1000000\")",
    "BK_FCF_HIDEMAX = x2d(\"1000020\")",
    "BK_FCF_STANDARD = x2d(\"cc3f\")",
    "BK_DT_LEFT = x2d(\"00000000\")",
    "BK_DT_QUERYEXTENT = x2d(\"00000002\")",
    "BK_DT_UNDERSCORE = x2d(\"00000010\")",
    "BK_DT_STRIKEOUT = x2d(\"00000020\")",
    "BK_DT_TEXTATTRS = x2d(\"00000040\")",
    "BK_DT_EXTERNALLEADING = x2d(\"00000080\")",
    "BK_DT_CENTER = x2d(\"00000100\")",
    "BK_DT_RIGHT = x2d(\"00000200\")",
    "BK_DT_TOP = x2d(\"00000000\")",
    "BK_DT_VCENTER = x2d(\"00000400\")",
    "BK_DT_BOTTOM = x2d(\"00000800\")",
    "BK_DT_HALFTONE = x2d(\"00001000\")",
    "BK_DT_MNEMONIC = x2d(\"00002000\")",
    "BK_DT_WORDBREAK = x2d(\"00004000\")",
    "BK_DT_ERASERECT = x2d(\"00008000\")",
    "BK_CLR_ERROR = -255",
    "BK_CLR_NOINDEX = -254",
    "BK_CLR_FALSE = -5",
    "BK_CLR_TRUE = -4",
    "BK_CLR_DEFAULT = -3",
    "BK_CLR_WHITE = -2",
    "BK_CLR_BLACK = -1",
    "BK_CLR_BACKGROUND = 0",
    "BK_CLR_BLUE = 1",
    "BK_CLR_RED\t= 2",
    "BK_CLR_PINK = 3",
    "BK_CLR_GREEN = 4",
    "BK_CLR_CYAN = 5",
    "BK_CLR_YELLOW = 6",
    "BK_CLR_NEUTRAL = 7",
    "BK_CLR_DARKGRAY = 8",
    "BK_CLR_DARKBLUE = 9",
    "BK_CLR_DARKRED = 10",
    "BK_CLR_DARKPINK = 11",
    "BK_CLR_DARKGREEN = 12",
    "BK_CLR_DARKCYAN = 13",
    "BK_CLR_BROWN = 14",
    "BK_CLR_PALEGRAY = 15",
    "INSTALLER_APPLICATION = \"%s\"",
    "INSTALLER_VERSION = \"%s\"",
    "INSTALLER_TITLE = \"%s\"",
    "INSTALLER_PATH = \"%s\"",
    "TRUE = 1",
    "FALSE = 0",
};

// The value as it goes between the prelude's double quotes: a quote doubled, which REXX
// reads as one quote inside the string.
std::string quoted_value(std::string_view value) {
  std::string text;
  text.reserve(value.size());
  for (char c : value) {
    text += c;
    // The loop has already copied the quote, so this adds the second one: 3" disk becomes 3""
    // disk. Without it the value would end the REXX string early.
    if (c == '"') text += '"';
  }
  return text;
}

}  // namespace

// Fills the placeholders by position, not by name, so the order of the fields must match the order
// of the four INSTALLER_ lines in the table.
std::string build_prelude(std::string_view app_name, std::string_view app_version,
                          std::string_view installer_title, std::string_view default_path) {
  const std::string_view fields[] = {app_name, app_version, installer_title, default_path};
  std::size_t next_field = 0;
  std::string prelude;
  prelude.reserve(2600);
  for (std::string_view line : kPreludeLines) {
    // Only the first placeholder of a line is filled, and once four fields are used a further one
    // would be copied as it stands. The search runs over the table line, not the inserted value,
    // so a %s inside a title stays as text. With version 1.2 the line becomes INSTALLER_VERSION =
    // "1.2".
    if (std::size_t at = line.find("%s"); at != std::string_view::npos && next_field < 4) {
      prelude.append(line.substr(0, at));
      prelude += quoted_value(fields[next_field++]);
      prelude.append(line.substr(at + 2));
    } else {
      prelude.append(line);
    }
    // The last line gets its CR LF too, so text appended to the prelude starts on a line of its
    // own.
    prelude += "\r\n";
  }
  return prelude;
}

// Uses the values payload_header holds at the time of the call, so the header must be filled in
// first.
std::string build_prelude() {
  return build_prelude(payload_header.app_name, payload_header.app_version,
                       payload_header.installer_title, payload_header.default_path);
}

}  // namespace pmsfx
