// The classes the shell knows and the folders that exist from the start.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/wps/wps.h"

namespace pmsfx::wps {

struct StandardFolder {
  const char* object_id;
  const char* title;
  const char* location;  // empty for the desktop and the hidden folder
  HOBJECT handle;
};

// The standard folder with this object id (case not significant), or null.
const StandardFolder* standard_folder(std::string_view object_id);

// The shell's own classes, folders first.
std::vector<std::string_view> shell_classes();
// True when the class has been registered with WinRegisterObjectClass.
bool registered_class(std::string_view class_name);

// Handles of stored objects start here, above the standard folders'.
inline constexpr HOBJECT kFirstObjectHandle = 0x20001;

}  // namespace pmsfx::wps
