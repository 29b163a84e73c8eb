// Registered object classes: a store file of "class\tmodule" records on the boot drive.
#include <cstring>
#include <mutex>

#include "platform/wps/classes.h"
#include "platform/wps/object_store.h"

namespace pmsfx {
namespace {

constexpr const char* kShellModule = "PMWP";

// Held around each load of the class file and across a whole load, change and save, so two
// registrations cannot overwrite each other's record. load_classes and save_classes take no lock
// themselves, and the mutex is not recursive, so registered_class must not be called while it is
// held.
std::mutex classes_mutex;

std::string classes_path() {
  std::string p = kWpsClassesPath;
  p[0] = cp_boot_drive();
  return p;
}

struct Registered {
  std::string name, module;
};

// Reads the file anew on each call. Records without exactly two fields or with an empty name are
// dropped, and the next successful save then leaves them out of the file too.
std::vector<Registered> load_classes() {
  std::vector<Registered> classes;
  for (const std::vector<std::string>& fields : wps::read_store_file(classes_path()))
    if (fields.size() == 2 && !fields[0].empty()) classes.push_back({fields[0], fields[1]});
  return classes;
}

bool save_classes(const std::vector<Registered>& classes) {
  std::vector<std::vector<std::string>> records;
  for (const Registered& c : classes) records.push_back({c.name, c.module});
  return wps::write_store_file(classes_path(), records);
}

// Refuses null, empty text and any byte up to the space, so tabs and line ends too. Without the
// unsigned cast, characters above 0x7F could be negative and be refused as well.
bool plain_name(const char* text) {
  if (!text || !*text) return false;
  for (const char* p = text; *p; ++p)
    if (static_cast<unsigned char>(*p) <= ' ') return false;
  return true;
}

bool shell_class(std::string_view name) {
  for (std::string_view c : wps::shell_classes())
    if (c == name) return true;
  return false;
}

}  // namespace

bool wps::registered_class(std::string_view class_name) {
  std::lock_guard lock(classes_mutex);
  for (const Registered& c : load_classes())
    if (c.name == class_name) return true;
  return false;
}

}  // namespace pmsfx

using namespace pmsfx;

BOOL APIENTRY WinRegisterObjectClass(PCSZ pszClassName, PCSZ pszModName) {
  if (!plain_name(pszClassName) || !plain_name(pszModName)) return FALSE;
  // Nothing is stored for a shell class, so pszModName has no effect on it and the enumeration
  // does not list it a second time.
  if (shell_class(pszClassName)) return TRUE;  // already there
  std::lock_guard lock(classes_mutex);
  std::vector<Registered> classes = load_classes();
  bool found = false;
  // Registering a name again replaces its module in place, which keeps one record per name.
  for (Registered& c : classes)
    if (c.name == pszClassName) c.module = pszModName, found = true;
  if (!found) classes.push_back({pszClassName, pszModName});
  return save_classes(classes) ? TRUE : FALSE;
}

// Looks only at the stored records, so a name that is not in the file, as is usual for a shell
// class, gives FALSE.
BOOL APIENTRY WinDeregisterObjectClass(PCSZ pszClassName) {
  if (!pszClassName) return FALSE;
  std::lock_guard lock(classes_mutex);
  std::vector<Registered> classes = load_classes();
  for (size_t i = 0; i < classes.size(); ++i) {
    if (classes[i].name != pszClassName) continue;
    classes.erase(classes.begin() + static_cast<long>(i));
    return save_classes(classes) ? TRUE : FALSE;
  }
  return FALSE;
}

// Works in two calls: a null pObjClass returns TRUE with the needed size in *pulSize, and the
// second call fills the buffer. A buffer that is too small gives FALSE, again with the size.
// Classes registered between the two calls can raise it.
BOOL APIENTRY WinEnumObjectClasses(POBJCLASS pObjClass, PULONG pulSize) {
  if (!pulSize) return FALSE;
  std::vector<Registered> all;
  for (std::string_view c : wps::shell_classes()) all.push_back({std::string(c), kShellModule});
  {
    std::lock_guard lock(classes_mutex);
    for (Registered& c : load_classes()) all.push_back(std::move(c));
  }
  ULONG need = static_cast<ULONG>(all.size() * sizeof(OBJCLASS));
  // The 2 is for both terminating nulls: "WPUrl" in "PMWP" takes 5 + 4 + 2 = 11 bytes beside its
  // OBJCLASS.
  for (const Registered& c : all) need += static_cast<ULONG>(c.name.size() + c.module.size() + 2);
  // Must be worked out before the next line overwrites the caller's size.
  bool fits = pObjClass && *pulSize >= need;
  *pulSize = need;
  if (!fits) return pObjClass ? FALSE : TRUE;
  // The strings follow the record array in the same buffer, so the records' pointers are good only
  // as long as the caller keeps that buffer.
  char* text = reinterpret_cast<char*>(pObjClass + all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    OBJCLASS& record = pObjClass[i];
    record.pNext = i + 1 < all.size() ? &pObjClass[i + 1] : nullptr;
    record.pszClassName = text;
    std::memcpy(text, all[i].name.c_str(), all[i].name.size() + 1);
    text += all[i].name.size() + 1;
    record.pszModName = text;
    std::memcpy(text, all[i].module.c_str(), all[i].module.size() + 1);
    text += all[i].module.size() + 1;
  }
  return TRUE;
}
