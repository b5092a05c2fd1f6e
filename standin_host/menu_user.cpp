#include "standin_host/menu_user.h"

#include <vector>

#include "standin_host/host.h"

namespace standin {
namespace {

void Press(const std::vector<WPARAM>& keys) {
    const HWND window = Host::Current().AppWindow();
    // Keys that were meant for a menu that never came must not reach this one.
    for (MSG stale; PeekMessageW(&stale, window, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE);) {
    }
    for (const WPARAM key : keys)
        PostMessageW(window, WM_KEYDOWN, key, 0);
}

}  // namespace

void ChooseFromNextMenu(std::initializer_list<int> rows) {
    std::vector<WPARAM> keys;
    for (const int row : rows) {
        // A menu comes up with nothing selected, a sub-menu with its first row.
        keys.push_back(keys.empty() ? VK_DOWN : VK_RIGHT);
        keys.insert(keys.end(), row - 1, VK_DOWN);
    }
    keys.push_back(VK_RETURN);
    Press(keys);
}

void DismissNextMenu() {
    Press({VK_ESCAPE});
}

}  // namespace standin
