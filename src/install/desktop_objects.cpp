#include "install/desktop_objects.h"

#include <string>

#include "install/header_lists.h"
#include "install/install_log.h"
#include "install/selection.h"
#include "payload/payload_reader.h"
#include "payload/variables.h"
#include "platform/wps/wps.h"

namespace pmsfx {
namespace {

bool present(const char* field) { return field && *field; }

// The id of the object that the last create put in the place of an existing object of that
// id (the caller's text, read before its next create); null when it replaced none.
const char* replaced_id = nullptr;

// Asks the shell for the object unless its setup string would not fit the buffer the
// object kind allows (capacity includes the terminator).
bool create(const char* class_name, const char* title, const std::string& setup,
            const char* location, int capacity, const char* object_id) {
  replaced_id = nullptr;
  if (setup.size() + 1 > static_cast<std::size_t>(capacity)) return false;
  const bool taken = present(object_id) && WinQueryObject(object_id) != 0;
  if (WinCreateObject(class_name, title, setup.c_str(), location, CO_REPLACEIFEXISTS) == 0)
    return false;
  if (taken) replaced_id = object_id;
  return true;
}

}  // namespace

bool create_folder(const char* title, const char* icon_file, const char* location,
                   const char* object_id, const char* extra_setup) {
  std::string setup;
  if (present(icon_file)) setup += std::string("ICONFILE=") + icon_file;
  if (present(object_id)) setup += std::string(";OBJECTID=") + object_id;
  if (present(extra_setup)) setup += std::string(";") + extra_setup;
  return create("WPFolder", title, setup, location, kSetupCapacity, object_id);
}

bool create_program(const char* title, const char* program_file, const char* icon_file,
                    const char* location, const char* object_id, const char* extra_setup) {
  std::string setup = std::string("EXENAME=") + program_file;
  if (present(icon_file)) setup += std::string(";ICONFILE=") + icon_file;
  if (present(object_id)) setup += std::string(";OBJECTID=") + object_id;
  if (present(extra_setup)) setup += std::string(";") + extra_setup;
  return create("WPProgram", title, setup, location, kSetupCapacity, object_id);
}

bool create_shadow(const char* title, const char* target, const char* location,
                   const char* object_id) {
  std::string setup = std::string("SHADOWID=") + target;
  if (present(object_id)) setup += std::string(";OBJECTID=") + object_id;
  setup += ";";
  return create("WPShadow", title, setup, location, kShadowSetupCapacity, object_id);
}

bool create_object(const char* title, const char* class_name, const char* location,
                   const char* object_id, const char* extra_setup) {
  if (!present(class_name)) return false;
  std::string setup;
  if (present(object_id)) setup += std::string("OBJECTID=") + object_id;
  if (present(object_id) && present(extra_setup)) setup += ";";
  if (present(extra_setup)) setup += extra_setup;
  return create(class_name, title, setup, location, kSetupCapacity, object_id);
}

namespace {

using RecordAction = void (*)(const ListRecord& record);

// Expands the whole list, then splits it; every record of a selected package is created
// and logged.
void process_list(const std::string& list, int separator_count, RecordAction action) {
  if (list.empty()) return;
  split_records(expand_placeholders(list), separator_count, [action](const ListRecord& record) {
    if (package_record_applies(record_package_number(record.fields[0].c_str()))) action(record);
    return true;
  });
}

const char* field(const ListRecord& record, int index) {
  return record.fields[static_cast<std::size_t>(index)].c_str();
}

// After the object's log line: an object that took the place of another of its id is named,
// so that an uninstall leaves it in place.
void note_replaced() {
  if (replaced_id) write_wps_replaced_line(replaced_id);
}

void folder_record(const ListRecord& r) {
  create_folder(field(r, 1), field(r, 2), field(r, 3), field(r, 4), field(r, 5));
  install_log_printf("<WPSFolderAdd>,%s,%s,%s,%s,%s\r\n", field(r, 1), field(r, 2), field(r, 3),
                     field(r, 4), field(r, 5));
  note_replaced();
}

void program_record(const ListRecord& r) {
  create_program(field(r, 1), field(r, 2), field(r, 3), field(r, 4), field(r, 5), field(r, 6));
  install_log_printf("<WPSProgramAdd>,%s,%s,%s,%s,%s,%s\r\n", field(r, 1), field(r, 2), field(r, 3),
                     field(r, 4), field(r, 5), field(r, 6));
  note_replaced();
}

void shadow_record(const ListRecord& r) {
  create_shadow(field(r, 1), field(r, 2), field(r, 3), field(r, 4));
  install_log_printf("<WPSShadowAdd>,%s,%s,%s,%s\r\n", field(r, 1), field(r, 2), field(r, 3),
                     field(r, 4));
  note_replaced();
}

void object_record(const ListRecord& r) {
  create_object(field(r, 1), field(r, 2), field(r, 3), field(r, 4), field(r, 5));
  install_log_printf("<WPSObjectAdd>,%s,%s,%s,%s,%s\r\n", field(r, 1), field(r, 2), field(r, 3),
                     field(r, 4), field(r, 5));
  note_replaced();
}

}  // namespace

void create_desktop_objects() {
  process_list(payload_header.folder_list, 6, folder_record);
  process_list(payload_header.program_list, 7, program_record);
  process_list(payload_header.shadow_list, 5, shadow_record);
  process_list(payload_header.object_list, 6, object_record);
}

}  // namespace pmsfx
