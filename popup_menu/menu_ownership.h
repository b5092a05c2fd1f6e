#pragma once

#include <windows.h>

#include "host/windows_handle.h"

// Whose a menu is. Every menu that KessMenu keeps beyond one call carries a mark in its menu data
// that says so, and whether Lingo holds its number; no table of menus is kept. To KessMenu any
// other menu, the host's and the system's among them, is no menu at all, and so is a sub-menu
// built from a list, whose number Lingo never gets.

// A popup menu whose number Lingo is to hold. Empty when Windows has none to give.
OwnedMenu CreateLingoMenu();
// A sub-menu built from a list, whose number Lingo never learns. Empty when Windows has none.
OwnedMenu CreatePrivateSubMenu();

// The menu that Lingo names, if KessMenu gave Lingo its number; otherwise null, which every
// operation takes for no menu.
HMENU MenuFromLingo(HMENU menu);
bool IsPrivateMenu(HMENU menu);
