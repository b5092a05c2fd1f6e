#pragma once

#include <windows.h>

#include <cstdint>

#include "host/windows_handle.h"

// Menus that hang on the items of other menus, and who has to destroy them.

// For menus that Lingo holds. Attaching passes over an item that opens a sub-menu already, and
// detaching destroys the sub-menu if it is private, and never otherwise.
void AttachSubMenuToItem(HMENU menu, const char* text, HMENU subMenu);
void DetachSubMenuFromItem(HMENU menu, const char* text);
// Takes the attached sub-menus with it.
void DestroyValidMenu(HMENU menu);

// Hands a private sub-menu over to the item with that ID, in `parent` or below it; without that
// item it is destroyed. A sub-menu that it replaces is destroyed if it is private too, and never
// otherwise.
void AttachPrivateSubMenu(HMENU parent, std::int32_t id, OwnedMenu subMenu);
