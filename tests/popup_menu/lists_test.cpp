/*
 * Checks how a Lingo list becomes a menu: texts make items, and a nested list makes a sub-menu for
 * the item made last. The other tests cover what happens to sub-menus with no item to hang on, and
 * the limits for lists that are endless or huge. Outline shows the result, while liveMenus and
 * madeMenus show whether the library destroyed what it did not use.
 */
#include "tests/popup_menu/movie.h"

namespace {

int DepthOf(HMENU menu) {
    const HMENU below = GetSubMenu(menu, 0);
    // Only the first item of each menu is followed, so a[b[c]] gives 2 and a flat menu 0.
    return below ? 1 + DepthOf(below) : 0;
}

}  // namespace

TEST_CASE_FIXTURE(MenuMovie, "texts take consecutive IDs in list order, and other kinds none") {
    const Value menu = newMenu(List(42, Symbol("x"), Value(), 1.5, PropList({{"k", "v"}})));
    call("kmAppendItems", menu, fileItems);
    call("kmAppendItems", menu, "no list");
    CHECK(Outline(menu) == "Open, -, Recent[a.txt, b.txt], Quit");
    // The separator has ID 2, so an empty text counts like any other.
    CHECK(IdsOf(HandleOf(menu)) == std::vector<UINT>{1, 2, 3, 4, 5, 6});
}

TEST_CASE_FIXTURE(MenuMovie, "an inserted list goes in from its end") {
    // In the first case "Quit" goes in first and the nested list comes next, so it hangs on "Quit"
    // and not on "Recent". At position 0 each element goes to the end, which reverses the list. In
    // the fourth case the nested list comes before "x", so it hangs on "b", made by an earlier
    // call.
    const std::tuple<const char*, Value, Value, const char*> cases[] = {
        {"kmInsertItemsAt", fileItems, 1, "Open, -, Recent, Quit[a.txt, b.txt], a, b"},
        {"kmInsertItemsAt", List("x", "y"), 2, "a, x, y, b"},
        {"kmInsertItemsAt", List("x", "y"), 0, "a, b, y, x"},
        {"kmInsertItemsAt", List("x", List("y")), 1, "x, a, b[y]"},
        {"kmInsertItems", List("x", 42, "y"), "B", "a, x, y, b"},
        {"kmInsertItems", List("x"), "unknown", "a, b"},
    };
    for (const auto& [function, items, place, outline] : cases) {
        const Value menu = newMenu(List("a", "b"));
        call(function, menu, items, place);
        CHECK(Outline(menu) == outline);
    }
}

TEST_CASE_FIXTURE(MenuMovie, "a nested list hangs on the item made last, or is destroyed") {
    // In the second case "b" is the item made last when the list with "c" comes, so that list goes
    // below "b" and does not replace the sub-menu of "a".
    const std::pair<Value, std::string> cases[] = {
        {List("a", List("b", List("c")), "d"), "a[b[c]], d"},
        {List("a", List("b"), List("c")), "a[b[c]]"},
        {List(List("lost", List("too")), "a"), "a"},
        {List("a", List(List("lost"), "b")), "a[b]"},
        {List("a", List(), List(42), List("b"), "c"), "a[b], c"},
        {List("a", List("b", List()), List("c")), "a[b[c]]"},
        {List("", List(), List("b")), "-[b]"},
    };
    for (const auto& [items, outline] : cases) {
        const Value menu = newMenu(items);
        CHECK(Outline(menu) == outline);
        // Each bracket in the outline is one sub-menu, so any further live menu would be a
        // leftover.
        CHECK(liveMenus() == 1 + std::ranges::count(outline, '['));
        call("kmDestroyMenu", menu);
    }
}

TEST_CASE_FIXTURE(MenuMovie,
                  "a list replaces an earlier call's sub-menu, and spares only Lingo's") {
    const Value lingos = newMenu(List("kept"));
    const Value menu = newMenu(List("a", List()));
    call("kmAppendItems", menu, List(List("b")));
    call("kmAppendItem", menu, "c");
    call("kmAttachSubMenu", menu, "c", lingos);
    // "c" is still the item made last. Its sub-menu came from kmCreateMenu, so it is only taken
    // off and must outlive both this call and the menu.
    call("kmAppendItems", menu, List(List("d")));
    CHECK(Outline(menu) == "a[b], c[d]");

    call("kmDestroyMenu", menu);
    CHECK(Outline(lingos) == "kept");
    CHECK(liveMenus() == 1);
}

TEST_CASE_FIXTURE(MenuMovie, "a list that contains itself, however often, makes one deep branch") {
    const Value items = List();
    for (int times = 1; times <= 3; ++times) {
        items.append("again");
        items.append(items);
        madeMenus.clear();
        const Value menu = newMenu(items);
        CHECK(GetMenuItemCount(HandleOf(menu)) == times);
        CHECK(DepthOf(HandleOf(menu)) == 24);
        // One top menu and 24 below it, even when the list holds itself three times; following
        // every reference would multiply the menus at each level.
        CHECK(madeMenus.size() == 25);
        call("kmDestroyMenu", menu);
        CHECK(liveMenus() == 0);
    }
}

TEST_CASE_FIXTURE(MenuMovie, "lists that double at every level are not followed to the end") {
    Value shared = List();
    // After 23 rounds the innermost empty list is reached in 2^23 ways, over eight million.
    for (int level = 0; level < 23; ++level)
        shared = List(shared, shared);
    CHECK(Outline(newMenu(List(shared, "last"))) == "last");
    // The top menu comes from kmCreateMenu, and the list may make 10,000 more. The text after the
    // nested lists still becomes an item.
    CHECK(madeMenus.size() == 1 + 10'000);
    CHECK(liveMenus() == 1);
}

TEST_CASE_FIXTURE(MenuMovie, "elements that the host will not hand over make no items") {
    for (const char* operation : {"ListGetAt", "KindOf", "CopyText"}) {
        Refuse(operation);
        CHECK(Outline(newMenu(fileItems)) == "");
        Allow(operation);
    }
    // One empty menu is left for each operation, and no sub-menu.
    CHECK(liveMenus() == 3);
}
