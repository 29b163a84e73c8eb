// Controls with the toolkit's fixed classes, styles, font and colours, and the window
// operations, each a thin wrapper of one or two PM calls. Boxes build on these; nothing here
// knows of boxes (top-level windows, which carry one, are made in event_loop.cpp).
#include "toolkit/widgets.h"

#include <cstdint>
#include <cstring>

namespace pmsfx {
namespace {

// Used here for the background of the combo box alone; the text and check controls take the pale
// gray from the header.
constexpr LONG kClrWhite = -2;

// With none, the control is created without a font of its own being set; the slider is the one
// that asks for this.
enum class Font { none, standard };

// A hidden control: child of HWND_OBJECT at 0,0, 2000 x 1000, no owner, top of the z-order.
HWND create_control(PCSZ window_class, PCSZ text, ULONG style, ULONG id, Font font) {
  // The styles include WS_VISIBLE, so it is the HWND_OBJECT parent that keeps the new window off
  // the screen until it gets a real one.
  HWND window = WinCreateWindow(HWND_OBJECT, window_class, text, style, 0, 0, kCreationWidth,
                                kCreationHeight, NULLHANDLE, HWND_TOP, id, nullptr, nullptr);
  // The font can only be set on an existing window, hence the check. Whether setting it worked is
  // not looked at: the caller gets the control either way.
  if (window != NULLHANDLE && font == Font::standard) bk_window_set_font(window, kToolkitFont);
  return window;
}

// Passes NULLHANDLE straight through, so a failed create_control can be wrapped without a check in
// between.
HWND with_colors(HWND window, LONG foreground, LONG background) {
  if (window != NULLHANDLE) bk_window_set_color(window, foreground, background);
  return window;
}

}  // namespace

HWND bk_container_new(ULONG id) {
  return create_control(WC_CONTAINER, nullptr, kContainerStyle, id, Font::standard);
}

HWND bk_text_new(PCSZ text, ULONG id) {
  return with_colors(create_control(WC_STATIC, text, kTextStyle, id, Font::standard), BK_CLR_BLACK,
                     BK_CLR_PALEGRAY);
}

HWND bk_mle_new(ULONG id) { return create_control(WC_MLE, "", kMleStyle, id, Font::standard); }

HWND bk_entryfield_new(PCSZ text, ULONG id) {
  return create_control(WC_ENTRYFIELD, text, kEntryFieldStyle, id, Font::standard);
}

// Same class as the plain entry field; only the style differs, 0x8002008C against 0x8002000C,
// where the extra bit 0x80 hides what is typed.
HWND bk_entryfield_password_new(PCSZ text, ULONG id) {
  return create_control(WC_ENTRYFIELD, text, kPasswordStyle, id, Font::standard);
}

HWND bk_combobox_new(PCSZ text, ULONG id) {
  return with_colors(create_control(WC_COMBOBOX, text, kComboBoxStyle, id, Font::standard),
                     BK_CLR_BLACK, kClrWhite);
}

HWND bk_button_new(PCSZ text, ULONG id) {
  return create_control(WC_BUTTON, text, kButtonStyle, id, Font::standard);
}

HWND bk_spinbutton_new(PCSZ text, ULONG id) {
  return create_control(WC_SPINBUTTON, text, kSpinButtonStyle, id, Font::standard);
}

HWND bk_slider_new(ULONG id) {
  return create_control(WC_SLIDER, nullptr, kSliderStyle, id, Font::none);
}

// Push buttons, check boxes and radio buttons share WC_BUTTON; the low style bits (0, 2 and 4)
// pick the kind.
HWND bk_checkbox_new(PCSZ text, ULONG id) {
  return with_colors(create_control(WC_BUTTON, text, kCheckBoxStyle, id, Font::standard),
                     BK_CLR_BLACK, BK_CLR_PALEGRAY);
}

HWND bk_radiobutton_new(PCSZ text, ULONG id) {
  return with_colors(create_control(WC_BUTTON, text, kRadioButtonStyle, id, Font::standard),
                     BK_CLR_BLACK, BK_CLR_PALEGRAY);
}

// With the id fixed at 0, two list boxes can be told apart by their handles but not by id.
HWND bk_listbox_new() {
  return create_control(WC_LISTBOX, nullptr, kListBoxStyle, 0, Font::standard);
}

BOOL bk_window_show(HWND window) {
  // The result of the focus change is dropped; the caller sees only whether the show succeeded.
  WinSetFocus(HWND_DESKTOP, window);
  // Without SWP_MOVE, SWP_SIZE or SWP_ZORDER the zeros and the NULLHANDLE are ignored, so
  // position, size and z-order stay.
  return WinSetWindowPos(window, NULLHANDLE, 0, 0, 0, 0, SWP_SHOW);
}

BOOL bk_window_hide(HWND window) { return WinShowWindow(window, FALSE); }

BOOL bk_window_destroy(HWND window) { return WinDestroyWindow(window); }

BOOL bk_window_set_font(HWND window, PCSZ font) {
  // strlen must not see a null pointer.
  if (font == nullptr) font = "";
  // The length counts the terminating zero: "9.WarpSans" has 10 characters and is passed as 11
  // bytes.
  return WinSetPresParam(window, PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(font) + 1),
                         const_cast<char*>(font));
}

