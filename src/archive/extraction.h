// The extraction driver: turns the positioned package archive into files, or one named file
// of package 0 into a file in the temporary directory or into a text in memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/extraction_state.h"
#include "platform/pm/pm.h"

namespace pmsfx {

// How the driver reaches the destination files of the layer above. open creates the
// entry's parents and directory entries, asks before replacing an existing file and opens
// the new one: a handle of 0 or more to write to, or a negative value when nothing is to be
// written (directories, kept files, failures it has reported, a status other than 0).
// write and close work on the handles open returns; when left null they are the C
// runtime's write and close on file descriptors.
struct DestinationHandler {
  int (*open)(const char* name, std::uint32_t attributes) = nullptr;
  // The bytes written; below 0 on failure (minus the OS/2 error where the handler knows it).
  long (*write)(int handle, const void* data, std::size_t n) = nullptr;
  void (*close)(int handle) = nullptr;
  // The window that receives WM_USER (sent, not posted) for every file entry: the install
  // window. Null, or a null handle: no notification.
  HWND (*progress_window)() = nullptr;
  // Makes the temporary directory the current drive and directory (single-file
  // extractions). Null: the current directory stays.
  void (*enter_temp_directory)() = nullptr;
  // Before an entry whose name uses USERDIR is written: creates and checks the user path.
  // False when it cannot (reported, ExtractionStatus set): nothing of the entry is written.
  // Null: no check.
  bool (*check_user_path)() = nullptr;
};

// Installs the handler (the install layer does it once before extracting).
void set_destination_handler(const DestinationHandler& handler);
const DestinationHandler& destination_handler();

// Sets every decoder and reader state to zero and ExtractionStatus, overwrite_all and the
// engine's other flags to 0. Run after locate_package and before extract_package.
void reset_engine();

// Extracts the package that locate_package positioned. With a null name_filter every entry,
// otherwise only the entry whose path equals it regardless of letter case. Failures are
// reported through error_box and install_state. An entry name that entry_name_damage
// refuses, as stored or after USERDIR replacement, and a header cut short by the archive's
// end make the archive damaged: the extraction stops there, nothing of that entry is
// written, and a running installation ends as failed. Returns 0.
int extract_package(const char* name_filter);

// The same over any archive window (set_archive_window): the builder's tools and the tests.
int extract_archive(const char* name_filter);

// Takes the file name out of package 0 into the temporary directory, which stays the
// current drive and directory. Returns 0.
int extract_to_temp(const char* name);

// Appends the bytes of the file name of package 0 to text, a zero-terminated text in a
// malloc block whose length is *length - 2 (length is the text's length plus 2). Returns
// the text: a new block when anything was appended (the old one is then freed), the same
// block otherwise; *length is updated.
char* extract_to_memory(const char* name, char* text, std::uint32_t* length);

// Installs the interrupt handler (SIGINT sets ExtractionStatus to 255; the entry loop shows
// "\nUser break\n"). extract_package installs it itself. A program that watches its signals
// itself (host_signals.h) gets no handler: its watcher calls interrupt_extraction instead.
void install_interrupt_handler();

// What the interrupt handler does, for a signal watcher: the extraction in progress stops
// with status 255 and its thread shows "\nUser break\n".
void interrupt_extraction();

// True when the name filter of the calling thread's last extraction met an entry of the
// archive (the file is in the package).
bool last_extraction_found();

}  // namespace pmsfx
