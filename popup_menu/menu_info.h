#pragma once

#include <windows.h>

// What names the item in a call of GetMenuItemInfo, SetMenuItemInfo or InsertMenuItem.
constexpr BOOL ByCommand = FALSE;
constexpr BOOL ByPosition = TRUE;

// A menu's or an item's record for Windows, in which only the fields of `mask` count.
template <class Info>
Info MaskedInfo(UINT mask) {
    Info info{};
    info.cbSize = sizeof info;
    info.fMask = mask;
    return info;
}
