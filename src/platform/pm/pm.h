// The Presentation Manager stand-in: OS/2's Win and Gpi calls, headless for now.
//
// Declared in the global namespace with OS/2's own names, as OS/2 programs expect. Windows
// belong to the thread that created them; every thread that creates windows or runs a modal
// loop owns an anchor block and a message queue. WinSendMsg to another thread's window blocks
// until that thread processes it (in WinGetMsg, WinPeekMsg, a modal loop, or while it waits on
// a send of its own), so two threads sending to each other never deadlock.
//
// Coordinates are those of PM: a window's position is its lower-left corner relative to the
// lower-left corner of its parent, y grows upwards, sizes are in pixels.
//
// Differences from OS/2 worth knowing: ULONG and LONG are the host's `long` types (as REXX's
// rexxsaa.h declares them), while handles (HWND, HAB, ...) are 32-bit. MPARAM and MRESULT are
// pointer-sized. Class names are strings ("#1" for the frame class), not atoms.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Basic types (the same definitions and guards as rexxsaa.h; the common ones are shared with
// platform/cp/cp.h).

#include "platform/os2_bool.h"
#include "platform/os2_types.h"

typedef BOOL* PBOOL;
#ifndef EXPENTRY
#define EXPENTRY
#endif

// 32-bit handles; 0 is "no handle".
typedef std::uint32_t LHANDLE;
#define NULLHANDLE ((LHANDLE)0)
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HWND;
typedef HWND* PHWND;
typedef LHANDLE HPS;
typedef LHANDLE HBITMAP;
typedef LHANDLE HPOINTER;
typedef LHANDLE HENUM;
typedef LHANDLE HMODULE;
typedef LHANDLE HDC;
typedef ULONG ERRORID;
typedef LONG COLOR;

// Message parameters and results: pointer-sized, so a pointer passes through unchanged.
typedef void* MPARAM;
typedef MPARAM* PMPARAM;
typedef void* MRESULT;
typedef MRESULT* PMRESULT;

typedef MRESULT(EXPENTRY* PFNWP)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---------------------------------------------------------------------------------------------
// Packing and unpacking of 16- and 32-bit values.

#define MAKEULONG(l, h) \
  ((ULONG)(((std::uint32_t)(USHORT)(l)) | (((std::uint32_t)(USHORT)(h)) << 16)))
#define MAKELONG(l, h) ((LONG)(std::int32_t)MAKEULONG(l, h))
#define MAKEUSHORT(l, h) ((USHORT)(((USHORT)(UCHAR)(l)) | (((USHORT)(UCHAR)(h)) << 8)))
#define LOUSHORT(l) ((USHORT)((std::uintptr_t)(l)&0xFFFF))
#define HIUSHORT(l) ((USHORT)(((std::uintptr_t)(l) >> 16) & 0xFFFF))
#define LOUCHAR(w) ((UCHAR)((w)&0xFF))
#define HIUCHAR(w) ((UCHAR)(((USHORT)(w) >> 8) & 0xFF))

#define MPVOID ((MPARAM)0)
#define MPFROMP(p) ((MPARAM)(p))
#define MPFROMHWND(hwnd) ((MPARAM)(std::uintptr_t)(HWND)(hwnd))
#define MPFROMCHAR(ch) ((MPARAM)(std::uintptr_t)(USHORT)(ch))
#define MPFROMSHORT(s) ((MPARAM)(std::uintptr_t)(USHORT)(s))
#define MPFROM2SHORT(s1, s2) ((MPARAM)(std::uintptr_t)MAKEULONG(s1, s2))
#define MPFROMSH2CH(s, uch1, uch2) ((MPARAM)(std::uintptr_t)MAKEULONG(s, MAKEUSHORT(uch1, uch2)))
#define MPFROMLONG(l) ((MPARAM)(std::uintptr_t)(std::uint32_t)(l))

