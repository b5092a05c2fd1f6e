/*
 * Checks the functions that work on one item, found by its position or its text. Each test builds
 * a menu through the library, calls the functions and compares what Windows then holds, by Outline
 * for texts and states and by IdsOf for identity. The search by text takes the first match in the
 * menu itself, ignores ASCII case, and looks at no more than 99 bytes of an item.
 */
#include "tests/popup_menu/movie.h"

TEST_CASE_FIXTURE(MenuMovie, "single items go to the end, to a position or before a text") {
    const Value menu = call("kmCreateMenu");
    call("kmAppendItem", menu, "a");
    call("kmAppendItem", menu, "");
    call("kmInsertItemAt", menu, "first", 1);
    // Positions count from 1, and 0 stands for the end.
    call("kmInsertItemAt", menu, "last", 0);
    call("kmInsertItem", menu, "nowhere", "unknown");
    // An empty text finds no place, although the menu has a separator, so nothing is inserted.
    call("kmInsertItem", menu, "nowhere", "");
    call("kmInsertItem", menu, "", "A");
    CHECK(Outline(menu) == "first, -, a, -, last");
    // IDs follow the order of creation: a 1, separator 2, first 3, last 4, and the separator
    // before "a" 5. The two failed inserts took none.
    CHECK(IdsOf(HandleOf(menu)) == std::vector<UINT>{3, 5, 1, 2, 4});

    // Where it goes is for Windows to say, but the position must not overflow.
    CHECK(call("kmInsertItemAt", menu, "far", INT32_MIN).isVoid());
}

TEST_CASE_FIXTURE(MenuMovie, "the first item with a text, in any ASCII case, is the one changed") {
    const Value menu = newMenu(List("Open", "open"));
    call("kmDisableItem", menu, "OPEN");
    CHECK(Outline(menu) == "Open(grayed), open");
    CHECK(call("kmItemDisabled", menu, "open") == 1);
    CHECK(call("kmItemChecked", menu, "open") == 0);

    // The second item matches exactly, but the first one wins because case does not count.
    call("kmCheckItem", menu, "open");
    call("kmChangeItemText", menu, "open", "Shut");
    CHECK(Outline(menu) == "Shut(grayed)(checked), open");
    call("kmEnableItem", menu, "shut");
    CHECK(call("kmItemDisabled", menu, "shut") == 0);
    CHECK(call("kmItemChecked", menu, "shut") == 1);

    call("kmUncheckItem", menu, "shut");
    // The first item is now called "Shut", so "open" finds the second.
    call("kmDeleteItem", menu, "open");
    CHECK(Outline(menu) == "Shut");
}

TEST_CASE_FIXTURE(MenuMovie, "separators, sub-menus, their items and unknown texts are skipped") {
    const Value menu = newMenu(fileItems);
    // In order: a separator, an item with a sub-menu, an item inside that sub-menu, and texts one
    // letter shorter and longer than "Open".
    for (const char* text : {"", "Recent", "a.txt", "Ope", "Opens"}) {
        CAPTURE(std::string(text));
        for (const char* function : {"kmDisableItem", "kmCheckItem", "kmDeleteItem"})
            call(function, menu, text);
        call("kmChangeItemText", menu, text, "changed");
        call("kmAttachSubMenu", menu, text, newMenu());
        CHECK(call("kmItemDisabled", menu, text) == 0);
        CHECK(call("kmItemChecked", menu, text) == 0);
        CHECK(Outline(menu) == "Open, -, Recent[a.txt, b.txt], Quit");
    }
    // As a place to insert before, an item with a sub-menu is found, and kmDetachSubMenu finds it
    // too.
    call("kmInsertItem", menu, "new", "Recent");
    call("kmDetachSubMenu", menu, "Recent");
    CHECK(Outline(menu) == "Open, -, new, Recent, Quit");
}

TEST_CASE_FIXTURE(MenuMovie,
                  "a detached sub-menu lives on, and an attached one dies with its menu") {
    const std::string text(99, 'x');
    const Value menu = newMenu(List("a", "b"));
    const Value subMenu = newMenu(List("sub"));
    call("kmInsertItemAt", menu, text + "tail", 2);
    call("kmCheckItem", menu, text);
    call("kmDisableItem", menu, text);
    call("kmAttachSubMenu", menu, text, subMenu);
    CHECK(Outline(menu) == "a, " + text + "tail(grayed)(checked)[sub], b");

    call("kmDetachSubMenu", menu, text);
    call("kmDetachSubMenu", menu, "b");
    CHECK(Outline(menu) == "a, " + text + "tail(grayed)(checked), b");
    // The long item has ID 4, after a, b and "sub". Attaching and detaching must leave it that ID.
    CHECK(IdsOf(HandleOf(menu)) == std::vector<UINT>{1, 4, 2});
    CHECK(Outline(subMenu) == "sub");

    call("kmAttachSubMenu", menu, "b", subMenu);
    call("kmDestroyMenu", menu);
    CHECK(liveMenus() == 0);
}

TEST_CASE_FIXTURE(MenuMovie, "a detached sub-menu that a list made goes, with all below it") {
    const Value menu = newMenu(List("A", List("x", List("y")), "B", List("z")));
    call("kmDetachSubMenu", menu, "A");
    CHECK(Outline(menu) == "A, B[z]");
    // The IDs were A 1, x 2, y 3, B 4 and z 5; the menus of x and y are gone.
    CHECK(IdsOf(HandleOf(menu)) == std::vector<UINT>{1, 4, 5});
    CHECK(liveMenus() == 2);
    call("kmDestroyMenu", menu);
    CHECK(liveMenus() == 0);
}

TEST_CASE_FIXTURE(MenuMovie, "a long text is cut in a list, and found by its first 99 bytes") {
    const std::string whole(150, 'x');
    const std::string cut(99, 'x');
    const Value menu = newMenu(List(whole));
    call("kmInsertItemAt", menu, whole, 1);
    // This changes nothing: 150 bytes equal neither the cut text nor the 99 bytes read of the long
    // one.
    call("kmDisableItem", menu, whole);
    call("kmCheckItem", menu, cut);
    CHECK(Outline(menu) == whole + "(checked), " + cut);
}

TEST_CASE_FIXTURE(MenuMovie, "bytes outside ASCII pass unconverted and have no case") {
    // 0xC3 and 0xE3 differ only by 0x20, as upper and lower case do in ASCII and in Windows-1252.
    // Folding them would check the first item.
    const Value menu = newMenu(List("\xC3\xA9", "\xE3\xA9"));
    call("kmCheckItem", menu, "\xE3\xA9");
    CHECK(Outline(menu) == "\xC3\xA9, \xE3\xA9(checked)");
}
