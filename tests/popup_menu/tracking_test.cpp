// What Windows is asked to show, and what becomes of its answer. No menu comes up here.

#include "tests/popup_menu/movie.h"

namespace {

// Stands in for Windows and the user: it notes what TrackPopupMenuEx was asked, and what `choose`
// returns is the ID of the chosen item, or 0 for none.
struct Movie : MenuMovie {
    struct Request {
        std::string outline;
        UINT flags;
        std::pair<int, int> at;
        HWND owner;
    };

    Request asked{};
    std::function<UINT(HMENU)> choose = [this](HMENU menu) {
        asked.outline = Outline(menu);
        return 0;
    };

    // Declared after `asked` and `choose`, so both exist for as long as the patch can call them.
    const PATCH_OF(TrackPopupMenuEx) track{
        library.Module(), [this](HMENU menu, UINT flags, int x, int y, HWND owner, auto* excluded) {
            CHECK(excluded == nullptr);
            // This must come before choose(), which by default fills in the outline; the other way
            // round the outline would be erased. A test that sets its own `choose` gets an empty
            // outline.
            asked = {"", flags, {x, y}, owner};
            return choose(menu);
        }};
};

Value Repeated(int count, const Value& item) {
    return ListOf(std::vector(count, item));
}

}  // namespace

TEST_CASE_FIXTURE(Movie, "a menu comes up at the point given, or at the mouse") {
    const std::pair mouse(123, 456);
    const auto cursor = PATCH_IMPORT(library.Module(), GetCursorPos, [&](POINT* point) {
        *point = {mouse.first, mouse.second};
        return TRUE;
    });
    const std::tuple<const char*, const char*, Value> cases[] = {
        {"kmMenu", "kmMenuAt", fileItems},
        {"kmShowMenu", "kmShowMenuAt", newMenu(fileItems)},
    };
    for (const auto& [show, showAt, source] : cases) {
        call(showAt, source, 0, 0, -7);
        // A negative y is used as given, while the negative x in the next call brings the menu to
        // the mouse.
        CHECK(asked.at == std::pair(0, -7));
        call(showAt, source, 0, -5, 300);
        CHECK(asked.at == mouse);
        // Clears the point left by the call before, which was the mouse as well.
        asked = {};
        call(show, source, 0);
        CHECK(asked.at == mouse);
        CHECK(asked.owner == AppWindow());
        CHECK(asked.outline == "Open, -, Recent[a.txt, b.txt], Quit");
    }
}

TEST_CASE_FIXTURE(Movie, "the four alignment flags reach Windows, and no other bit") {
    // On top of 0x182, flag 1 adds 0x8, 2 adds 0x4, 4 adds 0x20 and 8 adds 0x10, so 15 gives
    // 0x1BE. ~15 includes ReturnPath and adds nothing.
    const std::pair<int, UINT> cases[] = {
        {0, 0x182}, {1, 0x18A}, {2, 0x186}, {4, 0x1A2}, {8, 0x192}, {15, 0x1BE}, {~15, 0x182},
    };
    for (const auto& [flags, trackFlags] : cases) {
        call("kmMenu", fileItems, flags);
        CHECK(asked.flags == trackFlags);
    }
}

TEST_CASE_FIXTURE(Movie, "a menu taller than nine tenths of the screen is not bottom-aligned") {
    const auto metrics = PATCH_IMPORT(library.Module(), GetSystemMetrics, [](int metric) {
        // Nine tenths of 800 is 720, or 36 items of 20. With 36 items flag 4 still adds 0x20; with
        // 37 the height is 740 and it is dropped, while flag 1 stays.
        return metric == SM_CYSCREEN ? 800 : metric == SM_CYMENU ? 20 : 0;
    });
    call("kmMenu", Repeated(36, "item"), 5);
    CHECK(asked.flags == 0x1AA);
    call("kmMenu", Repeated(37, "item"), 5);
    CHECK(asked.flags == 0x18A);
    // Separators count with the full height of an item.
    call("kmShowMenu", newMenu(Repeated(37, "")), 5);
    CHECK(asked.flags == 0x18A);
}

