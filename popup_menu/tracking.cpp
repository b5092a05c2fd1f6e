/*
 * Shows a popup menu, waits until it closes and turns the chosen command ID into a text or a path.
 * TrackMenu shows an existing menu, while TrackListMenu builds one from a list first; both end in
 * Track. The text is read from the menu after it has closed, so the menu must outlive the
 * tracking.
 */
#include "popup_menu/tracking.h"

#include <cstring>

#include "host/common_services.h"
#include "host/windows_handle.h"
#include "popup_menu/item_path.h"
#include "popup_menu/items.h"
#include "popup_menu/list_items.h"
#include "popup_menu/menu_info.h"

namespace {

// TPM_RETURNCMD makes Windows return the chosen ID instead of sending it to the owner window, and
// TPM_RIGHTBUTTON lets either mouse button choose.
constexpr UINT BaseTrackFlags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON;

struct Alignment {
    MenuFlags menuFlag;
    UINT trackFlag;
};

constexpr Alignment Alignments[] = {
    {MenuAlignRight, TPM_RIGHTALIGN},
    {MenuAlignCenter, TPM_CENTERALIGN},
    {MenuAlignBottom, TPM_BOTTOMALIGN},
    {MenuAlignVCenter, TPM_VCENTERALIGN},
};

// A menu taller than this part of the screen is not aligned by its bottom edge.
constexpr double MenuHeightGuard = 0.9;

// The most of a chosen text, with its terminator, that Lingo gets. Every path is shorter.
constexpr std::size_t MenuResultBufferSize = 24'000;
// A path has at most 25 steps, each of up to 99 bytes and a separator, which makes 2,500 bytes.
static_assert((1 + MenuDepthLimit) * MenuItemTextSize <= MenuResultBufferSize);

// An estimate that counts each item as one menu bar height. On a screen 1080 high with 20 per item
// the limit is 972, so 48 items (960) pass and 49 (980) are too tall.
bool IsTooTall(HMENU menu) {
    const double height = static_cast<double>(GetMenuItemCount(menu)) * GetSystemMetrics(SM_CYMENU);
    return MenuHeightGuard * GetSystemMetrics(SM_CYSCREEN) < height;
}

UINT TrackFlagsFor(HMENU menu, std::int32_t flags) {
    UINT trackFlags = BaseTrackFlags;
    for (const Alignment& alignment : Alignments) {
        if (flags & alignment.menuFlag)
            trackFlags |= alignment.trackFlag;
    }
    // Without the bottom bit Windows aligns by the top edge, as that flag is 0. The other
    // alignments stay.
    return IsTooTall(menu) ? trackFlags & ~TPM_BOTTOMALIGN : trackFlags;
}

POINT ResolveMouse(POINT at) {
    if (at.x < 0)
        GetCursorPos(&at);
    return at;
}

std::string GetChosenItemText(HMENU menu, std::int32_t id) {
    // Zeroed, so a failed read gives an empty text.
    char text[MenuResultBufferSize] = {};
    auto item = MaskedInfo<MENUITEMINFOA>(MIIM_STRING);
    item.dwTypeData = text;
    item.cch = sizeof text;
    GetMenuItemInfoA(menu, id, ByCommand, &item);
    return {text, strnlen(text, sizeof text - 1)};
}

std::string Track(HMENU menu, std::int32_t flags, POINT at, HWND owner) {
    // The result is 0 when the menu was closed without a choice or could not be shown. Item IDs
    // start at 1, so neither can be mistaken for an item.
    const std::int32_t id =
        TrackPopupMenuEx(menu, TrackFlagsFor(menu, flags), at.x, at.y, owner, nullptr);
    if (id == NoItemId)
        return {};
    return flags & MenuReturnPath ? GetChosenItemPath(menu, id) : GetChosenItemText(menu, id);
}

}  // namespace

HWND GetOwnerWindow() {
    HWND first = nullptr;
    HWND application = nullptr;
    HostServiceGlobals<CommonServices>::Get().hostUtilities->GetHostWindows(&first, &application);
    return application;
}

std::string TrackMenu(HMENU menu, std::int32_t flags, POINT at, HWND owner) {
    return IsMenu(menu) ? Track(menu, flags, ResolveMouse(at), owner) : std::string();
}

std::string TrackListMenu(const HostValue& list, std::int32_t flags, POINT at, HWND owner) {
    // Destroyed on return, after Track has read the chosen text from it, along with the sub-menus
    // built from nested lists.
    const OwnedMenu popup(CreatePopupMenu());
    if (!popup)
        return {};
    // Where the mouse was at the click, however long the list takes to build.
    const POINT where = ResolveMouse(at);
    AppendListItems(popup.Get(), list);
    return Track(popup.Get(), flags, where, owner);
}
