// WinCreateObject and its companions over the object store.
#include <cctype>
#include <mutex>

#include "platform/wps/classes.h"
#include "platform/wps/object_store.h"

namespace pmsfx {
namespace {

using wps::StandardFolder;

// One store change at a time within the process.
std::mutex store_mutex;

// The size test comes first so that the loop can index b by a's positions. The casts to unsigned
// char matter because std::toupper is undefined for negative char values.
bool same_id(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// When OBJECTID occurs more than once the last one wins, which is how WinSetObjectData can change
// an id by appending items. The result is empty without such an item or when the last one has no
// value.
std::string object_id_of(const std::string& setup) {
  std::string id;
  for (const auto& [key, value] : wps_parse_setup(setup))
    if (key == "OBJECTID") id = value;
  return id;
}

// The last item wins here too. The wanted key must be in upper case, since wps_parse_setup
// upper-cases the keys it returns.
std::string value_of(const std::string& setup, const char* wanted) {
  std::string v;
  for (const auto& [key, value] : wps_parse_setup(setup))
    if (key == wanted) v = value;
  return v;
}

// Index of the stored object with this id, or -1.
long find_id(const std::vector<WpsObject>& objects, const std::string& id) {
  // Objects without an id are passed over, so an empty id matches nothing here.
  for (size_t i = 0; i < objects.size(); ++i)
    if (!objects[i].object_id.empty() && same_id(objects[i].object_id, id))
      return static_cast<long>(i);
  return -1;
}

long find_handle(const std::vector<WpsObject>& objects, HOBJECT h) {
  for (size_t i = 0; i < objects.size(); ++i)
    if (objects[i].handle == h) return static_cast<long>(i);
  return -1;
}

// With directory set, a plain file at the path does not count; otherwise a file or a directory
// will do.
bool path_exists(const std::string& path, bool directory) {
  FILESTATUS3 fs;
  if (DosQueryPathInfo(path.c_str(), FIL_STANDARD, &fs, sizeof fs) != NO_ERROR) return false;
  return !directory || (fs.attrFile & FILE_DIRECTORY);
}

bool id_exists(const std::vector<WpsObject>& objects, const std::string& id) {
  return wps::standard_folder(id) || find_id(objects, id) >= 0;
}

// A location is a folder's object id or the path of an existing directory.
bool valid_location(const std::vector<WpsObject>& objects, const std::string& location) {
  if (location.empty()) return false;
  // The first character decides the kind: '<' means an object id, and anything else is looked up
  // as a directory path. A stored object qualifies only when its class can hold others.
  if (location[0] == '<') {
    if (wps::standard_folder(location)) return true;
    long i = find_id(objects, location);
    return i >= 0 && wps_folder_class(objects[static_cast<size_t>(i)].class_name);
  }
  return path_exists(location, true);
}

// One above the highest handle in use, or kFirstObjectHandle for an empty store. With stored
// handles first and first + 5 the result is first + 6; gaps left by destroyed objects are not
// filled.
HOBJECT next_handle(const std::vector<WpsObject>& objects) {
  HOBJECT h = wps::kFirstObjectHandle;
  for (const WpsObject& o : objects)
    if (o.handle >= h) h = o.handle + 1;
  return h;
}

// Puts a ";" between the parts only when needed: "A=1" and "B=2" give "A=1;B=2". The new items
// must come last so that they override earlier ones with the same key.
std::string joined_setup(const std::string& old_setup, const std::string& more) {
  if (old_setup.empty() || old_setup.back() == ';') return old_setup + more;
  return old_setup + ";" + more;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> wps_parse_setup(std::string_view setup) {
  std::vector<std::pair<std::string, std::string>> items;
  size_t start = 0;
  // The last item has no ";" after it, so end becomes the size and start the size plus one, which
  // ends the loop. "a=1;;b" gives A with "1" and B with an empty value.
  while (start <= setup.size()) {
    size_t end = setup.find(';', start);
    if (end == std::string_view::npos) end = setup.size();
    std::string_view item = setup.substr(start, end - start);
    start = end + 1;
    if (item.empty()) continue;
    // Only the first "=" separates, so a value may contain more of them. Without one, eq is npos
    // and the whole item becomes the key.
    size_t eq = item.find('=');
    std::string key(item.substr(0, eq));
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    items.emplace_back(
        key, eq == std::string_view::npos ? std::string() : std::string(item.substr(eq + 1)));
  }
  return items;
}

// Takes store_mutex, which is not recursive, so code that already holds the lock must call
// wps::load_store directly.
std::vector<WpsObject> wps_objects() {
  std::lock_guard lock(store_mutex);
  return wps::load_store();
}

bool wps_read_objects(std::vector<WpsObject>& objects) {
  std::lock_guard lock(store_mutex);
  bool ok = true;
  objects = wps::load_store(&ok);
  return ok;
}

int wps_list_objects(std::FILE* out) {
  for (const WpsObject& o : wps_objects())
    std::fprintf(out, "%s\t%s\t%s\t%s\t%s\n", wps::escape(o.object_id).c_str(),
                 wps::escape(o.class_name).c_str(), wps::escape(o.title).c_str(),
                 wps::escape(o.location).c_str(), wps::escape(o.setup).c_str());
  return 0;
}

}  // namespace pmsfx

using namespace pmsfx;

HOBJECT APIENTRY WinCreateObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString,
                                 PCSZ pszLocation, ULONG ulFlags) {
  if (!pszClassName || !wps_known_class(pszClassName) || !pszLocation) return 0;
  // Leaves only the three CO_ values, so the default case of the switch below can only be
  // CO_REPLACEIFEXISTS.
  if (ulFlags > CO_UPDATEIFEXISTS) return 0;
  WpsObject o;
  o.class_name = pszClassName;
  o.title = pszTitle ? pszTitle : "";
  o.setup = pszSetupString ? pszSetupString : "";
  o.location = pszLocation;
  o.object_id = object_id_of(o.setup);

  // Held from the load to the save, so that no other thread's change falls between them and gets
  // overwritten.
  std::lock_guard lock(store_mutex);
  bool readable = true;
  std::vector<WpsObject> objects = wps::load_store(&readable);
  // A partly read store must not go on to save_store, which would drop the records that were not
  // read.
  if (!readable || !valid_location(objects, o.location)) return 0;
  if (!o.object_id.empty() && same_id(o.object_id, o.location)) return 0;  // not inside itself
  if (o.class_name == "WPShadow") {
    std::string target = value_of(o.setup, "SHADOWID");
    // The empty test must come first, because target[0] then decides between an object id and a
    // path.
    if (target.empty() ||
        !(target[0] == '<' ? id_exists(objects, target) : path_exists(target, false)))
      return 0;
  }

  // An object without an id cannot clash with another, so it is always appended, whatever the
  // flags say.
  long existing = o.object_id.empty() ? -1 : find_id(objects, o.object_id);
  if (!o.object_id.empty() && wps::standard_folder(o.object_id))
    return 0;  // those stay as they are
  if (existing >= 0) {
    WpsObject& old = objects[static_cast<size_t>(existing)];
    switch (ulFlags) {
      case CO_FAILIFEXISTS:
        return 0;
      case CO_UPDATEIFEXISTS:
        if (old.class_name != o.class_name) return 0;
        // The old object keeps its handle, location and place in the list; an empty new title
        // leaves the old one.
        old.setup = joined_setup(old.setup, o.setup);
        if (!o.title.empty()) old.title = o.title;
        // Copied back so that the return below yields the existing handle.
        o = old;
        break;
      default:  // CO_REPLACEIFEXISTS: the new object in the old one's place
        // The old object is still in the list here, so the replacement gets a higher handle and
        // the old handle no longer finds anything.
        o.handle = next_handle(objects);
        old = o;
        break;
    }
  } else {
    o.handle = next_handle(objects);
    objects.push_back(o);
  }
  // The caller gets a handle only once the store is written.
  return wps::save_store(objects) ? o.handle : 0;
}

HOBJECT APIENTRY WinQueryObject(PCSZ pszObjectID) {
  if (!pszObjectID) return 0;
  // Standard folders are answered first, without reading the store.
  if (const wps::StandardFolder* f = wps::standard_folder(pszObjectID)) return f->handle;
  std::vector<WpsObject> objects = wps_objects();
  long i = find_id(objects, pszObjectID);
  return i >= 0 ? objects[static_cast<size_t>(i)].handle : 0;
}

BOOL APIENTRY WinDestroyObject(HOBJECT hObject) {
  std::lock_guard lock(store_mutex);
  bool readable = true;
  std::vector<WpsObject> objects = wps::load_store(&readable);
  long i = readable ? find_handle(objects, hObject) : -1;  // a store read in part is not rewritten
  if (i < 0) return FALSE;
  objects.erase(objects.begin() + i);
  return wps::save_store(objects) ? TRUE : FALSE;
}

BOOL APIENTRY WinSetObjectData(HOBJECT hObject, PCSZ pszSetupString) {
  if (!pszSetupString) return FALSE;
  std::lock_guard lock(store_mutex);
  bool readable = true;
  std::vector<WpsObject> objects = wps::load_store(&readable);
  long i = readable ? find_handle(objects, hObject) : -1;  // a store read in part is not rewritten
  if (i < 0) return FALSE;
  WpsObject& o = objects[static_cast<size_t>(i)];
  o.setup = joined_setup(o.setup, pszSetupString);
  // Taken from the joined string, so an OBJECTID among the new items replaces the earlier one, and
  // other changes keep the id.
  std::string id = object_id_of(o.setup);
  // Restating the object's own id is allowed, but taking one in use elsewhere is refused. The
  // changes so far are in the local list only, so returning here leaves the file as it was.
  if (!same_id(id, o.object_id) && !id.empty() && id_exists(objects, id)) return FALSE;
  o.object_id = id;
  return wps::save_store(objects) ? TRUE : FALSE;
}
