// Menus that really come up, and a user at the keyboard.

#include "standin_host/menu_user.h"
#include "tests/popup_menu/movie.h"

TEST_CASE_FIXTURE(MenuMovie, "the user's choice is the result, and only Lingo's menu stays") {
    const Value items =
        List("Open", "", "Recent", List("a.txt", "More", List("b.txt", "c.txt")), "Quit");
    const Value menu = newMenu(items);
    // This is 3: the menu and its two sub-menus. kmMenu and kmMenuAt build menus of their own,
    // which must be gone after each call.
    const int lingosMenus = liveMenus();
    const std::function<Value(int)> shows[] = {
        [&](int flags) { return call("kmMenu", items, flags); },
        [&](int flags) { return call("kmMenuAt", items, flags, 100, 100); },
        [&](int flags) { return call("kmShowMenu", menu, flags); },
        [&](int flags) { return call("kmShowMenuAt", menu, flags, 100, 100); },
    };
    for (const auto& show : shows) {
        // The separator is not counted, so "Quit" is 3 and "Recent" 2. Each further number chooses
        // within the sub-menu just opened: {2, 2, 2} is "Recent", "More", "c.txt".
        ChooseFromNextMenu({3});
        CHECK(show(0) == "Quit");
        ChooseFromNextMenu({1});
        CHECK(show(ReturnPath) == List("Open"));
        ChooseFromNextMenu({2, 2, 2});
        CHECK(show(0) == "c.txt");
        ChooseFromNextMenu({2, 2, 2});
        CHECK(show(ReturnPath) == List("Recent", "More", "c.txt"));
        DismissNextMenu();
        CHECK(show(0) == "");
        DismissNextMenu();
        // A dismissed menu gives a list with one empty text, not an empty list.
        CHECK(show(ReturnPath) == List(""));
        CHECK(liveMenus() == lingosMenus);
    }
}

TEST_CASE_FIXTURE(MenuMovie, "an item can be chosen while its sub-menu is detached") {
    const Value menu = newMenu(List("Size"));
    call("kmAttachSubMenu", menu, "Size", newMenu(List("Small", "Large")));
    ChooseFromNextMenu({1, 2});
    CHECK(call("kmShowMenu", menu, ReturnPath) == List("Size", "Large"));
    call("kmDetachSubMenu", menu, "Size");
    // Without its sub-menu "Size" is itself a choice, and the path ends with it.
    ChooseFromNextMenu({1});
    CHECK(call("kmShowMenu", menu, ReturnPath) == List("Size"));
}
