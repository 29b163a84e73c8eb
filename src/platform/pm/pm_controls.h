// Standard control classes of the Presentation Manager stand-in: class names, styles,
// messages, notification codes and the structures programs exchange with the controls.
// Values follow OS/2's published API. This header is included by pm.h after the basic
// types (ULONG, USHORT, LONG, PSZ, HWND, HPOINTER, HBITMAP, POINTL, SIZEL, ...).
#pragma once

#include "platform/pm/pm.h"

// ---------------------------------------------------------------------------------------
// Window class names (WC_BUTTON, WC_ENTRYFIELD, ...) are declared in pm.h.

// Sources of WM_COMMAND (low 16 bits of the second parameter).
#ifndef CMDSRC_PUSHBUTTON
#define CMDSRC_OTHER 0
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3
#endif

// Text drawing flags (WinDrawText, and the alignment bits of SS_TEXT statics).
#ifndef DT_LEFT
#define DT_LEFT 0x00000000
#define DT_QUERYEXTENT 0x00000002
#define DT_UNDERSCORE 0x00000010
#define DT_STRIKEOUT 0x00000020
#define DT_TEXTATTRS 0x00000040
#define DT_EXTERNALLEADING 0x00000080
#define DT_CENTER 0x00000100
#define DT_RIGHT 0x00000200
#define DT_TOP 0x00000000
#define DT_VCENTER 0x00000400
#define DT_BOTTOM 0x00000800
#define DT_HALFTONE 0x00001000
#define DT_MNEMONIC 0x00002000
#define DT_WORDBREAK 0x00004000
#define DT_ERASERECT 0x00008000
#endif

// ---------------------------------------------------------------------------------------
// Static "#5". The low 7 bits are the type; SS_TEXT statics take DT_ flags in bits 8-15.
#define SS_TEXT 0x0001
#define SS_GROUPBOX 0x0002
#define SS_ICON 0x0003
#define SS_BITMAP 0x0004
#define SS_FGNDRECT 0x0005
#define SS_HALFTONERECT 0x0006
#define SS_BKGNDRECT 0x0007
#define SS_FGNDFRAME 0x0008
#define SS_HALFTONEFRAME 0x0009
#define SS_BKGNDFRAME 0x000a
#define SS_SYSICON 0x000b
#define SS_AUTOSIZE 0x0040
#define SS_TYPEMASK 0x007f

// SS_SYSICON statics name the system pointer they show in their text, as "#11".
#ifndef SPTR_ICONINFORMATION
#define SPTR_APPICON 10
#define SPTR_ICONINFORMATION 11
#define SPTR_ICONQUESTION 12
#define SPTR_ICONERROR 13
#define SPTR_ICONWARNING 14
#endif

#define SM_SETHANDLE 0x0100  // mp1: bitmap (SS_BITMAP) or pointer (SS_ICON) handle
#define SM_QUERYHANDLE 0x0101

// ---------------------------------------------------------------------------------------
// Button "#3".
#define BS_PUSHBUTTON 0
#define BS_CHECKBOX 1
#define BS_AUTOCHECKBOX 2
#define BS_RADIOBUTTON 3
#define BS_AUTORADIOBUTTON 4
#define BS_3STATE 5
#define BS_AUTO3STATE 6
#define BS_USERBUTTON 7
#define BS_PRIMARYSTYLES 0x000f
#define BS_TEXT 0x0010
#define BS_MINIICON 0x0020
#define BS_BITMAP 0x0040
#define BS_ICON 0x0080
#define BS_HELP 0x0100
#define BS_SYSCOMMAND 0x0200
#define BS_DEFAULT 0x0400
#define BS_NOPOINTERFOCUS 0x0800
#define BS_NOBORDER 0x1000
#define BS_NOCURSORSELECT 0x2000
#define BS_AUTOSIZE 0x4000

#define BM_CLICK 0x0120            // mp1: TRUE = only the release half of a click
#define BM_QUERYCHECKINDEX 0x0121  // index of the checked radio button in the group, -1 if none
#define BM_QUERYHILITE 0x0122
#define BM_SETHILITE 0x0123
#define BM_QUERYCHECK 0x0124  // -> 0 unchecked, 1 checked, 2 indeterminate
#define BM_SETCHECK 0x0125    // mp1: new state -> previous state
#define BM_SETDEFAULT 0x0126  // mp1: TRUE makes the button the default (BS_DEFAULT)

