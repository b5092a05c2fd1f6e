#pragma once

#include <windows.h>

#include <cstdint>

#include "host/values.h"

// Items from a Lingo list, read through HostServiceGlobals<CommonServices>.
//
// A string makes an item, and a list makes the sub-menu of the item that was made last, in
// whichever menu or call that was. Other elements are skipped.

void AppendListItems(HMENU menu, const HostValue& list);

// The elements go to `pos` from the last to the first. A nested list therefore belongs to the item
// after it, and `pos` 0, the end of the menu, reverses the list.
void InsertListItemsAt(HMENU menu, const HostValue& list, std::int32_t pos);
void InsertListItemsBefore(HMENU menu, const HostValue& list, const char* beforeText);
