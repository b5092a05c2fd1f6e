#include "popup_menu/menu_ownership.h"

#include <cstddef>

#include "popup_menu/menu_info.h"

namespace {

enum MenuMark : std::size_t { LingoHoldsNumber, BuiltFromList, MarkCount };

// A mark is the address of one of these bytes. No other code has a use for the address of this
// library's data, so a menu that KessMenu did not make cannot carry a mark by chance.
constinit const std::byte MarkBytes[MarkCount]{};

ULONG_PTR MenuDataOf(MenuMark mark) {
    return reinterpret_cast<ULONG_PTR>(&MarkBytes[mark]);
}

bool Carries(HMENU menu, MenuMark mark) {
    auto info = MaskedInfo<MENUINFO>(MIM_MENUDATA);
    return GetMenuInfo(menu, &info) && info.dwMenuData == MenuDataOf(mark);
}

// A menu that cannot be marked could never be told from another program's, so it is not kept.
OwnedMenu Marked(OwnedMenu menu, MenuMark mark) {
    auto info = MaskedInfo<MENUINFO>(MIM_MENUDATA);
    info.dwMenuData = MenuDataOf(mark);
    if (menu && !SetMenuInfo(menu.Get(), &info))
        menu.Reset();
    return menu;
}

}  // namespace

OwnedMenu CreateLingoMenu() {
    return Marked(OwnedMenu(CreatePopupMenu()), LingoHoldsNumber);
}

OwnedMenu CreatePrivateSubMenu() {
    return Marked(OwnedMenu(CreateMenu()), BuiltFromList);
}

HMENU MenuFromLingo(HMENU menu) {
    return Carries(menu, LingoHoldsNumber) ? menu : nullptr;
}

bool IsPrivateMenu(HMENU menu) {
    return Carries(menu, BuiltFromList);
}
