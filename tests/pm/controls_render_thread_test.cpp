// Rendering a window that belongs to another thread: each window paints on its own thread
// while the renderer waits, as the agent and the display do.
#include <cairo.h>
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/pm/core/window_internal.h"
#include "platform/pm/gpi/colors.h"
#include "platform/pm/gpi/render.h"
#include "platform/pm/pm.h"

namespace pmsfx::testing {
namespace {

MRESULT EXPENTRY plain_client(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Filled on the UI thread and handed to the test thread by value. The handles stay owned by the UI
// thread, which also destroys the windows.
struct UiWindows {
  HWND frame = NULLHANDLE;
  HWND text = NULLHANDLE;
  HWND slider = NULLHANDLE;
};

// Reads each pixel as one 32-bit word with red in bits 16 to 23, green in 8 to 15 and blue in 0 to
// 7; the top byte is ignored. Rows are found through the stride, which is in bytes and may exceed
// w * 4.
int count_color(cairo_surface_t* surface, gpi::Rgb color) {
  int n = 0, w = cairo_image_surface_get_width(surface),
      h = cairo_image_surface_get_height(surface);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                 y * cairo_image_surface_get_stride(surface));
    for (int x = 0; x < w; ++x) {
      std::uint32_t v = row[x];
      n += gpi::Rgb{static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                    static_cast<int>(v & 0xFF)} == color;
    }
  }
  return n;
}

TEST(RenderThreadTest, AnotherThreadsWindowsPaintOnTheirThreadWhileTheRendererWaits) {
  std::promise<UiWindows> ready;
  std::thread ui([&] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "RenderThreadClient", plain_client, 0, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
    HWND client = NULLHANDLE;
    UiWindows w;
    w.frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "RenderThreadClient", "Viewer", 0, 0, 0,
                                 &client);
    WinSetWindowPos(w.frame, HWND_TOP, 0, 0, 300, 200, SWP_SIZE | SWP_SHOW);
    w.text = WinCreateWindow(client, WC_STATIC, "Installing package 1 of 2", WS_VISIBLE | SS_TEXT,
                             10, 100, 250, 20, w.frame, HWND_TOP, 1, nullptr, nullptr);
    w.slider = WinCreateWindow(client, WC_SLIDER, "", WS_VISIBLE | SLS_READONLY | SLS_RIBBONSTRIP,
                               10, 40, 250, 24, w.frame, HWND_TOP, 2, nullptr, nullptr);
    WinSendMsg(w.slider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE),
               MPFROMLONG(120));
    // Released only once both controls exist and the arm stands at 120, so the test thread can't
    // render a half-built window.
    ready.set_value(w);
    // The loop has to keep running while the test thread renders and sends, because that work is
    // carried out here. WM_QUIT ends it, and the window goes before its queue.
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
    WinDestroyWindow(w.frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  });
  UiWindows w = ready.get_future().get();
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  ASSERT_TRUE(gpi::render_window(w.frame));
  int first_ribbon = 0, first_black = 0;
  {
    std::shared_ptr<WindowSurface> surface = pm_window_surface(w.frame);
    ASSERT_TRUE(surface);
    // The lock covers the pixel reads, and the enclosing block releases it before the next send
    // and render.
    std::lock_guard lock(surface->lock);
    auto* image = static_cast<cairo_surface_t*>(surface->cairo_surface);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(surface->width, 300);
    first_ribbon = count_color(image, gpi::kRibbon);
    first_black = count_color(image, gpi::kBlack);
  }
  EXPECT_GT(first_black, 50);
  // With the arm at 120, at least 100 columns of ribbon, 4 rows high, are expected.
  EXPECT_GT(first_ribbon, 100 * 4);
  // Moved on the window's thread (a cross-thread send), rendered again: a longer ribbon.
  WinSendMsg(w.slider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE),
             MPFROMLONG(230));
  ASSERT_TRUE(gpi::render_window(w.frame));
  {
    std::shared_ptr<WindowSurface> surface = pm_window_surface(w.frame);
    std::lock_guard lock(surface->lock);
    // The arm moved 230 - 120 = 110 pixels. Asking for 100 more columns of 4 rows leaves some
    // slack at the ends.
    EXPECT_GT(count_color(static_cast<cairo_surface_t*>(surface->cairo_surface), gpi::kRibbon),
              first_ribbon + 100 * 4);
  }
  // Ends the UI thread's loop; without it the join would wait forever.
  WinPostMsg(w.frame, WM_QUIT, nullptr, nullptr);
  ui.join();
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

}  // namespace
}  // namespace pmsfx::testing
