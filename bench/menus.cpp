#include <string>
#include <vector>

#include "bench/bench.h"
#include "host/windows_handle.h"

using namespace standin;

void BenchMenus(Bench& bench) {
    constexpr int ItemCount = 1000;
    std::vector<std::string> texts;
    for (int item = 1; item <= ItemCount; ++item)
        texts.push_back("Menu item " + std::to_string(item));
    const Value list = ListOf({texts.begin(), texts.end()});

    // The menus are kept to the end, so that neither side is timed destroying one. KessMenu
    // changes only the menus that it made.
    std::vector<OwnedMenu> menus;
    const auto newMenu = [&] { return menus.emplace_back(CreatePopupMenu()).Get(); };
    const auto newLingoMenu = [&] {
        const Value menu = bench.call("kmCreateMenu");
        menus.emplace_back(reinterpret_cast<HMENU>(menu.integer()));
        return menu;
    };
    bench.TimeAtMost(
        1.25, "kmAppendItems, 1,000 texts",
        [&] { bench.call("kmAppendItems", newLingoMenu(), list); }, "AppendMenuA",
        [&] {
            const HMENU menu = newMenu();
            UINT id = 0;
            for (const std::string& text : texts)
                AppendMenuA(menu, MF_STRING, ++id, text.c_str());
        });
    for (const OwnedMenu& menu : menus)
        Expect(GetMenuItemCount(menu.Get()) == ItemCount);
}