#define PVOIDFROMMP(mp) ((PVOID)(mp))
#define HWNDFROMMP(mp) ((HWND)(std::uintptr_t)(mp))
#define CHAR1FROMMP(mp) ((UCHAR)((std::uintptr_t)(mp)&0xFF))
#define CHAR2FROMMP(mp) ((UCHAR)(((std::uintptr_t)(mp) >> 8) & 0xFF))
#define CHAR3FROMMP(mp) ((UCHAR)(((std::uintptr_t)(mp) >> 16) & 0xFF))
#define CHAR4FROMMP(mp) ((UCHAR)(((std::uintptr_t)(mp) >> 24) & 0xFF))
#define SHORT1FROMMP(mp) ((USHORT)((std::uintptr_t)(mp)&0xFFFF))
#define SHORT2FROMMP(mp) ((USHORT)(((std::uintptr_t)(mp) >> 16) & 0xFFFF))
#define LONGFROMMP(mp) ((ULONG)(std::uint32_t)(std::uintptr_t)(mp))

#define MRFROMP(p) ((MRESULT)(p))
#define MRFROMSHORT(s) ((MRESULT)(std::uintptr_t)(USHORT)(s))
#define MRFROM2SHORT(s1, s2) ((MRESULT)(std::uintptr_t)MAKEULONG(s1, s2))
#define MRFROMLONG(l) ((MRESULT)(std::uintptr_t)(std::uint32_t)(l))
#define PVOIDFROMMR(mr) ((PVOID)(mr))
#define SHORT1FROMMR(mr) ((USHORT)((std::uintptr_t)(mr)&0xFFFF))
#define SHORT2FROMMR(mr) ((USHORT)(((std::uintptr_t)(mr) >> 16) & 0xFFFF))
#define LONGFROMMR(mr) ((ULONG)(std::uint32_t)(std::uintptr_t)(mr))

// ---------------------------------------------------------------------------------------------
// Structures.

typedef struct _POINTL {
  LONG x;
  LONG y;
} POINTL, *PPOINTL;

typedef struct _RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
} RECTL, *PRECTL;
typedef RECTL WRECT, *PWRECT;

typedef struct _SIZEL {
  LONG cx;
  LONG cy;
} SIZEL, *PSIZEL;

typedef struct _QMSG {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  ULONG time;
  POINTL ptl;
  ULONG reserved;
} QMSG, *PQMSG;

typedef struct _SWP {
  ULONG fl;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  HWND hwndInsertBehind;
  HWND hwnd;
  ULONG ulReserved1;
  ULONG ulReserved2;
} SWP, *PSWP;

// WM_SETWINDOWPARAMS / WM_QUERYWINDOWPARAMS: how window text travels to and from a procedure.
typedef struct _WNDPARAMS {
  ULONG fsStatus;  // WPM_ flags: which fields are set or wanted
  ULONG cchText;
  PSZ pszText;
  ULONG cbPresParams;
  PVOID pPresParams;
  ULONG cbCtlData;
  PVOID pCtlData;
} WNDPARAMS, *PWNDPARAMS;
#define WPM_TEXT 0x0001
#define WPM_CTLDATA 0x0002
#define WPM_PRESPARAMS 0x0004
#define WPM_CCHTEXT 0x0008
#define WPM_CBCTLDATA 0x0010
#define WPM_CBPRESPARAMS 0x0020

// Control data of a frame created with WinCreateWindow(WC_FRAME, ...).
typedef struct _FRAMECDATA {
  USHORT cb;
  ULONG flCreateFlags;
  HMODULE hmodResources;
  USHORT idResources;
} FRAMECDATA, *PFRAMECDATA;

// WM_CREATE's second parameter points at this.
typedef struct _CREATESTRUCT {
  PVOID pPresParams;
  PVOID pCtlData;
  ULONG id;
  HWND hwndInsertBehind;
  HWND hwndOwner;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  ULONG flStyle;
  PCSZ pszText;
  PCSZ pszClass;
  HWND hwndParent;
} CREATESTRUCT, *PCREATESTRUCT;

// Presentation parameters handed to WinCreateWindow: cb is the byte count of aparam.
typedef struct _PARAM {
  ULONG id;
  ULONG cb;
  BYTE ab[1];
} PARAM, *PPARAM;
typedef struct _PRESPARAMS {
  ULONG cb;
  PARAM aparam[1];
} PRESPARAMS, *PPRESPARAMS;

