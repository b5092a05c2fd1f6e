#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "host/values.h"

// Showing a menu and learning what the user chose.

// The bits of Lingo's `Flags`; others are ignored.
enum MenuFlags : std::int32_t {
    MenuAlignRight = 0x01,
    MenuAlignCenter = 0x02,
    MenuAlignBottom = 0x04,
    MenuAlignVCenter = 0x08,
    MenuReturnPath = 0x10,
};

// Any point with a negative x stands for the mouse.
constexpr POINT AtMouse{-1, -1};

// The host's application window, from HostServiceGlobals<CommonServices>. Null when it tells none.
HWND GetOwnerWindow();

// Both return when the menu has closed: with the chosen item's text, with its path under
// MenuReturnPath, or with an empty text when nothing was chosen. `at` is a point of the screen.
std::string TrackMenu(HMENU menu, std::int32_t flags, POINT at, HWND owner);
// The menu lives only as long as the call.
std::string TrackListMenu(const HostValue& list, std::int32_t flags, POINT at, HWND owner);