#define BN_CLICKED 1
#define BN_DBLCLICKED 2
#define BN_PAINT 3

// Button draw states (as handed to owner-drawn buttons).
#define BDS_HILITED 0x0100
#define BDS_DISABLED 0x0200
#define BDS_DEFAULT 0x0400

// ---------------------------------------------------------------------------------------
// Entry field "#6".
#define ES_LEFT 0x0000
#define ES_CENTER 0x0001
#define ES_RIGHT 0x0002
#define ES_AUTOSCROLL 0x0004
#define ES_MARGIN 0x0008
#define ES_AUTOTAB 0x0010
#define ES_READONLY 0x0020
#define ES_COMMAND 0x0040
#define ES_UNREADABLE 0x0080
#define ES_AUTOSIZE 0x0200

#define EM_QUERYCHANGED 0x0140
#define EM_QUERYSEL 0x0141      // -> MRFROM2SHORT(first, last)
#define EM_SETSEL 0x0142        // mp1: MPFROM2SHORT(first, last)
#define EM_SETTEXTLIMIT 0x0143  // mp1: limit in characters (default 32)
#define EM_CUT 0x0144
#define EM_COPY 0x0145
#define EM_CLEAR 0x0146
#define EM_PASTE 0x0147
#define EM_QUERYFIRSTCHAR 0x0148
#define EM_SETFIRSTCHAR 0x0149
#define EM_QUERYREADONLY 0x014a
#define EM_SETREADONLY 0x014b
#define EM_SETINSERTMODE 0x014c

#define EN_SETFOCUS 0x0001
#define EN_KILLFOCUS 0x0002
#define EN_CHANGE 0x0004
#define EN_SCROLL 0x0008
#define EN_MEMERROR 0x0010
#define EN_OVERFLOW 0x0020
#define EN_INSERTMODETOGGLE 0x0040

// Creation data of an entry field.
typedef struct _ENTRYFDATA {
  USHORT cb;
  USHORT cchEditLimit;
  USHORT ichMinSel;
  USHORT ichMaxSel;
} ENTRYFDATA, *PENTRYFDATA;

// ---------------------------------------------------------------------------------------
// Multi-line edit "#10".
#define MLS_WORDWRAP 0x0001
#define MLS_BORDER 0x0002
#define MLS_VSCROLL 0x0004
#define MLS_HSCROLL 0x0008
#define MLS_READONLY 0x0010
#define MLS_IGNORETAB 0x0020
#define MLS_DISABLEUNDO 0x0040

typedef LONG IPT;  // insertion point: character offset into the text
typedef IPT* PIPT;

#define MLM_SETTEXTLIMIT 0x01b0
#define MLM_QUERYTEXTLIMIT 0x01b1
#define MLM_SETFORMATRECT 0x01b2
#define MLM_QUERYFORMATRECT 0x01b3
#define MLM_SETWRAP 0x01b4
#define MLM_QUERYWRAP 0x01b5
#define MLM_SETTABSTOP 0x01b6
#define MLM_QUERYTABSTOP 0x01b7
#define MLM_SETREADONLY 0x01b8
#define MLM_QUERYREADONLY 0x01b9
#define MLM_QUERYCHANGED 0x01ba
#define MLM_SETCHANGED 0x01bb
#define MLM_QUERYLINECOUNT 0x01bc
#define MLM_CHARFROMLINE 0x01bd
#define MLM_LINEFROMCHAR 0x01be
#define MLM_QUERYLINELENGTH 0x01bf
#define MLM_QUERYTEXTLENGTH 0x01c0
#define MLM_FORMAT 0x01c1           // mp1: MLFIE_ format of imports and exports
#define MLM_SETIMPORTEXPORT 0x01c2  // mp1: buffer, mp2: its size in bytes
#define MLM_IMPORT 0x01c3           // mp1: PIPT (-1 = at the cursor; advanced), mp2: byte count
#define MLM_EXPORT 0x01c4           // mp1: PIPT start (advanced), mp2: PULONG count (in/out)
#define MLM_DELETE 0x01c6           // mp1: first IPT, mp2: count
#define MLM_QUERYFORMATLINELENGTH 0x01c7
#define MLM_QUERYFORMATTEXTLENGTH 0x01c8
#define MLM_INSERT 0x01c9    // mp1: zero-terminated text, replaces the selection
#define MLM_SETSEL 0x01ca    // mp1: anchor IPT, mp2: cursor IPT
#define MLM_QUERYSEL 0x01cb  // mp1: MLFQS_ selector
#define MLM_QUERYSELTEXT 0x01cc
#define MLM_QUERYFIRSTCHAR 0x01d6
#define MLM_SETFIRSTCHAR 0x01d7
#define MLM_CLEAR 0x01db
#define MLM_ENABLEREFRESH 0x01dc
#define MLM_DISABLEREFRESH 0x01dd
#define MLM_QUERYIMPORTEXPORT 0x01df

