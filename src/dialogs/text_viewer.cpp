// The text file viewer's thread, window class "VIEW" and its text control.
#include "dialogs/text_viewer.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "common/messages.h"
#include "install/destination.h"
#include "install/engine_guard.h"
#include "install/installer_engine.h"
#include "install/run.h"
#include "install/run_state.h"
#include "payload/variables.h"
#include "platform/cp/cp.h"

namespace pmsfx {
namespace {

// The file name handed to the viewer thread.
char viewer_request[kPathCapacity];
// One viewer at a time: its text control, the sizing border and the transfer buffer.
std::atomic<HWND> viewer_text{0};
LONG border_cx = 0;
LONG border_cy = 0;
BYTE viewer_buffer[kImportChunk];

std::atomic<void (*)()> shown_hook{nullptr};

std::mutex thread_mutex;
TID viewer_tid = 0;

// PP_FONTNAMESIZE "9.Warpsans" as a presentation parameter block.
struct FontParam {
  ULONG cb;
  ULONG id;
  ULONG value_cb;
  char value[12];
};

// Puts the text control over the client area: at the client's place in the frame (inside the
// sizing border) with the client's size.
void fit_text_to_client(HWND client) {
  SWP area;
  if (!viewer_text || !WinQueryWindowPos(client, &area)) return;
  WinSetWindowPos(viewer_text, HWND_TOP, area.x, area.y, area.cx, area.cy, SWP_MOVE | SWP_SIZE);
}

}  // namespace

bool start_viewer(const char* name) {
  std::lock_guard lock(thread_mutex);
  if (viewer_tid) {
    // The last viewer's thread is waited for before its state is reused.
    if (DosWaitThread(&viewer_tid, DCWW_NOWAIT) == ERROR_THREAD_NOT_TERMINATED) return false;
    viewer_tid = 0;
  }
  std::snprintf(viewer_request, sizeof viewer_request, "%s", name ? name : "");
  TID tid = 0;
  if (DosCreateThread(&tid, viewer_thread,
                      static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(viewer_request)),
                      CREATE_READY | STACK_SPARSE, kViewerStackSize) != NO_ERROR)
    return false;
  viewer_tid = tid;
  return true;
}

void join_viewer_thread() {
  TID tid;
  {
    std::lock_guard lock(thread_mutex);
    tid = viewer_tid;
    viewer_tid = 0;
  }
  if (tid) DosWaitThread(&tid, DCWW_WAIT);
}

HWND viewer_mle() { return viewer_text; }

void set_viewer_shown_hook(void (*hook)()) { shown_hook = hook; }

void APIENTRY viewer_thread(ULONG request) {
  const char* name = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(request));
  HAB anchor = WinInitialize(0);
  HMQ queue = WinCreateMsgQueue(anchor, 0);
  {
    // The temporary directory stays current until the file is loaded and deleted.
    EngineHold hold;
    register_destination_handler();
    extract_to_temp(name);
    view_file(name, anchor);
    DosDelete(name);
  }
  if (auto hook = shown_hook.load()) hook();
  QMSG msg;
  while (WinGetMsg(anchor, &msg, NULLHANDLE, 0, 0)) WinDispatchMsg(anchor, &msg);
  viewer_text = 0;
  WinSendMsg(current_installation().install_window, kViewerClosedMessage, nullptr, nullptr);
  WinDestroyMsgQueue(queue);
  WinTerminate(anchor);
}

void view_file(const char* name, HAB anchor) {
  WinRegisterClass(anchor, kViewerClass, viewer_window_proc, CS_SIZEREDRAW, 32);
  ULONG flags = kViewerFrameFlags;
  HWND client = 0;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE | WS_MAXIMIZED, &flags, kViewerClass,
                                  name, 0, NULLHANDLE, 0, &client);

  FontParam font{};
  font.cb = sizeof(ULONG) * 2 + 11;
  font.id = PP_FONTNAMESIZE;
  font.value_cb = 11;
  std::memcpy(font.value, "9.Warpsans", 11);
  HWND mle = WinCreateWindow(frame, WC_MLE, "",
                             WS_VISIBLE | MLS_READONLY | MLS_WORDWRAP | MLS_BORDER | MLS_VSCROLL, 0,
                             0, 100, 100, frame, HWND_TOP, kViewerMleId, nullptr, &font);
  viewer_text = mle;
  // The frame was maximised while it was built, before the text control existed: the control
  // takes the client's size now, and from every WM_SIZE after.
  fit_text_to_client(client);
  WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_MAXIMIZE | SWP_SHOW);
  WinShowWindow(mle, TRUE);
  if (!mle) {
    info_box("Error %lu while creating MLE window.",
             static_cast<unsigned long>(WinGetLastError(anchor)));
    return;
  }
  import_file_into_mle(mle, name, viewer_buffer);
}

MRESULT EXPENTRY viewer_window_proc(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE:
      border_cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
      border_cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
      return nullptr;
    case WM_SIZE:
      fit_text_to_client(window);
      break;
  }
  return WinDefWindowProc(window, msg, mp1, mp2);
}

}  // namespace pmsfx
