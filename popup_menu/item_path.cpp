/*
 * Finds an item by command ID anywhere below a menu and gives the way to it, as places or as
 * joined texts. The recursive search shares one record, whose path grows on the way down and
 * shrinks on the way back.
 */
#include "popup_menu/item_path.h"

#include <algorithm>

#include "popup_menu/items.h"
#include "popup_menu/menu_info.h"

namespace {

struct Search {
    UINT id;
    std::vector<ItemPlace> path;
    std::vector<HMENU> visited;
};

// Depth first. Leaves the path as it was unless the item is found.
bool SearchItemPath(HMENU menu, Search& search) {
    // The path's size is the depth of this menu: 0 at the top, so depths 0 to 24 are searched. The
    // visited list ends the search where menus contain each other.
    if (search.path.size() > MenuDepthLimit || std::ranges::count(search.visited, menu) > 0)
        return false;
    search.visited.push_back(menu);

    const std::int32_t count = GetMenuItemCount(menu);
    for (std::int32_t position = 0; position < count; ++position) {
        auto item = MaskedInfo<MENUITEMINFOA>(MIIM_ID | MIIM_SUBMENU);
        if (!GetMenuItemInfoA(menu, position, ByPosition, &item))
            continue;
        search.path.push_back({menu, position});
        // On success nothing is popped, so the whole path survives the return through all levels.
        if (item.wID == search.id || (item.hSubMenu && SearchItemPath(item.hSubMenu, search)))
            return true;
        search.path.pop_back();
    }
    return false;
}

}  // namespace

std::vector<ItemPlace> FindItemPath(HMENU menu, std::int32_t id) {
    Search search{.id = static_cast<UINT>(id), .path = {}, .visited = {}};
    if (IsMenu(menu))
        SearchItemPath(menu, search);
    return std::move(search.path);
}

std::string GetChosenItemPath(HMENU menu, std::int32_t id) {
    std::string texts;
    for (const ItemPlace& step : FindItemPath(menu, id))
        texts.append(ReadItemText(step.menu, step.position).data()).push_back(MenuPathSeparator);
    // Each step added a separator after its text, so "File\rOpen\r" loses its last character here.
    if (!texts.empty())
        texts.pop_back();
    return texts;
}
