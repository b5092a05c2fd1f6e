#include "popup_menu/sub_menus.h"

#include <string>
#include <tuple>

#include "popup_menu/item_path.h"
#include "popup_menu/items.h"
#include "popup_menu/menu_info.h"
#include "popup_menu/menu_ownership.h"

namespace {

// For an item that has no sub-menu.
bool SetSubMenu(HMENU menu, std::int32_t id, HMENU subMenu) {
    auto item = MaskedInfo<MENUITEMINFOA>(MIIM_SUBMENU);
    item.hSubMenu = subMenu;
    return SetMenuItemInfoA(menu, id, ByCommand, &item);
}

// Windows may destroy a sub-menu that is overwritten; only RemoveMenu promises to leave it alive.
// So a copy without the sub-menu takes the item's place. The wide functions lose none of its text.
bool DropSubMenu(const ItemPlace& place) {
    auto item = MaskedInfo<MENUITEMINFOW>(MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_STRING |
                                          MIIM_BITMAP | MIIM_CHECKMARKS | MIIM_DATA);
    if (!GetMenuItemInfoW(place.menu, place.position, ByPosition, &item))
        return false;
    std::wstring text(++item.cch, L'\0');
    item.dwTypeData = text.data();
    return GetMenuItemInfoW(place.menu, place.position, ByPosition, &item) &&
           InsertMenuItemW(place.menu, place.position + 1, ByPosition, &item) &&
           RemoveMenu(place.menu, place.position, MF_BYPOSITION);
}

// Whether the item at that place is now without `subMenu`, which is destroyed if it is private.
bool DetachSubMenu(const ItemPlace& place, HMENU subMenu) {
    if (!DropSubMenu(place))
        return false;
    const OwnedMenu dropped(IsPrivateMenu(subMenu) ? subMenu : nullptr);
    return true;
}

// Whether the item with that ID exists and is now without a sub-menu.
bool VacateItem(HMENU parent, std::int32_t id) {
    auto item = MaskedInfo<MENUITEMINFOA>(MIIM_SUBMENU);
    if (!GetMenuItemInfoA(parent, id, ByCommand, &item))
        return false;
    if (!item.hSubMenu)
        return true;

    const std::vector<ItemPlace> path = FindItemPath(parent, id);
    return !path.empty() && DetachSubMenu(path.back(), item.hSubMenu);
}

}  // namespace

void AttachSubMenuToItem(HMENU menu, const char* text, HMENU subMenu) {
    if (const std::int32_t id = FindItemIdByText(menu, text); id > 0 && IsMenu(subMenu))
        SetSubMenu(menu, id, subMenu);
}

void DetachSubMenuFromItem(HMENU menu, const char* text) {
    const std::int32_t position = FindItemPosByText(menu, text);
    if (position == NoItemPos)
        return;
    if (const HMENU subMenu = GetSubMenu(menu, position))
        DetachSubMenu({menu, position}, subMenu);
}

void DestroyValidMenu(HMENU menu) {
    // Lingo hands the menu back, and with it every sub-menu that is attached to it.
    const OwnedMenu returned(IsMenu(menu) ? menu : nullptr);
}

void AttachPrivateSubMenu(HMENU parent, std::int32_t id, OwnedMenu subMenu) {
    if (VacateItem(parent, id) && SetSubMenu(parent, id, subMenu.Get()))
        std::ignore = subMenu.Release();
}