// OS/2 bitmap headers. The old BITMAPINFOHEADER is 12 bytes; BITMAPINFOHEADER2 16 to 64.
#pragma pack(push, 1)
typedef struct _RGB {
  BYTE bBlue;
  BYTE bGreen;
  BYTE bRed;
} RGB;
typedef struct _RGB2 {
  BYTE bBlue;
  BYTE bGreen;
  BYTE bRed;
  BYTE fcOptions;
} RGB2;
typedef struct _BITMAPINFOHEADER {
  std::uint32_t cbFix;
  USHORT cx;
  USHORT cy;
  USHORT cPlanes;
  USHORT cBitCount;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER;
typedef struct _BITMAPINFO {
  std::uint32_t cbFix;
  USHORT cx;
  USHORT cy;
  USHORT cPlanes;
  USHORT cBitCount;
  RGB argbColor[1];
} BITMAPINFO, *PBITMAPINFO;
typedef struct _BITMAPINFOHEADER2 {
  std::uint32_t cbFix;
  std::uint32_t cx;
  std::uint32_t cy;
  USHORT cPlanes;
  USHORT cBitCount;
  std::uint32_t ulCompression;
  std::uint32_t cbImage;
  std::uint32_t cxResolution;
  std::uint32_t cyResolution;
  std::uint32_t cclrUsed;
  std::uint32_t cclrImportant;
  USHORT usUnits;
  USHORT usReserved;
  USHORT usRecording;
  USHORT usRendering;
  std::uint32_t cSize1;
  std::uint32_t cSize2;
  std::uint32_t ulColorEncoding;
  std::uint32_t ulIdentifier;
} BITMAPINFOHEADER2, *PBITMAPINFOHEADER2;
typedef struct _BITMAPINFO2 {
  std::uint32_t cbFix;
  std::uint32_t cx;
  std::uint32_t cy;
  USHORT cPlanes;
  USHORT cBitCount;
  std::uint32_t ulCompression;
  std::uint32_t cbImage;
  std::uint32_t cxResolution;
  std::uint32_t cyResolution;
  std::uint32_t cclrUsed;
  std::uint32_t cclrImportant;
  USHORT usUnits;
  USHORT usReserved;
  USHORT usRecording;
  USHORT usRendering;
  std::uint32_t cSize1;
  std::uint32_t cSize2;
  std::uint32_t ulColorEncoding;
  std::uint32_t ulIdentifier;
  RGB2 argbColor[1];
} BITMAPINFO2, *PBITMAPINFO2;
#pragma pack(pop)

// ---------------------------------------------------------------------------------------------
// Window messages.

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004
#define WM_SHOW 0x0005
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007
#define WM_ADJUSTWINDOWPOS 0x0008
#define WM_SETWINDOWPARAMS 0x000A
#define WM_QUERYWINDOWPARAMS 0x000B
#define WM_HITTEST 0x000C
#define WM_ACTIVATE 0x000D
#define WM_SETFOCUS 0x000F
#define WM_SETSELECTION 0x0010
#define WM_COMMAND 0x0020
#define WM_SYSCOMMAND 0x0021
#define WM_HELP 0x0022
#define WM_PAINT 0x0023
#define WM_TIMER 0x0024
#define WM_CLOSE 0x0029
#define WM_QUIT 0x002A
#define WM_SYSCOLORCHANGE 0x002B
#define WM_PRESPARAMCHANGED 0x002F
#define WM_CONTROL 0x0030
#define WM_VSCROLL 0x0031
#define WM_HSCROLL 0x0032
#define WM_INITMENU 0x0033
#define WM_MENUSELECT 0x0034
#define WM_MENUEND 0x0035
#define WM_DRAWITEM 0x0036
#define WM_MEASUREITEM 0x0037
#define WM_CONTROLPOINTER 0x0038
#define WM_QUERYDLGCODE 0x003A
#define WM_INITDLG 0x003B
#define WM_MATCHMNEMONIC 0x003D
#define WM_FORMATFRAME 0x0041
#define WM_UPDATEFRAME 0x0042
#define WM_FOCUSCHANGE 0x0043
#define WM_MINMAXFRAME 0x0046
#define WM_SETICON 0x0047
#define WM_QUERYICON 0x0048
#define WM_QUERYBORDERSIZE 0x004D
#define WM_ERASEBACKGROUND 0x004F
#define WM_QUERYFRAMEINFO 0x0050
#define WM_CALCFRAMERECT 0x0053
#define WM_WINDOWPOSCHANGED 0x0055
#define WM_MOUSEMOVE 0x0070
#define WM_BUTTON1DOWN 0x0071
#define WM_BUTTON1UP 0x0072
#define WM_BUTTON1DBLCLK 0x0073
#define WM_BUTTON2DOWN 0x0074
#define WM_BUTTON2UP 0x0075
#define WM_BUTTON2DBLCLK 0x0076
#define WM_CHAR 0x007A
#define WM_USER 0x1000

// WM_COMMAND: the second parameter's low 16 bits tell where the command came from.
#define CMDSRC_OTHER 0
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3

// WM_SYSCOMMAND commands (first parameter's low 16 bits).
#define SC_SIZE 0x8000
#define SC_MOVE 0x8001
#define SC_MINIMIZE 0x8002
#define SC_MAXIMIZE 0x8003
#define SC_CLOSE 0x8004
#define SC_NEXT 0x8005
#define SC_APPMENU 0x8006
#define SC_SYSMENU 0x8007
#define SC_RESTORE 0x8008

// WM_CHAR: first parameter = MPFROMSH2CH(KC_ flags, repeat count, scan code);
// second parameter = MPFROM2SHORT(character, VK_ virtual key).
#define KC_NONE 0x0000
#define KC_CHAR 0x0001
#define KC_VIRTUALKEY 0x0002
#define KC_SCANCODE 0x0004
#define KC_SHIFT 0x0008
#define KC_CTRL 0x0010
#define KC_ALT 0x0020
#define KC_KEYUP 0x0040
#define KC_PREVDOWN 0x0080
#define KC_LONEKEY 0x0100
#define VK_BUTTON1 0x01
#define VK_BUTTON2 0x02
#define VK_BUTTON3 0x03
#define VK_BREAK 0x04
#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
#define VK_BACKTAB 0x07
#define VK_NEWLINE 0x08
#define VK_SHIFT 0x09
#define VK_CTRL 0x0A
#define VK_ALT 0x0B
#define VK_ESC 0x0F
#define VK_SPACE 0x10
#define VK_PAGEUP 0x11
#define VK_PAGEDOWN 0x12
#define VK_END 0x13
#define VK_HOME 0x14
#define VK_LEFT 0x15
#define VK_UP 0x16
#define VK_RIGHT 0x17
#define VK_DOWN 0x18
#define VK_INSERT 0x1A
#define VK_DELETE 0x1B
#define VK_ENTER 0x1E
#define VK_F1 0x20
#define VK_F4 0x23
#define VK_F5 0x24
#define VK_F9 0x28
#define VK_F10 0x29

// WM_QUERYDLGCODE answers.
#define DLGC_ENTRYFIELD 0x0001
#define DLGC_BUTTON 0x0002
#define DLGC_RADIOBUTTON 0x0004
#define DLGC_STATIC 0x0008
#define DLGC_DEFAULT 0x0010
#define DLGC_PUSHBUTTON 0x0020
#define DLGC_CHECKBOX 0x0040
#define DLGC_SCROLLBAR 0x0080
#define DLGC_MENU 0x0100
#define DLGC_TABONCLICK 0x0200
#define DLGC_MLE 0x0400

// ---------------------------------------------------------------------------------------------
// Styles.

// Class styles (WinRegisterClass).
#define CS_MOVENOTIFY 0x00000001L
#define CS_SIZEREDRAW 0x00000004L
#define CS_HITTEST 0x00000008L
#define CS_PUBLIC 0x00000010L
#define CS_FRAME 0x00000020L
#define CS_CLIPCHILDREN 0x20000000L
#define CS_CLIPSIBLINGS 0x10000000L
#define CS_PARENTCLIP 0x08000000L
#define CS_SAVEBITS 0x04000000L
#define CS_SYNCPAINT 0x02000000L

// Window styles: the high 16 bits are common to all classes, the low 16 bits the class's.
#define WS_VISIBLE 0x80000000L
#define WS_DISABLED 0x40000000L
#define WS_CLIPCHILDREN 0x20000000L
#define WS_CLIPSIBLINGS 0x10000000L
#define WS_PARENTCLIP 0x08000000L
#define WS_SAVEBITS 0x04000000L
#define WS_SYNCPAINT 0x02000000L
#define WS_MINIMIZED 0x01000000L
#define WS_MAXIMIZED 0x00800000L
#define WS_ANIMATE 0x00400000L
#define WS_GROUP 0x00010000L
#define WS_TABSTOP 0x00020000L
#define WS_MULTISELECT 0x00040000L

// Frame styles (low 16 bits of a frame's style).
#define FS_ICON 0x00000001L
#define FS_ACCELTABLE 0x00000002L
#define FS_SHELLPOSITION 0x00000004L
#define FS_TASKLIST 0x00000008L
#define FS_NOBYTEALIGN 0x00000010L
#define FS_NOMOVEWITHOWNER 0x00000020L
#define FS_SYSMODAL 0x00000040L
#define FS_DLGBORDER 0x00000080L
#define FS_BORDER 0x00000100L
#define FS_SCREENALIGN 0x00000200L
#define FS_MOUSEALIGN 0x00000400L
#define FS_SIZEBORDER 0x00000800L
#define FS_AUTOICON 0x00001000L
#define FS_STANDARD 0x0000000FL

// Frame creation flags (WinCreateStdWindow, FRAMECDATA, dialog templates).
#define FCF_TITLEBAR 0x00000001L
#define FCF_SYSMENU 0x00000002L
#define FCF_MENU 0x00000004L
#define FCF_SIZEBORDER 0x00000008L
#define FCF_MINBUTTON 0x00000010L
#define FCF_MAXBUTTON 0x00000020L
#define FCF_MINMAX 0x00000030L
#define FCF_VERTSCROLL 0x00000040L
#define FCF_HORZSCROLL 0x00000080L
#define FCF_DLGBORDER 0x00000100L
#define FCF_BORDER 0x00000200L
#define FCF_SHELLPOSITION 0x00000400L
#define FCF_TASKLIST 0x00000800L
#define FCF_NOBYTEALIGN 0x00001000L
#define FCF_NOMOVEWITHOWNER 0x00002000L
#define FCF_ICON 0x00004000L
#define FCF_ACCELTABLE 0x00008000L
#define FCF_SYSMODAL 0x00010000L
#define FCF_SCREENALIGN 0x00020000L
#define FCF_MOUSEALIGN 0x00040000L
#define FCF_HIDEBUTTON 0x01000000L
#define FCF_HIDEMAX 0x01000020L
#define FCF_AUTOICON 0x40000000L
#define FCF_STANDARD 0x0000CC3FL

// Ids of a frame's own controls.
#define FID_SYSMENU 0x8002
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
#define FID_VERTSCROLL 0x8006
#define FID_HORZSCROLL 0x8007
#define FID_CLIENT 0x8008

// Dialog results and standard command ids.
#define DID_OK 1
#define DID_CANCEL 2
#define DID_ERROR 0xFFFF

// ---------------------------------------------------------------------------------------------
// Window classes of the system, named as OS/2 names them.

#define WC_FRAME "#1"
#define WC_COMBOBOX "#2"
#define WC_BUTTON "#3"
#define WC_MENU "#4"
#define WC_STATIC "#5"
#define WC_ENTRYFIELD "#6"
#define WC_LISTBOX "#7"
#define WC_SCROLLBAR "#8"
#define WC_TITLEBAR "#9"
#define WC_MLE "#10"
#define WC_SPINBUTTON "#32"
#define WC_CONTAINER "#37"
#define WC_SLIDER "#38"

// ---------------------------------------------------------------------------------------------
// Special handles and query codes.

#define HWND_DESKTOP ((HWND)1)
#define HWND_OBJECT ((HWND)2)
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)