#define MLFIE_CFTEXT 0   // line ends CR LF in transfers
#define MLFIE_NOTRANS 1  // bytes as they are (LF line ends)
#define MLFIE_WINFMT 2

#define MLFQS_MINMAXSEL 0
#define MLFQS_MINSEL 1
#define MLFQS_MAXSEL 2
#define MLFQS_ANCHORSEL 3
#define MLFQS_CURSORSEL 4

#define MLN_OVERFLOW 0x0001
#define MLN_VSCROLL 0x0005
#define MLN_HSCROLL 0x0006
#define MLN_CHANGE 0x0007
#define MLN_SETFOCUS 0x0008
#define MLN_KILLFOCUS 0x0009

// ---------------------------------------------------------------------------------------
// List box "#7".
#define LS_MULTIPLESEL 0x0001
#define LS_OWNERDRAW 0x0002
#define LS_NOADJUSTPOS 0x0004
#define LS_HORZSCROLL 0x0008
#define LS_EXTENDEDSEL 0x0010

#define LM_QUERYITEMCOUNT 0x0160
#define LM_INSERTITEM 0x0161  // mp1: index or LIT_END/LIT_SORT*, mp2: text -> index
#define LM_SETTOPINDEX 0x0162
#define LM_DELETEITEM 0x0163  // mp1: index -> items left
#define LM_SELECTITEM 0x0164  // mp1: index or LIT_NONE, mp2: TRUE select / FALSE deselect
#define LM_QUERYSELECTION \
  0x0165  // mp1: LIT_FIRST or the index to search after -> index or LIT_NONE
#define LM_SETITEMTEXT 0x0166
#define LM_QUERYITEMTEXTLENGTH 0x0167
#define LM_QUERYITEMTEXT 0x0168  // mp1: MPFROM2SHORT(index, buffer size), mp2: buffer -> length
#define LM_SETITEMHANDLE 0x0169
#define LM_QUERYITEMHANDLE 0x016a
#define LM_SEARCHSTRING 0x016b  // mp1: MPFROM2SHORT(LSS_ flags, start), mp2: text -> index
#define LM_SETITEMHEIGHT 0x016c
#define LM_QUERYTOPINDEX 0x016d
#define LM_DELETEALL 0x016e

#define LIT_CURSOR (-4)
#define LIT_ERROR (-3)
#define LIT_MEMERROR (-2)
#define LIT_NONE (-1)
#define LIT_FIRST (-1)
#define LIT_END (-1)
#define LIT_SORTASCENDING (-2)
#define LIT_SORTDESCENDING (-3)

#define LSS_SUBSTRING 0x0001
#define LSS_PREFIX 0x0002
#define LSS_CASESENSITIVE 0x0004

#define LN_SELECT 1
#define LN_SETFOCUS 2
#define LN_KILLFOCUS 3
#define LN_SCROLL 4
#define LN_ENTER 5

// ---------------------------------------------------------------------------------------
// Combination box "#2": an entry field and a list box; LM_ messages go to its list.
#define CBS_SIMPLE 0x0001
#define CBS_DROPDOWN 0x0002
#define CBS_DROPDOWNLIST 0x0004
#define CBS_COMPATIBLE 0x0008

#define CBID_LIST 0x029a  // window ids of the two parts
#define CBID_EDIT 0x029b

#define CBM_SHOWLIST 0x0170  // mp1: TRUE shows the list, FALSE hides it
#define CBM_HILITE 0x0171
#define CBM_ISLISTSHOWING 0x0172

