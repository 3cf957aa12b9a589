// The list-view declarations beyond listview.h's that owner-drawn lists use: the further
// item states and flags, the search flags of LVM_GETNEXTITEM, the notifications and
// their structures.
#pragma once

#include "basetypes.h"
#include "listview.h"

// The view type sits in the two low bits, so style & LVS_TYPEMASK picks it out from the other
// style flags.
#define LVS_TYPEMASK 0x0003
#define LVS_SHAREIMAGELISTS 0x0040
#define LVS_NOLABELWRAP 0x0080
#define LVS_EDITLABELS 0x0200
#define LVS_NOSCROLL 0x2000
#define LVS_NOCOLUMNHEADER 0x4000

#define LVIF_DI_SETITEM 0x1000

// These three state bits have the same values as LVNI_FOCUSED, LVNI_CUT and LVNI_DROPHILITED
// below.
#define LVIS_FOCUSED 0x0001
#define LVIS_CUT 0x0004
#define LVIS_DROPHILITED 0x0008

#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002

// LVNI_ALL is zero, so it sets no state bit and no direction bit. The direction flags sit in the
// second byte, apart from the state bits in the first.
#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
#define LVNI_CUT 0x0004
#define LVNI_DROPHILITED 0x0008
#define LVNI_ABOVE 0x0100
#define LVNI_BELOW 0x0200
#define LVNI_TOLEFT 0x0400
#define LVNI_TORIGHT 0x0800

#define LVHT_ABOVE 0x0008
#define LVHT_BELOW 0x0010
#define LVHT_TORIGHT 0x0020
#define LVHT_TOLEFT 0x0040

// A pointer value of all ones, which is never a real text address. It marks an item whose text is
// asked for rather than stored.
#define LPSTR_TEXTCALLBACKA ((LPSTR)-1L)
#define LPSTR_TEXTCALLBACK LPSTR_TEXTCALLBACKA
#define I_IMAGECALLBACK (-1)

// NM_RETURN is UINT_MAX - 3; the other NM_ codes follow the same pattern.
#define NM_RETURN ((UINT)-4)
#define NM_RCLICK ((UINT)-5)
#define NM_SETFOCUS ((UINT)-7)
#define NM_KILLFOCUS ((UINT)-8)

#define LVN_FIRST ((UINT)-100)
#define LVN_INSERTITEM (LVN_FIRST - 2)
// Negative codes cast to UINT land at the top of the range, and each LVN_ code counts down from
// LVN_FIRST. For example, LVN_GETDISPINFOA is LVN_FIRST - 50, which is (UINT)-150.
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_BEGINLABELEDITA (LVN_FIRST - 5)
#define LVN_ENDLABELEDITA (LVN_FIRST - 6)
#define LVN_GETDISPINFOA (LVN_FIRST - 50)
#define LVN_KEYDOWN (LVN_FIRST - 55)

typedef struct tagNMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
} NMLISTVIEW, *LPNMLISTVIEW;

typedef struct tagLVDISPINFOA {
    NMHDR hdr;
    LVITEMA item;
} NMLVDISPINFOA, *LPNMLVDISPINFOA, NMLVDISPINFO;

#pragma pack(push, 1)
// Packed to one byte, so flags follows the two-byte wVKey directly with no padding before it.
typedef struct tagLVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
} NMLVKEYDOWN, *LPNMLVKEYDOWN;
#pragma pack(pop)
