#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

struct MenuDestroyer {
    void operator()(HMENU menu) const { DestroyMenu(menu); }
};

// Owns a menu, and through it every sub-menu that is attached to it.
using OwnedMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDestroyer>;