#define CBN_EFCHANGE 1
#define CBN_EFSCROLL 2
#define CBN_MEMERROR 3
#define CBN_LBSELECT 4
#define CBN_LBSCROLL 5
#define CBN_SHOWLIST 6
#define CBN_ENTER 7

// ---------------------------------------------------------------------------------------
// Spin button "#32".
#define SPBS_ALLCHARACTERS 0x0000
#define SPBS_NUMERICONLY 0x0001
#define SPBS_READONLY 0x0002
#define SPBS_JUSTRIGHT 0x0004
#define SPBS_JUSTLEFT 0x0008
#define SPBS_JUSTCENTER 0x000c
#define SPBS_MASTER 0x0010
#define SPBS_SERVANT 0x0000
#define SPBS_NOBORDER 0x0020
#define SPBS_PADWITHZEROS 0x0080
#define SPBS_FASTSPIN 0x0100

#define SPBM_OVERRIDESETLIMITS 0x0200
#define SPBM_QUERYLIMITS 0x0201  // mp1: PLONG upper, mp2: PLONG lower
#define SPBM_SETTEXTLIMIT 0x0202
#define SPBM_SPINUP 0x0203  // mp1: steps
#define SPBM_SPINDOWN 0x0204
#define SPBM_QUERYVALUE 0x0205  // mp1: PLONG (size 0) or buffer, mp2: MPFROM2SHORT(size, SPBQ_)
#define SPBM_SETARRAY 0x0206    // mp1: array of PSZ, mp2: count (0 returns to numbers)
#define SPBM_SETLIMITS 0x0207   // mp1: upper, mp2: lower
#define SPBM_SETCURRENTVALUE 0x0208  // mp1: value or array index
#define SPBM_SETMASTER 0x0209

#define SPBQ_UPDATEIFVALID 0
#define SPBQ_ALWAYSUPDATE 1
#define SPBQ_DONOTUPDATE 3

#define SPBN_UPARROW 0x020a
#define SPBN_DOWNARROW 0x020b
#define SPBN_ENDSPIN 0x020c
#define SPBN_CHANGE 0x020d
#define SPBN_SETFOCUS 0x020e
#define SPBN_KILLFOCUS 0x020f

// ---------------------------------------------------------------------------------------
// Slider "#38".
#define SLS_HORIZONTAL 0x0000
#define SLS_VERTICAL 0x0001
#define SLS_CENTER 0x0000
#define SLS_BOTTOM 0x0002
#define SLS_TOP 0x0004
#define SLS_LEFT 0x0002
#define SLS_RIGHT 0x0004
#define SLS_SNAPTOINCREMENT 0x0008
#define SLS_BUTTONSBOTTOM 0x0010
#define SLS_BUTTONSLEFT 0x0010
#define SLS_BUTTONSTOP 0x0020
#define SLS_BUTTONSRIGHT 0x0020
#define SLS_OWNERDRAW 0x0040
#define SLS_READONLY 0x0080
#define SLS_RIBBONSTRIP 0x0100
#define SLS_HOMELEFT 0x0000
#define SLS_HOMEBOTTOM 0x0000
#define SLS_HOMERIGHT 0x0200
#define SLS_HOMETOP 0x0200
#define SLS_PRIMARYSCALE1 0x0000
#define SLS_PRIMARYSCALE2 0x0400

#define SLM_ADDDETENT 0x0369
#define SLM_QUERYDETENTPOS 0x036a
#define SLM_QUERYSCALETEXT 0x036b
#define SLM_QUERYSLIDERINFO 0x036c  // mp1: MPFROM2SHORT(SMA_ attribute, SMA_ unit)
#define SLM_QUERYTICKPOS 0x036d
#define SLM_QUERYTICKSIZE 0x036e
#define SLM_REMOVEDETENT 0x036f
#define SLM_SETSCALETEXT 0x0370
#define SLM_SETSLIDERINFO 0x0371  // mp1: as above, mp2: the new value
#define SLM_SETTICKSIZE 0x0372

