/*
 * Answers which object classes and standard folders the shell has, from constant tables. The class
 * checks search the two class tables, and wps_known_class turns to the registered classes, which
 * are read from a file, only when neither table has the name. The tables never change, so
 * searching them needs no lock, and the pointers and views handed out stay valid while the program
 * runs.
 */
#include "platform/wps/classes.h"

#include <algorithm>
#include <iterator>

namespace pmsfx {
namespace wps {
namespace {

// The third field names the parent by object id: "<WP_DRIVES>" lies in "<WP_OS2SYS>", which lies
// in "<WP_DESKTOP>", where the chain ends. Handles must be unique and stay below
// kFirstObjectHandle.
constexpr StandardFolder kStandardFolders[] = {
    {"<WP_DESKTOP>", "Desktop", "", 0x10001},
    {"<WP_OS2SYS>", "OS/2 System", "<WP_DESKTOP>", 0x10002},
    {"<WP_CONFIG>", "System Setup", "<WP_OS2SYS>", 0x10003},
    {"<WP_PROMPTS>", "Command Prompts", "<WP_OS2SYS>", 0x10004},
    {"<WP_DRIVES>", "Drives", "<WP_OS2SYS>", 0x10005},
    {"<WP_START>", "Startup", "<WP_OS2SYS>", 0x10006},
    {"<WP_GAMES>", "Games", "<WP_OS2SYS>", 0x10007},
    {"<WP_TOOLS>", "Productivity", "<WP_OS2SYS>", 0x10008},
    {"<WP_TEMPS>", "Templates", "<WP_DESKTOP>", 0x10009},
    {"<WP_INFO>", "Information", "<WP_DESKTOP>", 0x1000A},
    {"<WP_PROGRAMSFOLDER>", "Programs", "<WP_DESKTOP>", 0x1000B},
    {"<WP_CONNECTIONSFOLDER>", "Connections", "<WP_DESKTOP>", 0x1000C},
    {"<WP_ASSISTANCE>", "Assistance Center", "<WP_DESKTOP>", 0x1000D},
    {"<WP_NOWHERE>", "Nowhere", "", 0x1000E},
};

// Classes whose objects hold other objects.
constexpr std::string_view kFolderClasses[] = {"WPFolder", "WPStartup", "WPTemplates",
                                               "WPUrlFolder", "WPDrives"};
// A name belongs in one of the two tables only, or shell_classes would list it twice.
constexpr std::string_view kOtherClasses[] = {
    "WPProgram",      "WPProgramFile",   "WPShadow",  "WPUrl",       "WPDataFile",
    "WPIcon",         "WPPointer",       "WPBitmap",  "WPLaunchPad", "WPColorPalette",
    "WPFontPalette",  "WPSchemePalette", "WPPrinter", "WPClock",     "WPSystem",
    "WPKeyboard",     "WPMouse",         "WPSound",   "WPCountry",   "WPShredder",
    "WPMinWinViewer", "WPWinConfig",     "WPSpool",   "WPPower",     "WPDisk",
};

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts are needed since toupper is undefined for negative values other than EOF. "<wp_games>"
// matches "<WP_GAMES>".
bool same_id(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::vector<std::string_view> shell_classes() {
  std::vector<std::string_view> all(std::begin(kFolderClasses), std::end(kFolderClasses));
  all.insert(all.end(), std::begin(kOtherClasses), std::end(kOtherClasses));
  return all;
}

// The result points into the constant table, so the caller must not free it.
const StandardFolder* standard_folder(std::string_view object_id) {
  for (const StandardFolder& f : kStandardFolders)
    if (same_id(f.object_id, object_id)) return &f;
  return nullptr;
}

}  // namespace wps

// SOM class names are case-sensitive, as on OS/2.
bool wps_folder_class(std::string_view class_name) {
  // Registered classes are not looked up here, so a class added by WinRegisterObjectClass can be
  // known without counting as a folder.
  return std::find(std::begin(wps::kFolderClasses), std::end(wps::kFolderClasses), class_name) !=
         std::end(wps::kFolderClasses);
}

bool wps_known_class(std::string_view class_name) {
  // The file lookup comes last, which spares built-in names a read of the drive.
  return wps_folder_class(class_name) ||
         std::find(std::begin(wps::kOtherClasses), std::end(wps::kOtherClasses), class_name) !=
             std::end(wps::kOtherClasses) ||
         wps::registered_class(class_name);
}

}  // namespace pmsfx
