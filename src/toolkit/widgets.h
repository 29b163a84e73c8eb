// Control creation and window operations of the toolkit.
//
// Every control is created hidden, as a child of HWND_OBJECT at 0,0 with size 2000 x 1000, no
// owner, at the top of the z-order; packing it into a box (box.h) gives it its parent and
// place. The classes, styles, font and colours below are what gives the installer its look.
// The operations check nothing: an invalid handle makes the PM call fail and its result is
// returned as it is.
#pragma once

#include "platform/pm/pm.h"

namespace pmsfx {

// The toolkit's standard font.
inline constexpr const char* kToolkitFont = "9.WarpSans";

// Colour indexes the controls, boxes and group frames use (the script constants BK_CLR_*).
inline constexpr LONG BK_CLR_BLACK = -1;
inline constexpr LONG BK_CLR_PALEGRAY = 15;

// Styles of the controls (WS_VISIBLE included).
// CCS_SINGLESEL | CCS_AUTOPOSITION | CCS_READONLY
inline constexpr ULONG kContainerStyle = 0x8000002C;
inline constexpr ULONG kTextStyle = 0x80000001;  // SS_TEXT, left and top aligned
// Tab stop, word wrap, border, vertical scroll bar, read-only, tab key ignored.
inline constexpr ULONG kMleStyle = 0x80020037;
inline constexpr ULONG kEntryFieldStyle = 0x8002000C;  // tab stop, ES_AUTOSCROLL | ES_MARGIN
inline constexpr ULONG kPasswordStyle = 0x8002008C;    // as above plus ES_UNREADABLE
inline constexpr ULONG kComboBoxStyle = 0x80010002;    // WS_GROUP, CBS_DROPDOWN
inline constexpr ULONG kButtonStyle = 0x80000000;      // BS_PUSHBUTTON
inline constexpr ULONG kSpinButtonStyle = 0x80000010;  // SPBS_MASTER
inline constexpr ULONG kSliderStyle = 0x80000000;
inline constexpr ULONG kCheckBoxStyle = 0x80000002;     // BS_AUTOCHECKBOX
inline constexpr ULONG kRadioButtonStyle = 0x80000004;  // BS_AUTORADIOBUTTON
inline constexpr ULONG kListBoxStyle = 0x80000004;      // LS_NOADJUSTPOS
inline constexpr ULONG kBitmapStyle = 0x80000001;       // a static that becomes SS_BITMAP later
inline constexpr ULONG kBitmapFileStyle = 0x80000000;

// Size every control and box has until its first layout.
inline constexpr LONG kCreationWidth = 2000;
inline constexpr LONG kCreationHeight = 1000;

// Controls. Each returns the new window, NULLHANDLE when PM made none.
HWND bk_container_new(ULONG id);
HWND bk_text_new(PCSZ text, ULONG id);
HWND bk_mle_new(ULONG id);
HWND bk_entryfield_new(PCSZ text, ULONG id);
HWND bk_entryfield_password_new(PCSZ text, ULONG id);
HWND bk_combobox_new(PCSZ text, ULONG id);
HWND bk_button_new(PCSZ text, ULONG id);
HWND bk_spinbutton_new(PCSZ text, ULONG id);
HWND bk_slider_new(ULONG id);
HWND bk_checkbox_new(PCSZ text, ULONG id);
HWND bk_radiobutton_new(PCSZ text, ULONG id);
HWND bk_listbox_new();  // always id 0

// Window operations; each returns the PM call's result.
BOOL bk_window_show(HWND window);
BOOL bk_window_hide(HWND window);
BOOL bk_window_destroy(HWND window);
BOOL bk_window_set_font(HWND window, PCSZ font);
BOOL bk_window_set_color(HWND window, LONG foreground, LONG background);
BOOL bk_window_set_pos(HWND window, LONG x, LONG y);
BOOL bk_window_set_usize(HWND window, LONG width, LONG height);
BOOL bk_window_set_pos_size(HWND window, LONG x, LONG y, LONG width, LONG height);
BOOL bk_window_set_style(HWND window, ULONG style, ULONG mask);
MRESULT bk_window_set_icon(HWND window, ULONG icon_id);
BOOL bk_window_set_text(HWND window, PCSZ text);
BOOL bk_window_enable(HWND window);
BOOL bk_window_disable(HWND window);
ULONG bk_checkbox_query(HWND window);             // 0 unchecked, 1 checked
ULONG bk_checkbox_set(HWND window, ULONG state);  // low 16 bits of state; previous state
LONG bk_screen_width();
LONG bk_screen_height();

}  // namespace pmsfx