// Attributes (first short of mp1).
#define SMA_SHAFTDIMENSIONS 0x0000      // -> MRFROM2SHORT(length, breadth)
#define SMA_SHAFTPOSITION 0x0001        // -> MRFROM2SHORT(x, y)
#define SMA_SLIDERARMDIMENSIONS 0x0002  // -> MRFROM2SHORT(width, height)
#define SMA_SLIDERARMPOSITION 0x0003    // see the units below
// Units of the arm position (second short of mp1). SMA_RANGEVALUE: arm position in pixels
// in the low 16 bits and the shaft length in pixels in the high 16 bits; SMA_INCREMENTVALUE:
// the arm position as an increment number of the primary scale.
#define SMA_RANGEVALUE 0x0000
#define SMA_INCREMENTVALUE 0x0001
#define SMA_SCALE1 0x0001
#define SMA_SCALE2 0x0002
#define SMA_SETALLTICKS 0xffff

#define SLN_CHANGE 1
#define SLN_SLIDERTRACK 2
#define SLN_SETFOCUS 3
#define SLN_KILLFOCUS 4

// Creation data of a slider (the pCtlData of WinCreateWindow).
typedef struct _SLDCDATA {
  ULONG cbSize;
  USHORT usScale1Increments;
  USHORT usScale1Spacing;
  USHORT usScale2Increments;
  USHORT usScale2Spacing;
} SLDCDATA, *PSLDCDATA;

// ---------------------------------------------------------------------------------------
// Container "#37".
#define CCS_EXTENDSEL 0x0001
#define CCS_MULTIPLESEL 0x0002
#define CCS_SINGLESEL 0x0004
#define CCS_AUTOPOSITION 0x0008
#define CCS_VERIFYPOINTERS 0x0010
#define CCS_READONLY 0x0020
#define CCS_MINIRECORDCORE 0x0040

#define CM_ALLOCDETAILFIELDINFO 0x0330  // mp1: count -> first FIELDINFO (linked)
#define CM_ALLOCRECORD 0x0331           // mp1: extra bytes per record, mp2: count -> first record
#define CM_ARRANGE 0x0332
#define CM_CLOSEEDIT 0x0333
#define CM_ERASERECORD 0x0335
#define CM_FILTER 0x0337
#define CM_FREEDETAILFIELDINFO 0x0338    // mp1: array of PFIELDINFO, mp2: count
#define CM_FREERECORD 0x0339             // mp1: array of PRECORDCORE, mp2: count
#define CM_INSERTDETAILFIELDINFO 0x033b  // mp1: first FIELDINFO, mp2: PFIELDINFOINSERT
#define CM_INSERTRECORD 0x033c           // mp1: first record (linked), mp2: PRECORDINSERT
#define CM_INVALIDATEDETAILFIELDINFO 0x033d
#define CM_INVALIDATERECORD 0x033e      // mp1: array, mp2: MPFROM2SHORT(count, CMA_ flags)
#define CM_QUERYCNRINFO 0x0340          // mp1: PCNRINFO, mp2: its size -> bytes copied
#define CM_QUERYDETAILFIELDINFO 0x0341  // mp1: reference field, mp2: CMA_FIRST/LAST/NEXT/PREV
#define CM_QUERYRECORD 0x0343  // mp1: reference record, mp2: MPFROM2SHORT(CMA_, CMA_ITEMORDER)
#define CM_QUERYRECORDEMPHASIS 0x0344  // mp1: start record or CMA_FIRST, mp2: CRA_ mask
#define CM_QUERYRECORDRECT 0x0346
#define CM_QUERYVIEWPORTRECT 0x0347
#define CM_REMOVEDETAILFIELDINFO \
  0x0348                        // mp1: array, mp2: MPFROM2SHORT(count, CMA_FREE|CMA_INVALIDATE)
#define CM_REMOVERECORD 0x0349  // mp1: array, mp2: MPFROM2SHORT(count (0 = all), CMA_ flags)
#define CM_SCROLLWINDOW 0x034a
#define CM_SEARCHSTRING 0x034b
#define CM_SETCNRINFO 0x034c         // mp1: PCNRINFO, mp2: CMA_ flags of the fields to take
#define CM_SETRECORDEMPHASIS 0x034d  // mp1: record, mp2: MPFROM2SHORT(on, CRA_ flags)
#define CM_SORTRECORD 0x034e
#define CM_OPENEDIT 0x034f

// Views and window attributes (CNRINFO.flWindowAttr).
#define CV_TEXT 0x00000001
#define CV_NAME 0x00000002
#define CV_ICON 0x00000004
#define CV_DETAIL 0x00000008
#define CV_FLOW 0x00000010
#define CV_MINI 0x00000020
#define CV_TREE 0x00000040
#define CV_GRID 0x00000080
#define CV_EXACTLENGTH 0x10000000

