/*
 * Holds the library's registry scripts as text in the ATL registrar format and lists them, with
 * its bitmaps and dialog template, in one table of resource type, identifier, bytes and length.
 * The view-server script is a template whose %NAME% fields are filled per control, while the
 * symbol browser and select list scripts name fixed class identifiers and leave only MODULE to
 * fill. In these scripts ForceRemove keys are deleted with their subkeys before being written and
 * again on unregistering, while NoRemove keys survive unregistering. s marks a string value and d
 * a DWORD value. The watch and drawn-list headers append their own entries to the table through
 * macros.
 */
#include "talvixscripts.h"

#include "explorerimagesbitmap.h"
#include "selectdialogresources.h"
#include "selectimagesbitmap.h"
#include "symbolbrowser.h"
#include "watchresources.h"

#include <drawnlistresources.h>

namespace {

// Every %NAME% is filled per control by RegisterViewServer; MODULE is the library's path.
// The "View Server" key and the symbol server's own key there stay when a control goes,
// since other view servers live below them.
const char kViewServerScript[] = R"(HKCR
{
    QEL.%SERVER%.%NO% = s '%DESCRIPTION%'
    {
        CLSID = s '%CLSID%'
    }
    QEL.%SERVER% = s '%DESCRIPTION%'
    {
        CLSID = s '%CLSID%'
        CurVer = s 'QEL.%SERVER%.%NO%'
    }
    NoRemove CLSID
    {
        ForceRemove %CLSID% = s '%DESCRIPTION%'
        {
            ProgID = s 'QEL.%SERVER%.%NO%'
            VersionIndependentProgID = s 'QEL.%SERVER%'
            ForceRemove 'Programmable'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            ForceRemove 'Control'
            ForceRemove 'Insertable'
            ForceRemove 'ToolboxBitmap32' = s '%MODULE%,%BITMAP_ID%'
            ForceRemove 'DefaultIcon' = s '%MODULE%, -%ICON_ID%'
            'MiscStatus' = s '0'
            {
                '1' = s '131473'
            }
            'TypeLib' = s '%TYPELIB_CLSID%'
            'Version' = s '1.0'
            ForceRemove 'ToolFrameItems'
            {
                ForceRemove 'ViewServer' = s '%VIEWSERV_NAME%'
                ForceRemove 'FrameName' = s '%DOC_TITLE%'
                ForceRemove 'MenuString' = s '%MENU_ITEM%'
                ForceRemove 'ToolTipString' = s '%TOOLTIP_ITEM%'
                ForceRemove 'MessageString' = s '%DESCRIPTION%'
                ForceRemove 'ActivateHotkey' = s '%MODULE%,%ACCELERATOR%'
            }
            ForceRemove 'AuxUserType'
            {
                '1' = s '%DESCRIPTION%'
                '2' = s '%DOC_TITLE%'
                '3' = s '%SERVER%'
            }
        }
    }
}
HKLM
{
    NoRemove Software
    {
        NoRemove Tosk
        {
            NoRemove Qelvane
            {
                NoRemove Version3
                {
                    NoRemove 'View Server'
                    {
                        NoRemove %DBGSRV_CLSID%
                        {
                            ForceRemove %CLSID% = s '%VIEWSERV_NAME%'
                        }
                        ForceRemove '%VIEWSERV_NAME%' = s '%CLSID%'
                        {
                            val Description = s '%DESCRIPTION%'
                            val MultipleUse = s '1'
                            val ViewCat = d '%VIEWCAT%'
                            val MenuCat = d '%MENUCAT%'
                            val ToolBarCat = d '%TOOLBAR%'
                            val MultiInst = d '%MULTIINSTANCE%'
                            val OpenDirect = d '%SHOWDIRECT%'
                            val PreferedFrame = d '%FRAMETYPE%'
                            val cx = d '%CX%'
                            val cy = d '%CY%'
                        }
                    }
                }
            }
        }
    }
}
)";