// WinQueryWindow.
#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5
#define QW_NEXTTOP 6
#define QW_PREVTOP 7
#define QW_FRAMEOWNER 8

// Window word indexes: 0 and up are the class's window words; negative ones are the system's.
#define QWL_USER 0
#define QWS_ID (-1)
#define QWL_STYLE (-2)
#define QWP_PFNWP (-3)
#define QWL_HMQ (-4)

// WinSetWindowPos / SWP.fl.
#define SWP_SIZE 0x0001
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_NOREDRAW 0x0020
#define SWP_NOADJUST 0x0040
#define SWP_ACTIVATE 0x0080
#define SWP_DEACTIVATE 0x0100
#define SWP_MINIMIZE 0x0400
#define SWP_MAXIMIZE 0x0800
#define SWP_RESTORE 0x1000

// WinPeekMsg.
#define PM_REMOVE 0x0001
#define PM_NOREMOVE 0x0000

// Presentation parameters.
#define PP_FOREGROUNDCOLOR 1L
#define PP_FOREGROUNDCOLORINDEX 2L
#define PP_BACKGROUNDCOLOR 3L
#define PP_BACKGROUNDCOLORINDEX 4L
#define PP_HILITEFOREGROUNDCOLOR 5L
#define PP_HILITEFOREGROUNDCOLORINDEX 6L
#define PP_HILITEBACKGROUNDCOLOR 7L
#define PP_HILITEBACKGROUNDCOLORINDEX 8L
#define PP_DISABLEDFOREGROUNDCOLOR 9L
#define PP_DISABLEDFOREGROUNDCOLORINDEX 10L
#define PP_DISABLEDBACKGROUNDCOLOR 11L
#define PP_DISABLEDBACKGROUNDCOLORINDEX 12L
#define PP_BORDERCOLOR 13L
#define PP_BORDERCOLORINDEX 14L
#define PP_FONTNAMESIZE 15L
#define PP_FONTHANDLE 16L
// WinQueryPresParam options.
#define QPF_NOINHERIT 0x0001
#define QPF_ID1COLORINDEX 0x0002
#define QPF_ID2COLORINDEX 0x0004
#define QPF_PURERGBCOLOR 0x0008
#define QPF_VALIDFLAGS 0x000F

