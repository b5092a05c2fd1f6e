#pragma once

#include "host/lingo_call.h"

// The Lingo functions, which need HostServiceGlobals<CommonServices> to be set. A menu is the
// integer value of the Windows handle that kmCreateMenu gave, any other number is none, and texts
// pass as the bytes that the host holds.

HRESULT kmMenu(LingoCall& call);
HRESULT kmMenuAt(LingoCall& call);

HRESULT kmCreateMenu(LingoCall& call);
HRESULT kmAppendItem(LingoCall& call);
HRESULT kmAppendItems(LingoCall& call);
HRESULT kmInsertItem(LingoCall& call);
HRESULT kmInsertItems(LingoCall& call);
HRESULT kmInsertItemAt(LingoCall& call);
HRESULT kmInsertItemsAt(LingoCall& call);

HRESULT kmEnableItem(LingoCall& call);
HRESULT kmDisableItem(LingoCall& call);
HRESULT kmItemDisabled(LingoCall& call);
HRESULT kmCheckItem(LingoCall& call);
HRESULT kmUncheckItem(LingoCall& call);
HRESULT kmItemChecked(LingoCall& call);
HRESULT kmChangeItemText(LingoCall& call);
HRESULT kmDeleteItem(LingoCall& call);

HRESULT kmAttachSubMenu(LingoCall& call);
HRESULT kmDetachSubMenu(LingoCall& call);

HRESULT kmShowMenu(LingoCall& call);
HRESULT kmShowMenuAt(LingoCall& call);
HRESULT kmDestroyMenu(LingoCall& call);