#define CA_CONTAINERTITLE 0x00000200
#define CA_TITLESEPARATOR 0x00000400
#define CA_TITLELEFT 0x00000800
#define CA_TITLERIGHT 0x00001000
#define CA_TITLECENTER 0x00002000
#define CA_OWNERDRAW 0x00004000
#define CA_DETAILSVIEWTITLES 0x00008000
#define CA_ORDEREDTARGETEMPH 0x00010000
#define CA_DRAWBITMAP 0x00020000
#define CA_DRAWICON 0x00040000
#define CA_TITLEREADONLY 0x00080000
#define CA_OWNERPAINTBACKGROUND 0x00100000
#define CA_MIXEDTARGETEMPH 0x00200000
#define CA_TREELINE 0x00400000

// CM_SETCNRINFO: which CNRINFO fields to take.
#define CMA_PSORTRECORD 0x00000001
#define CMA_PFIELDINFOLAST 0x00000002
#define CMA_PFIELDINFOOBJECT 0x00000004
#define CMA_CNRTITLE 0x00000008
#define CMA_FLWINDOWATTR 0x00000010
#define CMA_PTLORIGIN 0x00000020
#define CMA_DELTA 0x00000040
#define CMA_SLBITMAPORICON 0x00000080
#define CMA_SLTREEBITMAPORICON 0x00000100
#define CMA_TREEBITMAP 0x00000200
#define CMA_TREEICON 0x00000400
#define CMA_LINESPACING 0x00000800
#define CMA_CXTREEINDENT 0x00001000
#define CMA_CXTREELINE 0x00002000
#define CMA_XVERTSPLITBAR 0x00004000

// Record and field order, insertion places and enumeration. Long, as they are also cast to
// record and column pointers ((PRECORDCORE)CMA_END).
#define CMA_TOP 0x00000001L
#define CMA_BOTTOM 0x00000002L
#define CMA_LEFT 0x00000004L
#define CMA_RIGHT 0x00000008L
#define CMA_FIRST 0x00000010L
#define CMA_LAST 0x00000020L
#define CMA_END 0x00000040L
#define CMA_PREV 0x00000080L
#define CMA_NEXT 0x00000100L
#define CMA_PARENT 0x00008000L
#define CMA_FIRSTCHILD 0x00010000L
#define CMA_LASTCHILD 0x00020000L
#define CMA_ITEMORDER 0x00000001L
#define CMA_WINDOW 0x00000002L
#define CMA_WORKSPACE 0x00000004L
#define CMA_ZORDER 0x00000008L

// CM_REMOVERECORD, CM_REMOVEDETAILFIELDINFO and CM_INVALIDATERECORD flags.
#define CMA_FREE 0x00000001
#define CMA_INVALIDATE 0x00000002
#define CMA_REPOSITION 0x00000004
#define CMA_TEXTCHANGED 0x00000008
#define CMA_ERASE 0x00000010
#define CMA_NOREPOSITION 0x00000002

// Record attributes and emphasis (RECORDCORE.flRecordAttr).
#define CRA_SELECTED 0x00000001
#define CRA_TARGET 0x00000002
#define CRA_CURSORED 0x00000004
#define CRA_INUSE 0x00000008
#define CRA_FILTERED 0x00000010
#define CRA_DROPONABLE 0x00000020
#define CRA_RECORDREADONLY 0x00000040
#define CRA_EXPANDED 0x00000080
#define CRA_COLLAPSED 0x00000100
#define CRA_PICKED 0x00000200

// Column data and title attributes (FIELDINFO.flData, .flTitle).
#define CFA_LEFT 0x00000001
#define CFA_RIGHT 0x00000002
#define CFA_CENTER 0x00000004
#define CFA_TOP 0x00000008
#define CFA_VCENTER 0x00000010
#define CFA_BOTTOM 0x00000020
#define CFA_INVISIBLE 0x00000040
#define CFA_BITMAPORICON 0x00000100
#define CFA_SEPARATOR 0x00000200
#define CFA_HORZSEPARATOR 0x00000400
#define CFA_STRING 0x00000800
#define CFA_OWNER 0x00001000
#define CFA_DATE 0x00002000
#define CFA_TIME 0x00004000
#define CFA_FIREADONLY 0x00008000
#define CFA_FITITLEREADONLY 0x00010000
#define CFA_ULONG 0x00020000