// System values (WinQuerySysValue).
#define SV_SWAPBUTTON 0
#define SV_DBLCLKTIME 1
#define SV_CXDBLCLK 2
#define SV_CYDBLCLK 3
#define SV_CXSIZEBORDER 4
#define SV_CYSIZEBORDER 5
#define SV_ALARM 6
#define SV_CXSCREEN 20
#define SV_CYSCREEN 21
#define SV_CXVSCROLL 22
#define SV_CYHSCROLL 23
#define SV_CXBORDER 26
#define SV_CYBORDER 27
#define SV_CXDLGFRAME 28
#define SV_CYDLGFRAME 29
#define SV_CYTITLEBAR 30
#define SV_CXMINMAXBUTTON 33
#define SV_CYMINMAXBUTTON 34
#define SV_CYMENU 35
#define SV_CXFULLSCREEN 36
#define SV_CYFULLSCREEN 37
#define SV_CXICON 38
#define SV_CYICON 39
#define SV_CXPOINTER 40
#define SV_CYPOINTER 41

// Colour indexes.
#define CLR_ERROR (-255L)
#define CLR_NOINDEX (-254L)
#define CLR_FALSE (-5L)
#define CLR_TRUE (-4L)
#define CLR_DEFAULT (-3L)
#define CLR_WHITE (-2L)
#define CLR_BLACK (-1L)
#define CLR_BACKGROUND 0L
#define CLR_BLUE 1L
#define CLR_RED 2L
#define CLR_PINK 3L
#define CLR_GREEN 4L
#define CLR_CYAN 5L
#define CLR_YELLOW 6L
#define CLR_NEUTRAL 7L
#define CLR_DARKGRAY 8L
#define CLR_DARKBLUE 9L
#define CLR_DARKRED 10L
#define CLR_DARKPINK 11L
#define CLR_DARKGREEN 12L
#define CLR_DARKCYAN 13L
#define CLR_BROWN 14L
#define CLR_PALEGRAY 15L