// The symbol browser: a plain class of the library, made by its class identifier.
const char kSymbolBrowserScript[] = R"(HKCR
{
    QelSymbolBrowser.SymbolBrowser.1 = s 'SymbolBrowser Class'
    {
        CLSID = s '{7BE169D0-4418-4FFD-BC71-BF90B413BCB4}'
    }
    QelSymbolBrowser.SymbolBrowser = s 'SymbolBrowser Class'
    {
        CLSID = s '{7BE169D0-4418-4FFD-BC71-BF90B413BCB4}'
        CurVer = s 'QelSymbolBrowser.SymbolBrowser.1'
    }
    NoRemove CLSID
    {
        ForceRemove {7BE169D0-4418-4FFD-BC71-BF90B413BCB4} = s 'SymbolBrowser Class'
        {
            ProgID = s 'QelSymbolBrowser.SymbolBrowser.1'
            VersionIndependentProgID = s 'QelSymbolBrowser.SymbolBrowser'
            ForceRemove 'Programmable'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            'TypeLib' = s '{8EE933DC-0041-459F-8985-1C53FB3D925B}'
        }
    }
}
)";

// The select list is no view server: it registers as a control of its own type library.
const char kSelectListScript[] = R"(HKCR
{
    QEL.QelSymbolSelectList.1 = s 'QelSymbolSelectList Class'
    {
        CLSID = s '{9563DFBA-B8D4-11D2-94C2-00A02457BF0F}'
    }
    QEL.QelSymbolSelectList = s 'QelSymbolSelectList Class'
    {
        CLSID = s '{9563DFBA-B8D4-11D2-94C2-00A02457BF0F}'
        CurVer = s 'QEL.QelSymbolSelectList.1'
    }
    NoRemove CLSID
    {
        ForceRemove {9563DFBA-B8D4-11D2-94C2-00A02457BF0F} = s 'QelSymbolSelectList Class'
        {
            ProgID = s 'QEL.QelSymbolSelectList.1'
            VersionIndependentProgID = s 'QEL.QelSymbolSelectList'
            ForceRemove 'Programmable'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            ForceRemove 'Control'
            ForceRemove 'Insertable'
            ForceRemove 'ToolboxBitmap32' = s '%MODULE%, 103'
            'MiscStatus' = s '0'
            {
                '1' = s '131473'
            }
            'TypeLib' = s '{EF0E9403-D9B2-11D1-BC34-006097125629}'
            'Version' = s '1.0'
        }
    }
}
)";

} // namespace

// Each entry pairs a resource type and a MAKEINTRESOURCE identifier with the bytes to hand out and
// their length. The three script entries subtract one from sizeof to drop the literal's
// terminating zero, so each length covers the script text alone. The bitmap and dialog entries use
// their full sizeof, since they are binary objects with no terminator to drop.
const QEL_RESOURCE_ENTRY g_TalvixResources[] = {
    {"REGISTRY", MAKEINTRESOURCE(IDR_VIEWSERVER), kViewServerScript, sizeof kViewServerScript - 1},
    {"REGISTRY", MAKEINTRESOURCE(IDR_SYMBOLSELECTLIST), kSelectListScript, sizeof kSelectListScript - 1},
    {"REGISTRY", MAKEINTRESOURCE(IDR_SYMBOL_BROWSER), kSymbolBrowserScript, sizeof kSymbolBrowserScript - 1},
    {RT_BITMAP, MAKEINTRESOURCE(IDB_EXPLORER_IMAGES), g_ExplorerImagesBitmap, sizeof g_ExplorerImagesBitmap},
    {RT_BITMAP, MAKEINTRESOURCE(IDB_SELECT_IMAGES), g_SelectImagesBitmap, sizeof g_SelectImagesBitmap},
    {RT_DIALOG, MAKEINTRESOURCE(IDD_SYMBOL_SELECT), &g_SymbolSelectDialog, sizeof g_SymbolSelectDialog},
    WATCH_RESOURCE_ENTRIES,
    DRAWNLIST_RESOURCE_ENTRIES,
};

// The count is taken from the array itself, so entries brought in by the two macros, or added
// later, are counted without editing this line. Valid entries run from 0 to g_TalvixResourceCount
// - 1.
const size_t g_TalvixResourceCount = sizeof g_TalvixResources / sizeof g_TalvixResources[0];
