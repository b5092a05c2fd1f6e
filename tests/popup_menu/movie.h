#pragma once

#include "tests/support/import_patch.h"
#include "tests/support/test_movie.h"

constexpr int ReturnPath = 16;

// The functions in the order of their selectors. The letters stand for Menu, List, Text, Integer.
inline constexpr std::pair<const char*, std::string_view> MenuFunctions[] = {
    {"kmMenu", "LI"},           {"kmMenuAt", "LIII"},
    {"kmCreateMenu", ""},       {"kmAppendItem", "MT"},
    {"kmAppendItems", "ML"},    {"kmInsertItem", "MTT"},
    {"kmInsertItems", "MLT"},   {"kmInsertItemAt", "MTI"},
    {"kmInsertItemsAt", "MLI"}, {"kmEnableItem", "MT"},
    {"kmDisableItem", "MT"},    {"kmItemDisabled", "MT"},
    {"kmCheckItem", "MT"},      {"kmUncheckItem", "MT"},
    {"kmItemChecked", "MT"},    {"kmChangeItemText", "MTT"},
    {"kmDeleteItem", "MT"},     {"kmAttachSubMenu", "MTM"},
    {"kmDetachSubMenu", "MT"},  {"kmShowMenu", "MI"},
    {"kmShowMenuAt", "MIII"},   {"kmDestroyMenu", "M"},
};

// What a function that takes a menu answers for a number that is none.
Value AnswerForNoMenu(std::string_view function);

// A movie with KessMenu that knows every menu that the library has made, and destroys what is left.
class MenuMovie : public TestMovie {
public:
    MenuMovie();
    ~MenuMovie();

    Value newMenu(const Value& items = List());
    // How many of the library's menus Windows still has.
    int liveMenus() const;

    const Value fileItems = List("Open", "", "Recent", List("a.txt", "b.txt"), "Quit");
    std::vector<HMENU> madeMenus;
    bool isOutOfMenus = false;

private:
    std::function<HMENU()> Noting(HMENU(WINAPI* create)());

    const PATCH_OF(CreateMenu) createMenu;
    const PATCH_OF(CreatePopupMenu) createPopupMenu;
};

HMENU HandleOf(const Value& menu);

// The menu as Windows has it: "Open, -, Recent[a.txt, b.txt], Quit(grayed)(checked)".
std::string Outline(HMENU menu);
std::string Outline(const Value& menu);

// The command IDs, each followed by those of its sub-menu.
std::vector<UINT> IdsOf(HMENU menu);