// WinMessageBox styles.
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_RETRYCANCEL 0x0002
#define MB_ABORTRETRYIGNORE 0x0003
#define MB_YESNO 0x0004
#define MB_YESNOCANCEL 0x0005
#define MB_CANCEL 0x0006
#define MB_ENTER 0x0007
#define MB_ENTERCANCEL 0x0008
#define MB_NOICON 0x0000
#define MB_CUANOTIFICATION 0x0000
#define MB_ICONQUESTION 0x0010
#define MB_ICONEXCLAMATION 0x0020
#define MB_ICONASTERISK 0x0030
#define MB_ICONHAND 0x0040
#define MB_CUAWARNING 0x0020
#define MB_CUACRITICAL 0x0040
#define MB_QUERY MB_ICONQUESTION
#define MB_WARNING MB_CUAWARNING
#define MB_INFORMATION MB_ICONASTERISK
#define MB_CRITICAL MB_CUACRITICAL
#define MB_ERROR MB_CRITICAL
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_HELP 0x2000
#define MB_MOVEABLE 0x4000
#define MB_NONMODAL 0x8000

// WinMessageBox results; also the ids of the message box's push buttons.
#define MBID_OK 1
#define MBID_CANCEL 2
#define MBID_RETRY 3
#define MBID_ABORT 4
#define MBID_IGNORE 5
#define MBID_YES 6
#define MBID_NO 7
#define MBID_HELP 8
#define MBID_ENTER 9
#define MBID_ERROR 0xFFFF