TEST_CASE_FIXTURE(Movie, "a chosen text is cut to 23,999 bytes, and to 99 in a path") {
    const Value menu = newMenu();
    call("kmAppendItem", menu, std::string(30'000, 'x'));
    choose = [](HMENU) { return 1; };
    CHECK(call("kmShowMenu", menu, 0) == std::string(23'999, 'x'));
    CHECK(call("kmShowMenu", menu, ReturnPath) == List(std::string(99, 'x')));
}

TEST_CASE_FIXTURE(Movie, "a path leaves out dead ends, and is cut at every return") {
    // The last ID belongs to "g\rh\r", as each sub-menu's IDs follow its item's.
    choose = [](HMENU menu) { return IdsOf(menu).back(); };
    const Value items = List("a", List("b", List("c")), "d", List("e", List("f"), "g\rh\r"));
    // The search tries a, b, c and later e, f in vain, and none of these may stay in the path. The
    // chosen text splits into "g", "h" and an empty rest after the last return.
    CHECK(call("kmMenu", items, ReturnPath) == List("d", "g", "h", ""));
    sweepAllocations([&] { return call("kmMenu", items, ReturnPath); },
                     [](const Outcome& outcome) { CHECK(outcome.code == S_OK); });
    CHECK(liveMenus() == 0);
}

TEST_CASE_FIXTURE(Movie, "the search for a path gets out of a ring of menus with branches") {
    const Value first = newMenu(List("left", "right"));
    const Value second = newMenu(List("left", "right", "inner"));
    // The IDs are now left 1 and right 2 in the first menu, left 3, right 4 and inner 5 in the
    // second, and outer 6 in the first.
    call("kmAppendItem", first, "outer");
    call("kmAttachSubMenu", first, "left", second);
    call("kmAttachSubMenu", first, "right", second);
    // Windows may refuse to close a ring, so the library is only told that it has been closed.
    int reads = 0;
    const auto ring = PATCH_IMPORT(
        library.Module(), GetMenuItemInfoA,
        [&](HMENU menu, UINT item, BOOL byPosition, auto* info) {
            // The limit spans both calls below. A search that keeps going round is cut off after
            // 99 reads, and the test fails instead of hanging.
            const BOOL result = ++reads < 100 && GetMenuItemInfoA(menu, item, byPosition, info);
            // The second menu's "left" and "right" are reported to lead back to the first menu.
            if (menu == HandleOf(second) && item < 2)
                info->hSubMenu = HandleOf(first);
            return result;
        });
    choose = [](HMENU) { return 5; };
    CHECK(call("kmShowMenu", first, ReturnPath) == List("left", "inner"));
    // "outer" comes after both branches, so it is found only if the search returns from the ring.
    choose = [](HMENU) { return 6; };
    CHECK(call("kmShowMenu", first, ReturnPath) == List("outer"));
}

TEST_CASE_FIXTURE(Movie, "the search for a path goes as deep as a list is built, and no deeper") {
    const Value items = List("again");
    items.append(items);
    const Value menu = newMenu(items);
    choose = [](HMENU shown) { return IdsOf(shown).back(); };
    // The list makes 25 menus with one item each, and the choice is the item in the lowest.
    CHECK(call("kmShowMenu", menu, ReturnPath) == Repeated(25, "again"));

    // One more menu on top puts the chosen item at level 26, beyond the search, which then answers
    // as if nothing was chosen.
    const Value above = newMenu(List("above"));
    call("kmAttachSubMenu", above, "above", menu);
    // Unless Windows refuses to nest so deep.
    if (GetSubMenu(HandleOf(above), 0))
        CHECK(call("kmShowMenu", above, ReturnPath) == List(""));
}

TEST_CASE_FIXTURE(Movie, "a menu that Lingo destroys while it is up gives no choice") {
    for (const int flags : {0, ReturnPath}) {
        const Value menu = newMenu(fileItems);
        choose = [&](HMENU shown) {
            // The ID must be read first, as IdsOf needs a live menu. It is a real ID, but its text
            // can no longer be looked up.
            const UINT id = IdsOf(shown).front();
            call("kmDestroyMenu", menu);
            return id;
        };
        CHECK(call("kmShowMenu", menu, flags) == (flags ? List("") : Value("")));
    }
}
