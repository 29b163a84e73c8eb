// Workplace Shell objects for the installed product: folders, program objects, shadows and
// objects of other classes from the header's lists, each logged whether or not the shell
// accepted it.
#pragma once

namespace pmsfx {

// Setup string capacities, terminator included.
inline constexpr int kSetupCapacity = 200;
inline constexpr int kShadowSetupCapacity = 400;

// Processes folder_list, program_list, shadow_list and object_list in that order.
void create_desktop_objects();

// Each builds the setup string for one record and asks the shell for the object
// (replacing one with the same object id). A setup string that would not fit its buffer
// is refused: nothing is created. True when the shell created the object.
bool create_folder(const char* title, const char* icon_file, const char* location,
                   const char* object_id, const char* extra_setup);
bool create_program(const char* title, const char* program_file, const char* icon_file,
                    const char* location, const char* object_id, const char* extra_setup);
bool create_shadow(const char* title, const char* target, const char* location,
                   const char* object_id);
// An empty class creates nothing.
bool create_object(const char* title, const char* class_name, const char* location,
                   const char* object_id, const char* extra_setup);

}  // namespace pmsfx