#define CN_DRAGAFTER 101
#define CN_DRAGLEAVE 102
#define CN_DRAGOVER 103
#define CN_DROP 104
#define CN_DROPHELP 105
#define CN_ENTER 106
#define CN_INITDRAG 107
#define CN_EMPHASIS 108
#define CN_KILLFOCUS 109
#define CN_SCROLL 110
#define CN_QUERYDELTA 111
#define CN_SETFOCUS 112
#define CN_REALLOCPSZ 113
#define CN_BEGINEDIT 114
#define CN_ENDEDIT 115
#define CN_COLLAPSETREE 116
#define CN_EXPANDTREE 117
#define CN_HELP 118
#define CN_CONTEXTMENU 119

typedef struct _TREEITEMDESC {
  HBITMAP hbmExpanded;
  HBITMAP hbmCollapsed;
  HPOINTER hptrExpanded;
  HPOINTER hptrCollapsed;
} TREEITEMDESC, *PTREEITEMDESC;

// A container record. CM_ALLOCRECORD places the caller's extra bytes right after it.
typedef struct _RECORDCORE {
  ULONG cb;  // sizeof(RECORDCORE)
  ULONG flRecordAttr;
  POINTL ptlIcon;
  struct _RECORDCORE* preccNextRecord;
  PSZ pszIcon;
  HPOINTER hptrIcon;
  HPOINTER hptrMiniIcon;
  HBITMAP hbmBitmap;
  HBITMAP hbmMiniBitmap;
  PTREEITEMDESC pTreeItemDesc;
  PSZ pszText;
  PSZ pszName;
  PSZ pszTree;
} RECORDCORE, *PRECORDCORE;

// The short record of CCS_MINIRECORDCORE containers.
typedef struct _MINIRECORDCORE {
  ULONG cb;
  ULONG flRecordAttr;
  POINTL ptlIcon;
  struct _MINIRECORDCORE* preccNextRecord;
  PSZ pszIcon;
  HPOINTER hptrIcon;
} MINIRECORDCORE, *PMINIRECORDCORE;

// A details-view column. offStruct is the byte offset of the column's data in the record.
typedef struct _FIELDINFO {
  ULONG cb;
  ULONG flData;
  ULONG flTitle;
  PVOID pTitleData;
  ULONG offStruct;
  PVOID pUserData;
  struct _FIELDINFO* pNextFieldInfo;
  ULONG cxWidth;
} FIELDINFO, *PFIELDINFO;

typedef struct _FIELDINFOINSERT {
  ULONG cb;
  PFIELDINFO pFieldInfoOrder;  // (PFIELDINFO)CMA_FIRST, (PFIELDINFO)CMA_END or a column
  ULONG fInvalidateFieldInfo;
  ULONG cFieldInfoInsert;
} FIELDINFOINSERT, *PFIELDINFOINSERT;

typedef struct _RECORDINSERT {
  ULONG cb;
  PRECORDCORE pRecordOrder;  // (PRECORDCORE)CMA_FIRST, (PRECORDCORE)CMA_END or a record
  PRECORDCORE pRecordParent;
  ULONG fInvalidateRecord;
  ULONG zOrder;  // CMA_TOP or CMA_BOTTOM
  ULONG cRecordsInsert;
} RECORDINSERT, *PRECORDINSERT;

typedef struct _CNRINFO {
  ULONG cb;
  PVOID pSortRecord;
  PFIELDINFO pFieldInfoLast;
  PFIELDINFO pFieldInfoObject;
  PSZ pszCnrTitle;
  ULONG flWindowAttr;
  POINTL ptlOrigin;
  ULONG cDelta;
  ULONG cRecords;
  SIZEL slBitmapOrIcon;
  SIZEL slTreeBitmapOrIcon;
  HBITMAP hbmExpanded;
  HBITMAP hbmCollapsed;
  HPOINTER hptrExpanded;
  HPOINTER hptrCollapsed;
  LONG cyLineSpacing;
  LONG cxTreeIndent;
  LONG cxTreeLine;
  ULONG cFields;
  LONG xVertSplitbar;
} CNRINFO, *PCNRINFO;

