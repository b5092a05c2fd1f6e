#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>

// Single items of a Windows menu. Here and in the rest of the engine nothing is reported: an
// operation that is given a handle that is no menu, or a text that no item has, does nothing.

// The most of a text, with its terminator, that is taken from a list or read back from a menu.
constexpr std::size_t MenuItemTextSize = 100;
using MenuItemText = std::array<char, MenuItemTextSize>;

constexpr std::int32_t NoItemId = 0;
constexpr std::int32_t NoItemPos = -1;

// Every item and separator of the process has a command ID of its own, counted from 1.
std::int32_t TakeItemId();
std::int32_t LastItemId();

// An empty text makes a separator. `pos` counts from 1, and 0 is the end of the menu.
void AppendTextItem(HMENU menu, const char* text);
void InsertTextItemAt(HMENU menu, const char* text, std::int32_t pos);
void InsertTextItemBefore(HMENU menu, const char* text, const char* beforeText);

// What the first two do, for a caller that adds many items and has checked the handle once.
void AppendItem(HMENU menu, std::int32_t id, const char* text);
void InsertItem(HMENU menu, std::int32_t id, const char* text, std::int32_t pos);

// `position` counts from 0. A separator's text is empty.
MenuItemText ReadItemText(HMENU menu, std::int32_t position);

// The first top-level item whose text, as ReadItemText gives it, is this one in any ASCII case.
// The position counts from 0. Windows gives -1 as the ID of an item that opens a sub-menu.
std::int32_t FindItemPosByText(HMENU menu, const char* text);
std::int32_t FindItemIdByText(HMENU menu, const char* text);

// These need the item's ID, so they pass over an item that opens a sub-menu.
void SetItemEnabled(HMENU menu, const char* text, bool enabled);
void SetItemChecked(HMENU menu, const char* text, bool checked);
bool IsItemDisabled(HMENU menu, const char* text);
bool IsItemChecked(HMENU menu, const char* text);
void SetItemText(HMENU menu, const char* text, const char* newText);
void RemoveItemByText(HMENU menu, const char* text);
