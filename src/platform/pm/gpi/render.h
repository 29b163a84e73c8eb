// Rendering of a top-level window onto its surface: the window and every visible descendant,
// parents before children and each set of siblings from the bottom of the z-order up, each
// clipped to its own rectangle and its parents' as PM clips them. Windows of the standard
// classes and the program's own classes paint themselves on WM_PAINT (sent, so each paints
// on its own thread); the frame, its title bar, system menu, min/max buttons and scroll bars
// are drawn here.
#pragma once

#include <string>

#include "platform/pm/pm.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace pmsfx::gpi {

// Renders `top` (a child of the desktop, or any window as if it were one) into its
// per-top-level surface, sized to the window; false when it is not a window or has no area.
bool render_window(HWND top);

// Renders `hwnd` (any window: its own tree) into a new image surface the caller destroys;
// null when it is not a window or has no area.
cairo_surface_t* render_to_surface(HWND hwnd);

// Renders `hwnd` (any window) and writes a PNG exactly the window's size. False on failure.
bool write_window_png(HWND hwnd, const std::string& path);

// Whether a window of `top`'s tree has painted since `top` was last rendered (its WM_PAINT
// came from an invalidation, outside a render): the surface is then out of date, and a live
// display renders again.
bool needs_render(HWND top);
// Notes that `hwnd` painted outside a render (called by the paint entry points).
void note_paint_outside_render(HWND hwnd);

// The render target of `hwnd` while it is being rendered (null otherwise), with the
// window's top-left corner at the origin and its visible part as the clip.
cairo_t* render_target(HWND hwnd);

// The rendered surface of a top-level window (null before the first render); valid until
// the next render of that window. Access it under the WindowSurface lock.
cairo_surface_t* rendered_surface(HWND top);

}  // namespace pmsfx::gpi
