// Menus whose numbers Lingo did not get from kmCreateMenu. A movie can guess them as easily as its
// own, since menu handles are small numbers.

#include "host/windows_handle.h"
#include "tests/popup_menu/movie.h"

namespace {

// Every menu that is to come up is noted, and none does.
struct Movie : MenuMovie {
    std::vector<HMENU> shown;
    const PATCH_OF(TrackPopupMenuEx) track{library.Module(), [this](HMENU menu, auto...) {
                                               shown.push_back(menu);
                                               return 0;
                                           }};
};

// All that a movie could change of a menu.
std::pair<std::string, std::vector<UINT>> StateOf(HMENU menu) {
    if (!IsMenu(menu))
        return {"destroyed", {}};
    return {Outline(menu), IdsOf(menu)};
}

Value TextsOf(HMENU menu) {
    const Value texts = List();
    for (int position = 0; position < GetMenuItemCount(menu); ++position) {
        char text[1000] = "";
        GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
        texts.append(text);
    }
    return texts;
}

// The arguments of a function whose menus are `foreign` where `foreignMenus` has the bit of their
// place among the menus, and `lingos` elsewhere.
std::vector<Value> ArgumentsFor(std::string_view kinds, unsigned foreignMenus, const Value& foreign,
                                const Value& lingos, const Value& text) {
    std::vector<Value> args;
    for (unsigned menuBit = 1; const char kind : kinds) {
        if (kind == 'M')
            args.push_back(std::exchange(menuBit, menuBit << 1) & foreignMenus ? foreign : lingos);
        else
            args.push_back(kind == 'L' ? List("x", List("y")) : kind == 'T' ? text : Value(1));
    }
    return args;
}

}  // namespace

TEST_CASE_FIXTURE(Movie,
                  "a menu that KessMenu did not give Lingo stays as it is, and never shows") {
    // The test's own menu, and the sub-menu that goes with it.
    const OwnedMenu own(CreatePopupMenu());
    const HMENU recent = CreatePopupMenu();
    AppendMenuA(recent, MF_STRING, 101, "a.txt");
    AppendMenuA(own.Get(), MF_STRING, 102, "Open");
    AppendMenuA(own.Get(), MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "Recent");
    AppendMenuA(own.Get(), MF_STRING | MF_CHECKED | MF_GRAYED, 103, "Quit");

    // The system menu that the host's window has once it has a title bar.
    const HWND window = AppWindow();
    SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) | WS_SYSMENU);
    const HMENU system = GetSystemMenu(window, FALSE);
    REQUIRE(system);

    // A sub-menu that KessMenu built from a list, whose number Lingo was not given.
    const Value listMade = newMenu(List("A", List("x"), "B"));
    const HMENU subMenu = GetSubMenu(HandleOf(listMade), 0);
    const auto listMadeBefore = StateOf(HandleOf(listMade));

    for (const HMENU menu : {own.Get(), system, subMenu}) {
        const auto before = StateOf(menu);
        const Value foreign = reinterpret_cast<std::int32_t>(menu);
        const Value texts = TextsOf(menu);
        const Value lingos = newMenu(texts);
        const auto lingosBefore = StateOf(HandleOf(lingos));
        for (int index = 1; index <= texts.count(); ++index) {
            const Value text = texts[index];
            for (const auto& [name, kinds] : MenuFunctions) {
                // Each set of its menus but the empty one is the foreign menu. A function that
                // takes none is called once, with a list.
                const unsigned all = (1u << std::ranges::count(kinds, 'M')) - 1;
                for (unsigned foreignMenus = std::min(1u, all); foreignMenus <= all;
                     ++foreignMenus) {
                    CAPTURE(std::string(name));
                    CAPTURE(foreignMenus);
                    const Value answer =
                        apply(name, ArgumentsFor(kinds, foreignMenus, foreign, lingos, text));
                    if (all)
                        CHECK(answer == AnswerForNoMenu(name));
                }
            }
        }
        CHECK(call("kmShowMenu", foreign, ReturnPath) == List(""));
        CHECK(StateOf(menu) == before);
        CHECK(StateOf(HandleOf(lingos)) == lingosBefore);
        CHECK(std::ranges::count(shown, menu) == 0);
    }
    CHECK(StateOf(HandleOf(listMade)) == listMadeBefore);
    CHECK(GetSystemMenu(window, FALSE) == system);
}
