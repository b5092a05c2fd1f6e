/*
 * Creates, finds, changes and removes single items through the Windows menu functions. Operations
 * that name an item by its text first look up its position among the top-level items, and most
 * then turn that into a command ID and act by command. Windows also searches sub-menus for a
 * command, so this relies on the IDs being distinct, which the one counter behind TakeItemId
 * provides.
 */
#include "popup_menu/items.h"

#include "host/ascii.h"
#include "popup_menu/menu_info.h"

namespace {

// The next ID to hand out. It starts at 1 because 0 is NoItemId, and also what menu tracking
// returns when nothing was chosen.
std::int32_t NextItemId = 1;

UINT ItemType(const char* text) {
    return *text ? MF_STRING : MF_SEPARATOR;
}

const char* ItemContent(const char* text) {
    return *text ? text : nullptr;
}

// An ID above 0 rules out both a missing item, which is 0, and an item that opens a sub-menu,
// which is -1. The setters below use the same test.
bool HasAnyState(HMENU menu, const char* text, UINT states) {
    const std::int32_t id = FindItemIdByText(menu, text);
    return id > 0 && (GetMenuState(menu, id, MF_BYCOMMAND) & states);
}

}  // namespace

std::int32_t TakeItemId() {
    return NextItemId++;
}

// Gives 0, which is NoItemId, as long as no ID has been taken.
std::int32_t LastItemId() {
    return NextItemId - 1;
}

void AppendTextItem(HMENU menu, const char* text) {
    if (IsMenu(menu))
        AppendItem(menu, TakeItemId(), text);
}

void InsertTextItemAt(HMENU menu, const char* text, std::int32_t pos) {
    if (IsMenu(menu))
        InsertItem(menu, TakeItemId(), text, pos);
}

void InsertTextItemBefore(HMENU menu, const char* text, const char* beforeText) {
    // The found position counts from 0 and `pos` from 1, so an item found at 2 gives 3, which
    // InsertItem turns back into 2. The new item takes that place and the found one moves down.
    if (const std::int32_t position = FindItemPosByText(menu, beforeText); position != NoItemPos)
        InsertTextItemAt(menu, text, position + 1);
}

void AppendItem(HMENU menu, std::int32_t id, const char* text) {
    AppendMenuA(menu, ItemType(text), id, ItemContent(text));
}

void InsertItem(HMENU menu, std::int32_t id, const char* text, std::int32_t pos) {
    // A `pos` of 1 becomes 0, the first place. A `pos` of 0 wraps to the largest UINT, which
    // Windows takes as the end of the menu.
    const UINT position = static_cast<UINT>(pos) - 1;
    InsertMenuA(menu, position, MF_BYPOSITION | ItemType(text), id, ItemContent(text));
}

MenuItemText ReadItemText(HMENU menu, std::int32_t position) {
    MenuItemText text{};
    GetMenuStringA(menu, position, text.data(), text.size(), MF_BYPOSITION);
    text.back() = '\0';  // not every system ends a text that it had to cut
    return text;
}

std::int32_t FindItemPosByText(HMENU menu, const char* text) {
    const std::string_view wanted = text;
    // An empty text would otherwise match the first separator, whose text reads as empty.
    if (!IsMenu(menu) || wanted.empty())
        return NoItemPos;
    const std::int32_t count = GetMenuItemCount(menu);
    for (std::int32_t position = 0; position < count; ++position) {
        // Texts read back hold at most 99 bytes, so a longer wanted text matches no item.
        if (EqualIgnoringAsciiCase(ReadItemText(menu, position).data(), wanted))
            return position;
    }
    return NoItemPos;
}

std::int32_t FindItemIdByText(HMENU menu, const char* text) {
    const std::int32_t position = FindItemPosByText(menu, text);
    return position == NoItemPos ? NoItemId : GetMenuItemID(menu, position);
}

void SetItemEnabled(HMENU menu, const char* text, bool enabled) {
    if (const std::int32_t id = FindItemIdByText(menu, text); id > 0)
        EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void SetItemChecked(HMENU menu, const char* text, bool checked) {
    if (const std::int32_t id = FindItemIdByText(menu, text); id > 0)
        CheckMenuItem(menu, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

bool IsItemDisabled(HMENU menu, const char* text) {
    // Either bit counts, though SetItemEnabled itself sets only MF_GRAYED.
    return HasAnyState(menu, text, MF_GRAYED | MF_DISABLED);
}

bool IsItemChecked(HMENU menu, const char* text) {
    return HasAnyState(menu, text, MF_CHECKED);
}

void SetItemText(HMENU menu, const char* text, const char* newText) {
    if (const std::int32_t id = FindItemIdByText(menu, text); id > 0) {
        // Only the text is in the mask, so the item's ID and state stay as they are.
        auto item = MaskedInfo<MENUITEMINFOA>(MIIM_STRING);
        item.dwTypeData = const_cast<char*>(newText);  // Windows only reads it
        SetMenuItemInfoA(menu, id, ByCommand, &item);
    }
}

void RemoveItemByText(HMENU menu, const char* text) {
    if (const std::int32_t id = FindItemIdByText(menu, text); id > 0)
        RemoveMenu(menu, id, MF_BYCOMMAND);
}