// Second parameter of WM_CONTROL CN_ENTER.
typedef struct _NOTIFYRECORDENTER {
  HWND hwndCnr;
  ULONG fKey;           // TRUE when the Enter key, FALSE when a double click
  PRECORDCORE pRecord;  // NULL when entered on empty space
} NOTIFYRECORDENTER, *PNOTIFYRECORDENTER;

// Second parameter of WM_CONTROL CN_EMPHASIS.
typedef struct _NOTIFYRECORDEMPHASIS {
  HWND hwndCnr;
  PRECORDCORE pRecord;
  ULONG fEmphasisMask;
} NOTIFYRECORDEMPHASIS, *PNOTIFYRECORDEMPHASIS;

// ---------------------------------------------------------------------------------------
// Scroll bar "#8" (frame scroll bars and the vertical bar of a multi-line edit).
#define SBS_HORZ 0x0000
#define SBS_VERT 0x0001
#define SBS_THUMBSIZE 0x0002
#define SBS_AUTOTRACK 0x0004

#define SBM_SETSCROLLBAR 0x01a0  // mp1: position, mp2: MPFROM2SHORT(first, last)
#define SBM_SETPOS 0x01a1
#define SBM_QUERYPOS 0x01a2
#define SBM_QUERYRANGE 0x01a3    // -> MRFROM2SHORT(first, last)
#define SBM_SETTHUMBSIZE 0x01a6  // mp1: MPFROM2SHORT(visible, total)

#define SB_LINEUP 1
#define SB_LINELEFT 1
#define SB_LINEDOWN 2
#define SB_LINERIGHT 2
#define SB_PAGEUP 3
#define SB_PAGELEFT 3
#define SB_PAGEDOWN 4
#define SB_PAGERIGHT 4
#define SB_SLIDERTRACK 5
#define SB_SLIDERPOSITION 6
#define SB_ENDSCROLL 7

// ---------------------------------------------------------------------------------------
// Title bar "#9" (FID_TITLEBAR of a frame): shows the frame's title, active or not.
#define TBM_SETHILITE 0x01e3  // mp1: TRUE draws the bar active
#define TBM_QUERYHILITE 0x01e4

// ---------------------------------------------------------------------------------------
// Menu "#4" (the system menu and min/max buttons of a frame; kept minimal).
#define MS_ACTIONBAR 0x0001
#define MS_TITLEBUTTON 0x0002
#define MS_VERTICALFLIP 0x0004

#define MIS_TEXT 0x0001
#define MIS_BITMAP 0x0002
#define MIS_SEPARATOR 0x0004
#define MIS_SUBMENU 0x0010
#define MIS_SYSCOMMAND 0x0040
#define MIA_CHECKED 0x2000
#define MIA_DISABLED 0x4000

#define MIT_END (-1)
#define MIT_NONE (-1)
#define MIT_ERROR (-1)

#define MM_INSERTITEM 0x0180  // mp1: PMENUITEM, mp2: text -> position
#define MM_DELETEITEM 0x0181  // mp1: MPFROM2SHORT(id, include submenus)
#define MM_QUERYITEM 0x0182   // mp1: MPFROM2SHORT(id, include submenus), mp2: PMENUITEM
#define MM_QUERYITEMCOUNT 0x0184
#define MM_SELECTITEM 0x0189     // mp1: MPFROM2SHORT(id, include submenus): acts as a choice
#define MM_QUERYITEMTEXT 0x018b  // mp1: MPFROM2SHORT(id, buffer size), mp2: buffer -> length
#define MM_ITEMIDFROMPOSITION 0x0190
#define MM_QUERYITEMATTR 0x0191
#define MM_SETITEMATTR \
  0x0192  // mp1: MPFROM2SHORT(id, include submenus), mp2: MPFROM2SHORT(mask, data)

typedef struct _MENUITEM {
  SHORT iPosition;
  USHORT afStyle;
  USHORT afAttribute;
  USHORT id;
  HWND hwndSubMenu;
  ULONG hItem;
} MENUITEM, *PMENUITEM;

// System commands (WM_SYSCOMMAND, first short of mp1) that the frame's menus issue.
#ifndef SC_CLOSE
#define SC_SIZE 0x8000
#define SC_MOVE 0x8001
#define SC_MINIMIZE 0x8002
#define SC_MAXIMIZE 0x8003
#define SC_CLOSE 0x8004
#define SC_RESTORE 0x8008
#endif
