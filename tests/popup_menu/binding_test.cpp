/*
 * Runs every exported function through the conditions they share: registration, missing services,
 * bad arguments, dead handles, refusals by the host, and a Windows that makes or marks no menus.
 * Several tests loop over MenuFunctions and build arguments from its letters, so a new function is
 * covered once it has an entry there. The fixture replaces TrackPopupMenuEx in the library, and a
 * menu that comes up by mistake fails the test instead of waiting for a user.
 */
#include "host/windows_handle.h"
#include "tests/popup_menu/movie.h"

namespace {

std::vector<Value> ArgumentsFor(std::string_view kinds, const Value& menu) {
    // "MTI" gives {menu, "a", 1}. A letter without a sample makes at() throw, so a new letter in
    // MenuFunctions needs an entry here.
    const std::map<char, Value> samples = {{'M', menu}, {'L', List("x")}, {'T', "a"}, {'I', 1}};
    std::vector<Value> args;
    for (const char kind : kinds)
        args.push_back(samples.at(kind));
    return args;
}

// No test of this file may show a menu.
struct Movie : MenuMovie {
    const PATCH_OF(TrackPopupMenuEx) track{library.Module(), [](auto...) {
                                               FAIL_CHECK("a menu was shown");
                                               return 0;
                                           }};
};

}  // namespace

TEST_CASE_FIXTURE(Movie, "the library registers its functions and is safe for Shockwave") {
    CHECK(library.MethodTableText().starts_with("xtra KessMenu\nnew object me\n\n-- Quick"));
    CHECK(library.MethodTableText().ends_with("releases memory\n\n\n-- Version 1.2"));
    CHECK(library.Register().back().values.at("safeForShockwave") == "\1");
    // The one method beyond the table is "new", which the method table text lists first.
    CHECK(library.Methods().size() == 1 + std::size(MenuFunctions));
    // Selectors count from 1 in table order: kmMenu has 1 and kmDestroyMenu 22. Reordering the
    // table breaks this check.
    for (std::int32_t selector = 1; const auto& [name, kinds] : MenuFunctions)
        CHECK(library.Methods().at(name).selector == selector++);
}

TEST_CASE("an instance needs the common services, and Director's own only in Director") {
    TestMovie movie("KessMenu");
    movie.Withhold<IHostMedia>();
    CHECK(CODE_OF(movie.library.NewScript()) == HostErrNoInterface);
    // IHostMedia is still withheld here, so success shows that only Director needs it.
    movie.profile.product = "Player";
    CHECK(CODE_OF(movie.library.NewScript()) == S_OK);
    movie.Withhold<IHostLists>();
    CHECK(CODE_OF(movie.library.NewScript()) == HostErrNoInterface);
}

TEST_CASE_FIXTURE(Movie, "menus and the count of items outlive the instance that made them") {
    const Value menu = newMenu(List("a"));
    library.DropSharedScript();
    call("kmAppendItems", menu, List("b"));
    // The second call runs on a new instance. If the count lived in the instance, "b" would get ID
    // 1 again.
    CHECK(IdsOf(HandleOf(menu)) == std::vector<UINT>{1, 2});
}

TEST_CASE_FIXTURE(Movie, "the first bad or missing argument ends the call with the host's code") {
    const Value menu = newMenu(List("a"));
    for (const auto& [name, kinds] : MenuFunctions) {
        for (std::size_t bad = 0; bad < kinds.size(); ++bad) {
            INFO(std::string(name), ", argument ", bad);
            std::vector<Value> args = ArgumentsFor(kinds, menu);
            CHECK(CODE_OF(apply(name, std::span(args).first(bad))) == HostErrBadValue);
            // A value that is no list is not an error: it adds no items.
            if (kinds[bad] == 'L')
                continue;
            // Everything from the bad argument on is wrong, so the code must be that of the first
            // one. For "MTI" with bad = 1, an integer checked before the text would give the wrong
            // code.
            std::fill(args.begin() + bad, args.end(), Symbol("bad"));
            CHECK(CODE_OF(apply(name, args)) ==
                  (kinds[bad] == 'T' ? HostErrStringExpected : HostErrIntegerExpected));
        }
    }
    CHECK(Outline(menu) == "a");
}

TEST_CASE_FIXTURE(Movie,
                  "a stale, made-up or other program's handle changes nothing and takes no ID") {
    const Value menu = newMenu(List("a"));
    const Value stale = newMenu();
    call("kmDestroyMenu", stale);
    const OwnedMenu others(CreatePopupMenu());
    const Value other = reinterpret_cast<std::int32_t>(others.Get());
    for (const Value& handle : {stale, Value(0), Value(-1), Value(0x12345678), other}) {
        for (const auto& [name, kinds] : MenuFunctions) {
            // This passes over kmMenu, kmMenuAt and kmCreateMenu, which take no menu.
            if (!kinds.starts_with('M'))
                continue;
            CAPTURE(std::string(name));
            CHECK(apply(name, ArgumentsFor(kinds, handle)) == AnswerForNoMenu(name));
        }
        CHECK(call("kmShowMenu", handle, ReturnPath) == List(""));
        // The loop above gives kmAttachSubMenu the bad handle in both places; here only the
        // sub-menu is bad.
        call("kmAttachSubMenu", menu, "a", handle);
    }
    call("kmAppendItem", menu, "b");
    // "b" gets 2, so none of the failed appends and inserts above used up an ID.
    CHECK(IdsOf(HandleOf(menu)) == std::vector<UINT>{1, 2});
}

TEST_CASE_FIXTURE(Movie, "a text or a result that the host refuses fails the call") {
    const Value menu = newMenu(List("a"));
    Refuse("ReturnText");
    CHECK(CODE_OF(call("kmChangeItemText", menu, "a", "b")) == HostErrGeneric);
    // The answer would be a number, so what fails here is the text argument.
    CHECK(CODE_OF(call("kmItemChecked", menu, "b")) == HostErrGeneric);
    Refuse("MakeText");
    CHECK(CODE_OF(call("kmShowMenu", 0, 0)) == HostErrGeneric);
    Refuse("MakeInteger");
    CHECK(CODE_OF(call("kmCreateMenu")) == HostErrGeneric);
    // Refusals add up within the test. A menu whose number could not be returned must not stay
    // behind.
    CHECK(liveMenus() == 1);
}

TEST_CASE_FIXTURE(Movie, "when Windows has no more menus, the functions do without") {
    const Value menu = newMenu();
    isOutOfMenus = true;
    CHECK(call("kmCreateMenu") == 0);
    CHECK(call("kmMenu", fileItems, 0) == "");
    call("kmAppendItems", menu, fileItems);
    // "Recent" is kept as a plain item, since only its sub-menu could not be made.
    CHECK(Outline(menu) == "Open, -, Recent, Quit");
}

TEST_CASE_FIXTURE(Movie, "a menu that Windows will not mark is not kept") {
    // Made before the patch, this menu has its mark, so the functions still accept it below.
    const Value menu = newMenu();
    const auto unmarked =
        PATCH_IMPORT(library.Module(), SetMenuInfo, [](auto...) { return FALSE; });
    CHECK(call("kmCreateMenu") == 0);
    call("kmAppendItems", menu, fileItems);
    CHECK(Outline(menu) == "Open, -, Recent, Quit");
    // Menus that were created but could not be marked must have been destroyed again.
    CHECK(liveMenus() == 1);
}
