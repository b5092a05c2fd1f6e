#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The most levels of sub-menus that are built or searched below a menu. Windows itself nests
// hardly deeper, and no screen has room for as many.
constexpr std::size_t MenuDepthLimit = 24;

constexpr char MenuPathSeparator = '\r';

struct ItemPlace {
    HMENU menu;
    std::int32_t position;  // from 0
};

// The items that lead from the menu to the first item with that ID, which comes last; none when
// there is no such item. Each menu is searched once, however the menus are attached to each other.
std::vector<ItemPlace> FindItemPath(HMENU menu, std::int32_t id);

// The texts of those items, with MenuPathSeparator between each two.
std::string GetChosenItemPath(HMENU menu, std::int32_t id);
