// The class that the host loads.

#include "host/common_services.h"
#include "host/script_class.h"
#include "popup_menu/functions.h"

namespace {

// Reaches the host twice through TStdXtra::ClassId, in the registry entry and in the class table,
// so both must go on using this one constant.
constexpr GUID KessMenuClassId = "DC9F1D26-0AE2-4C7C-AA90-17B598C4C597"_guid;

// The functions take only the call and no instance, unlike a method with `me`; the leading `*`
// tells Lingo that they are global. Headings and blank lines have no function but are part of the
// text that Register stores.
constexpr MethodLine<HRESULT (*)(LingoCall&)> MethodLines[] = {
    {"xtra KessMenu"},
    {"new object me"},
    {""},
    {"-- Quick menu display --"},
    {"* kmMenu list Items, integer Flags -- shows menu, at current mouse position", kmMenu},
    {"* kmMenuAt list Items, integer Flags, integer X, integer Y"
     "  -- shows menu, at specified position",
     kmMenuAt},
    {""},
    {"-- Menu creation functions --"},
    {"* kmCreateMenu -- creates new empty menu", kmCreateMenu},
    {"* kmAppendItem integer Menu, string Item -- adds Item to end of Menu", kmAppendItem},
    {"* kmAppendItems integer Menu, list Items -- adds Items to end of Menu", kmAppendItems},
    {"* kmInsertItem integer Menu, string Item, string beforeItem"
     " -- inserts Item to Menu before beforeItem",
     kmInsertItem},
    {"* kmInsertItems integer Menu, list Items, string beforeItem"
     " -- inserts Items to Menu before beforeItem",
     kmInsertItems},
    {"* kmInsertItemAt integer Menu, string Item, integer Pos -- inserts Item to Menu at Pos",
     kmInsertItemAt},
    {"* kmInsertItemsAt integer Menu, list Items, integer Pos -- inserts Items to Menu at Pos",
     kmInsertItemsAt},
    {""},
    {"-- Menu modification functions --"},
    {"* kmEnableItem integer Menu, string Item -- enables item", kmEnableItem},
    {"* kmDisableItem integer Menu, string Item -- disables item", kmDisableItem},
    {"* kmItemDisabled integer Menu, string Item -- returns true if item is disabled",
     kmItemDisabled},
    {"* kmCheckItem integer Menu, string Item -- checks item", kmCheckItem},
    {"* kmUncheckItem integer Menu, string Item -- unchecks item", kmUncheckItem},
    {"* kmItemChecked integer Menu, string Item -- returns true if item is checked", kmItemChecked},
    {"* kmChangeItemText integer Menu, string Item, string NewText -- changes item text",
     kmChangeItemText},
    {"* kmDeleteItem integer Menu, string Item -- removes item", kmDeleteItem},
    {""},
    {"-- SubMenu functions --"},
    {"* kmAttachSubMenu integer Menu, string Item, integer SubMenu -- attaches sub menu to item",
     kmAttachSubMenu},
    {"* kmDetachSubMenu integer Menu, string Item -- detaches sub menu from item", kmDetachSubMenu},
    {""},
    {"-- Menu display functions --"},
    {"* kmShowMenu integer Menu, integer Flags -- displays menu at current mouse position",
     kmShowMenu},
    {"* kmShowMenuAt integer Menu, integer Flags, integer X, integer Y"
     "  -- displays menu, at specified position",
     kmShowMenuAt},
    {"* kmDestroyMenu integer menu -- destroys Menu and releases memory", kmDestroyMenu},
    {""},
    {""},
    {"-- Version 1.2"},
};
constexpr MethodTable Methods(MethodLines);

struct TStdXtra : InstanceHeader {
    static constexpr GUID ClassId = KessMenuClassId;
    static constexpr std::uint32_t ClassVersion = 0x0A0100C0;

    // May throw with only some services acquired; AcquireHostServices then runs ReleaseServices on
    // what there is.
    void AcquireServices() { services.Acquire(*hostCallback); }

    // Menus stay as they are: they belong to Lingo, not to an instance.
    void ReleaseServices() {
        // Some of these may still be empty, since this also runs after an AcquireServices that
        // failed.
        ReleaseInOrder(services.hostValues, services.hostUtilities, services.hostAuxServices,
                       services.hostRuntime, services.hostLists, services.hostAllocator,
                       services.hostHandles, services.hostMedia, services.hostAppInfo);
    }

    // A failure in either step leaves by exception, and AtHostBoundary in TStdXtra_IMoaRegister
    // makes a result of it. The method table may then already be in the entry without the flag.
    void Register(IHostRegistryDict& entry) const {
        StoreMethodTable(entry, *hostAllocator, Methods.Text());
        // PutEntry takes the value by address and with its size, so the flag has to be a variable,
        // here of one byte.
        const std::uint8_t isSafe = 1;
        ThrowIfHostFailed(
            entry.PutEntry(RegistryEntryBoolean, &isSafe, sizeof isSafe, "safeForShockwave"));
    }

    // Const because a call changes nothing in the instance: a menu is named by the integer that
    // Lingo passes in, not by anything kept here.
    HRESULT Call(CallInfo& info) const { return CallGlobalFunction(Methods, services, info); }

    CommonServices services;
};

}  // namespace

// The span points at static arrays inside ScriptClassTable, so it stays valid after the return.
// The entry takes its size from sizeof(TStdXtra), so a new field needs no change here.
std::span<const ClassEntry> ClassTable() {
    return ScriptClassTable<TStdXtra>();
}
