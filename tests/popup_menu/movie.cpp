/*
 * Lets the tests see the menus that the library makes. The fixture patches the library's two
 * creating functions so that each new handle is noted in madeMenus, which the count of live menus
 * and the final cleanup both use. Outline and IdsOf read a menu back from Windows through ItemsOf,
 * not from the library.
 */
#include "tests/popup_menu/movie.h"

#include "popup_menu/menu_info.h"

namespace {

struct Item {
    MENUITEMINFOA info;
    std::string text;
};

std::vector<Item> ItemsOf(HMENU menu) {
    REQUIRE(IsMenu(menu));
    std::vector<Item> items;
    for (int position = 0; position < GetMenuItemCount(menu); ++position) {
        auto info = MaskedInfo<MENUITEMINFOA>(MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_SUBMENU);
        REQUIRE(GetMenuItemInfoA(menu, position, ByPosition, &info));
        // Longer texts are cut to 999 bytes here, and so in Outline.
        char text[1000] = "";
        GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
        items.push_back({info, text});
    }
    return items;
}

}  // namespace

MenuMovie::MenuMovie()
    : TestMovie("KessMenu"),
      createMenu(library.Module(), Noting(CreateMenu)),
      createPopupMenu(library.Module(), Noting(CreatePopupMenu)) {}

MenuMovie::~MenuMovie() {
    // Some handles may be gone already, by the test or with the menu they hung on; DestroyMenu
    // then just fails.
    std::ranges::for_each(madeMenus, DestroyMenu);
}

Value MenuMovie::newMenu(const Value& items) {
    const Value menu = call("kmCreateMenu");
    call("kmAppendItems", menu, items);
    return menu;
}

int MenuMovie::liveMenus() const {
    // Windows may hand out a handle again.
    return std::ranges::count_if(std::set(madeMenus.begin(), madeMenus.end()), IsMenu);
}

std::function<HMENU()> MenuMovie::Noting(HMENU(WINAPI* create)()) {
    // A simulated shortage creates and notes nothing. Otherwise `create` is the real function,
    // since the patch is made for the library's module.
    return [this, create] { return isOutOfMenus ? nullptr : madeMenus.emplace_back(create()); };
}

Value AnswerForNoMenu(std::string_view function) {
    // kmItemDisabled and kmItemChecked answer 0. kmInsertItem does not start with "kmItem" and
    // answers void.
    return function.starts_with("kmShow")   ? Value("")
           : function.starts_with("kmItem") ? Value(0)
                                            : Value();
}

HMENU HandleOf(const Value& menu) {
    return reinterpret_cast<HMENU>(menu.integer());
}

std::string Outline(HMENU menu) {
    std::string outline;
    for (const auto& [info, text] : ItemsOf(menu)) {
        outline += outline.empty() ? "" : ", ";
        // The grayed state of a separator is left out, but its check mark and sub-menu are shown,
        // as in "-[b]".
        if (info.fType & MFT_SEPARATOR)
            outline += "-";
        else
            outline += text + (info.fState & MFS_GRAYED ? "(grayed)" : "");
        outline += info.fState & MFS_CHECKED ? "(checked)" : "";
        outline += info.hSubMenu ? "[" + Outline(info.hSubMenu) + "]" : "";
    }
    return outline;
}

std::string Outline(const Value& menu) {
    return Outline(HandleOf(menu));
}

std::vector<UINT> IdsOf(HMENU menu) {
    std::vector<UINT> ids;
    for (const Item& item : ItemsOf(menu)) {
        ids.push_back(item.info.wID);
        if (item.info.hSubMenu)
            std::ranges::copy(IdsOf(item.info.hSubMenu), std::back_inserter(ids));
    }
    return ids;
}