// WinDrawBitmap options.
#define DBM_NORMAL 0x0000
#define DBM_INVERT 0x0001
#define DBM_HALFTONE 0x0002
#define DBM_STRETCH 0x0004
#define DBM_IMAGEATTRS 0x0008

// GpiCreateBitmap options; GPI results.
#define CBM_INIT 0x0004L
#define GPI_ERROR 0L
#define GPI_OK 1L
#define HBM_ERROR ((HBITMAP)-1)

// System pointers (WinQuerySysPointer).
#define SPTR_ARROW 1
#define SPTR_WAIT 3
#define SPTR_FOLDER 24
#define SPTR_FILE 25

// WinGetLastError: the error number is the low 16 bits of an ERRORID.
#define ERRORIDERROR(errid) (LOUSHORT(errid))
#define PMERR_OK 0x0000
#define PMERR_INVALID_HWND 0x1001
#define PMERR_INVALID_HMQ 0x1002
#define PMERR_PARAMETER_OUT_OF_RANGE 0x1003
#define PMERR_INVALID_FLAG 0x1019
#define PMERR_NO_MSG_QUEUE 0x1051
#define PMERR_NOT_IN_A_PM_SESSION 0x1052
#define PMERR_INVALID_PARAMETERS 0x1208
#define PMERR_WINDOW_NOT_LOCKED 0x1005
#define PMERR_INVALID_INTEGER_ATOM 0x1016
#define PMERR_INVALID_ATOM_NAME 0x1015
#define PMERR_RESOURCE_NOT_FOUND 0x100A
#define PMERR_INVALID_HBITMAP 0x2064
#define PMERR_INVALID_HPS 0x207F
#define PMERR_WRONG_THREAD 0x1020  // a window of another thread cannot be destroyed

// ---------------------------------------------------------------------------------------------
// Anchor blocks and queues.

HAB APIENTRY WinInitialize(ULONG flOptions);
BOOL APIENTRY WinTerminate(HAB hab);
HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq);
HMQ APIENTRY WinQueryWindowHMQ(HWND hwnd);  // not OS/2's name: WinQueryWindowULong(QWL_HMQ)
ERRORID APIENTRY WinGetLastError(HAB hab);

// Classes and windows.
BOOL APIENTRY WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                               ULONG cbWindowData);
HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x,
                              LONG y, LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind,
                              ULONG id, PVOID pCtlData, PVOID pPresParams);
HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags,
                                 PCSZ pszClientClass, PCSZ pszTitle, ULONG flStyleClient,
                                 HMODULE hmod, ULONG idResources, PHWND phwndClient);
BOOL APIENTRY WinDestroyWindow(HWND hwnd);
BOOL APIENTRY WinIsWindow(HAB hab, HWND hwnd);
PFNWP APIENTRY WinSubclassWindow(HWND hwnd, PFNWP pfnwp);
LONG APIENTRY WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch);

// Messages.
MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL APIENTRY WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL APIENTRY WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst,
                        ULONG msgFilterLast);
BOOL APIENTRY WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst,
                         ULONG msgFilterLast, ULONG fl);
MRESULT APIENTRY WinDispatchMsg(HAB hab, PQMSG pqmsg);
MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL APIENTRY WinInSendMsg(HAB hab);

// Position, size, visibility, state.
BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy,
                              ULONG fl);
BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp);
BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prclDest);
BOOL APIENTRY WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt);
BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow);
BOOL APIENTRY WinIsWindowVisible(HWND hwnd);
BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL APIENTRY WinIsWindowEnabled(HWND hwnd);
BOOL APIENTRY WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask);
ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index);
BOOL APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
USHORT APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index);
BOOL APIENTRY WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);

