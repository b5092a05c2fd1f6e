/*
 * Shows a menu and a submenu, with the user's choices made by the program.
 */
#include "examples/tour.h"
#include "standin_host/menu_user.h"

using namespace standin;

void TourMenus(Tour& tour) {
    tour.Show(R"(items = ["Open", "", "Recent", ["a.txt", "b.txt"], "Quit"])");
    const Value items = List("Open", "", "Recent", List("a.txt", "b.txt"), "Quit");

    tour.Show("-- The user chooses Quit.");
    // Arranged before the menu opens. Positions count from 1 without the separator: Open 1, Recent
    // 2, Quit 3.
    ChooseFromNextMenu({3});
    tour.Put("kmMenu(items, 0)", tour.call("kmMenu", items, 0), "Quit");

    tour.Show("-- The user opens Recent and chooses b.txt.");
    ChooseFromNextMenu({2, 2});
    tour.Put("kmMenuAt(items, 16, 100, 100)", tour.call("kmMenuAt", items, 16, 100, 100),
             List("Recent", "b.txt"));
}
