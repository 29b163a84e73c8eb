// The Workplace Shell stand-in: WinCreateObject and a few companions over an object store
// kept in a text file on the boot drive (pmsfx::kWpsStorePath), so objects persist from one
// run to the next and a user can list what an installation created.
//
// An object has a class, a title, a setup string of KEY=VALUE items separated by ";", a
// location and, when its setup string holds OBJECTID=<...>, an object id by which it can be
// found, replaced and used as a location. The standard folders (<WP_DESKTOP>, <WP_OS2SYS>,
// <WP_PROGRAMSFOLDER>, ...) exist from the start and are not stored.
//
// WinCreateObject fails (handle 0) for an unknown class, a location that is neither a folder's
// object id nor an existing directory path, a shadow whose SHADOWID names neither an object id
// nor an existing path, an object id that exists already under CO_FAILIFEXISTS, or when the
// store cannot be written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp/cp.h"
#include "platform/os2_bool.h"

typedef std::uint32_t HOBJECT;  // 0 is no object

// What WinCreateObject does when an object with the same object id exists.
#define CO_FAILIFEXISTS 0     // fail
#define CO_REPLACEIFEXISTS 1  // the new object takes the old one's place (objects inside stay)
#define CO_UPDATEIFEXISTS 2   // the old object takes the new setup items (and the new title)

HOBJECT APIENTRY WinCreateObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString,
                                 PCSZ pszLocation, ULONG ulFlags);
// The object with this object id ("<WP_DESKTOP>", case not significant), or 0.
HOBJECT APIENTRY WinQueryObject(PCSZ pszObjectID);
// Removes a stored object (standard folders cannot be removed).
BOOL APIENTRY WinDestroyObject(HOBJECT hObject);
// Adds setup items to a stored object.
BOOL APIENTRY WinSetObjectData(HOBJECT hObject, PCSZ pszSetupString);

// Classes. The shell's own classes live in the module PMWP and cannot be deregistered; a
// registered class (kept in pmsfx::kWpsClassesPath) names its module, which is not loaded:
// objects of it are kept like any other object. A class name has no blanks or control
// characters.
BOOL APIENTRY WinRegisterObjectClass(PCSZ pszClassName, PCSZ pszModName);
BOOL APIENTRY WinDeregisterObjectClass(PCSZ pszClassName);
struct OBJCLASS {
  OBJCLASS* pNext;
  PSZ pszClassName;
  PSZ pszModName;
};
typedef OBJCLASS* POBJCLASS;
// Fills the buffer with a list of every class (the shell's first, then the registered ones
// in registration order), the texts behind the records. *pulSize: in the buffer's size, out
// the size needed; with a null buffer or one too small only the size is set (FALSE when the
// buffer was too small).
BOOL APIENTRY WinEnumObjectClasses(POBJCLASS pObjClass, PULONG pulSize);

namespace pmsfx {

// Where registered classes are kept, with '@' standing for the boot drive letter.
inline constexpr const char* kWpsClassesPath = "@:\\OS2\\PMSFX\\CLASSES.WPS";

// Where the store lives, with '@' standing for the boot drive letter.
inline constexpr const char* kWpsStorePath = "@:\\OS2\\PMSFX\\OBJECTS.WPS";

struct WpsObject {
  HOBJECT handle = 0;
  std::string object_id;  // empty when the object has none
  std::string class_name;
  std::string title;
  std::string location;
  std::string setup;  // as given
};

// The store's objects in creation order (a replaced object keeps its place). Empty when the
// store does not exist or the boot drive is not mapped.
std::vector<WpsObject> wps_objects();
// The same, false when the store is there but cannot be read whole (objects then holds what
// could be read).
bool wps_read_objects(std::vector<WpsObject>& objects);

// One line per stored object, "id\tclass\ttitle\tlocation\tsetup\n"; tabs, line breaks and
// backslashes inside a field are written as "\t", "\n" and "\\". Returns 0.
int wps_list_objects(std::FILE* out);

// Splits a setup string into its KEY=VALUE items, in order; empty items are skipped, an item
// without "=" has an empty value, keys are upper-cased.
std::vector<std::pair<std::string, std::string>> wps_parse_setup(std::string_view setup);

// The store's OS/2 path for the current boot drive.
std::string wps_store_path();

// The known classes (the shell's and the registered ones), and whether objects of a class
// can hold other objects.
bool wps_known_class(std::string_view class_name);
bool wps_folder_class(std::string_view class_name);

}  // namespace pmsfx