// Trees.
HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id);
HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd);
BOOL APIENTRY WinSetOwner(HWND hwnd, HWND hwndNewOwner);
BOOL APIENTRY WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);
BOOL APIENTRY WinIsChild(HWND hwnd, HWND hwndParent);
HENUM APIENTRY WinBeginEnumWindows(HWND hwnd);
HWND APIENTRY WinGetNextWindow(HENUM henum);
BOOL APIENTRY WinEndEnumWindows(HENUM henum);
HWND APIENTRY WinQueryDesktopWindow(HAB hab, HDC hdc);
HWND APIENTRY WinQueryObjectWindow(HWND hwndDesktop);

// Text, focus, presentation parameters, system values.
BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText);
LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);
LONG APIENTRY WinQueryWindowTextLength(HWND hwnd);
BOOL APIENTRY WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
ULONG APIENTRY WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer);
MRESULT APIENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL APIENTRY WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus);
HWND APIENTRY WinQueryFocus(HWND hwndDesktop);
HWND APIENTRY WinQueryActiveWindow(HWND hwndDesktop);
BOOL APIENTRY WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
BOOL APIENTRY WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam);
ULONG APIENTRY WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf,
                                 PVOID pbBuf, ULONG fs);
BOOL APIENTRY WinRemovePresParam(HWND hwnd, ULONG id);
LONG APIENTRY WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);
HWND APIENTRY WinQuerySysModalWindow(HWND hwndDesktop);
BOOL APIENTRY WinSetSysModalWindow(HWND hwndDesktop, HWND hwnd);
BOOL APIENTRY WinAlarm(HWND hwndDesktop, ULONG rgfType);

// Pointers (icons).
HPOINTER APIENTRY WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres);
BOOL APIENTRY WinDestroyPointer(HPOINTER hptr);
HPOINTER APIENTRY WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fLoad);

// Painting: invalidation is tracked per window; WinGetMsg produces WM_PAINT for a window that
// is visible and invalid once its queue holds nothing else.
BOOL APIENTRY WinInvalidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren);
BOOL APIENTRY WinValidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren);
BOOL APIENTRY WinQueryUpdateRect(HWND hwnd, PRECTL prcl);
BOOL APIENTRY WinUpdateWindow(HWND hwnd);
HPS APIENTRY WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
BOOL APIENTRY WinEndPaint(HPS hps);
HPS APIENTRY WinGetPS(HWND hwnd);
BOOL APIENTRY WinReleasePS(HPS hps);
BOOL APIENTRY WinFillRect(HPS hps, PRECTL prcl, LONG lColor);
BOOL APIENTRY WinDrawBitmap(HPS hpsDst, HBITMAP hbm, PRECTL pwrcSrc, PPOINTL pptlDst, LONG clrFore,
                            LONG clrBack, ULONG fl);

// Bitmaps. With DBM_STRETCH, WinDrawBitmap's pptlDst points at a RECTL.
HBITMAP APIENTRY GpiLoadBitmap(HPS hps, HMODULE hmod, ULONG id, LONG lWidth, LONG lHeight);
HBITMAP APIENTRY GpiCreateBitmap(HPS hps, PBITMAPINFOHEADER2 pbmpNew, ULONG flOptions,
                                 PBYTE pbInitData, PBITMAPINFO2 pbmiInfoTable);
HBITMAP APIENTRY GpiSetBitmap(HPS hps, HBITMAP hbm);
LONG APIENTRY GpiSetBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer,
                               PBITMAPINFO2 pbmiInfoTable);
BOOL APIENTRY GpiDeleteBitmap(HBITMAP hbm);

// Dialogs and message boxes. hmod 0 means the program's own resources.
ULONG APIENTRY WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod,
                         ULONG idDlg, PVOID pCreateParams);
HWND APIENTRY WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod,
                         ULONG idDlg, PVOID pCreateParams);
ULONG APIENTRY WinProcessDlg(HWND hwndDlg);
BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult);
MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
ULONG APIENTRY WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption,
                             ULONG idWindow, ULONG flStyle);

// The standard controls' messages, styles, notifications and structures.
#include "platform/pm/pm_controls.h"