BOOL bk_window_set_color(HWND window, LONG foreground, LONG background) {
  // Each colour index travels as one 32-bit value, whatever the width of LONG.
  std::int32_t fg = static_cast<std::int32_t>(foreground);
  std::int32_t bg = static_cast<std::int32_t>(background);
  BOOL a = WinSetPresParam(window, PP_FOREGROUNDCOLORINDEX, sizeof fg, &fg);
  BOOL b = WinSetPresParam(window, PP_BACKGROUNDCOLORINDEX, sizeof bg, &bg);
  // Both calls are made whatever the first returns, and the result is nonzero as soon as one of
  // them succeeded.
  return a | b;
}

// Moves only: a hidden window stays hidden, unlike with the two sizing functions below. PM counts
// y upwards from the parent's bottom edge.
BOOL bk_window_set_pos(HWND window, LONG x, LONG y) {
  return WinSetWindowPos(window, NULLHANDLE, x, y, 0, 0, SWP_MOVE);
}

BOOL bk_window_set_usize(HWND window, LONG width, LONG height) {
  return WinSetWindowPos(window, NULLHANDLE, 0, 0, width, height, SWP_SIZE | SWP_SHOW);
}

BOOL bk_window_set_pos_size(HWND window, LONG x, LONG y, LONG width, LONG height) {
  return WinSetWindowPos(window, NULLHANDLE, x, y, width, height, SWP_SIZE | SWP_MOVE | SWP_SHOW);
}

// Only the bits set in mask change, each taking its value from style: style 0 with mask 0x80
// clears that one bit.
BOOL bk_window_set_style(HWND window, ULONG style, ULONG mask) {
  return WinSetWindowBits(window, QWL_STYLE, style, mask);
}

MRESULT bk_window_set_icon(HWND window, ULONG icon_id) {
  // A NULLHANDLE module means the icon is looked up in the program's own resources.
  HPOINTER icon = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, icon_id);
  return WinSendMsg(window, WM_SETICON, MPFROMLONG(icon), MPVOID);
}

BOOL bk_window_set_text(HWND window, PCSZ text) { return WinSetWindowText(window, text); }

BOOL bk_window_enable(HWND window) { return WinEnableWindow(window, TRUE); }

BOOL bk_window_disable(HWND window) { return WinEnableWindow(window, FALSE); }

ULONG bk_checkbox_query(HWND window) {
  return LONGFROMMR(WinSendMsg(window, BM_QUERYCHECK, MPVOID, MPVOID));
}

ULONG bk_checkbox_set(HWND window, ULONG state) {
  // The mask keeps the value within the SHORT the message carries, so 0x10001 is sent as 1.
  return LONGFROMMR(WinSendMsg(window, BM_SETCHECK, MPFROMSHORT(state & 0xFFFF), MPVOID));
}

LONG bk_screen_width() { return WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN); }

LONG bk_screen_height() { return WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN); }

}  // namespace pmsfx
