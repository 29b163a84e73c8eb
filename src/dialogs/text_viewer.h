// The text file viewer: a file of package 0 shown read-only in a window of its own, on a
// thread of its own with its own message queue, next to the wizard pages.
#pragma once

#include "platform/pm/pm.h"

namespace pmsfx {

inline constexpr const char* kViewerClass = "VIEW";
inline constexpr USHORT kViewerMleId = 999;
inline constexpr ULONG kViewerFrameFlags = 0xC3B;
inline constexpr ULONG kViewerStackSize = 32768;
// Bytes handed to a multi-line edit control per import.
inline constexpr ULONG kImportChunk = 1024;

// inst_viewfile: copies name into the request buffer and starts the viewer thread; returns
// at once. False when the thread could not be started.
bool start_viewer(const char* name);

// The viewer thread's body; its argument is the request buffer's address.
void APIENTRY viewer_thread(ULONG request);

// Registers "VIEW", creates the frame titled name with its text control and loads the file
// name from the current directory.
void view_file(const char* name, HAB anchor);

MRESULT EXPENTRY viewer_window_proc(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2);

// Loads the file at path (an OS/2 path) into the multi-line edit control mle in chunks of
// kImportChunk bytes through buffer, which becomes the control's transfer buffer and must
// outlive it; false when the file cannot be opened (the control stays as it was).
bool import_file_into_mle(HWND mle, const char* path, BYTE (&buffer)[kImportChunk]);

// Called on the viewer's thread once its window is up and its text loaded (--screenshots
// pictures it then); null for none.
void set_viewer_shown_hook(void (*hook)());

// The viewer's text control (0 while no viewer is open) and the thread of the last viewer.
HWND viewer_mle();
// Waits until the last viewer thread has ended (tests).
void join_viewer_thread();

}  // namespace pmsfx
