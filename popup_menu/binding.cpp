// The class that the host loads: its method table, its callbacks and its two interfaces.

#include "host/boundary.h"
#include "host/class_table.h"
#include "host/common_services.h"
#include "host/interface_object.h"
#include "host/method_table.h"
#include "popup_menu/functions.h"

namespace {

constexpr GUID KessMenuClassId = "DC9F1D26-0AE2-4C7C-AA90-17B598C4C597"_guid;
constexpr std::uint32_t ClassVersion = 0x0A0100C0;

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

// The instance record.
struct TStdXtra : InstanceHeader {
    CommonServices services;
};

// Menus stay as they are: they belong to Lingo, not to an instance.
void __stdcall ReleaseHostServices(InstanceHeader* header) {
    CommonServices& services = static_cast<TStdXtra&>(*header).services;
    ReleaseInOrder(services.hostValues, services.hostUtilities, services.hostAuxServices,
                   services.hostRuntime, services.hostLists, services.hostAllocator,
                   services.hostHandles, services.hostMedia, services.hostAppInfo);
}

HRESULT __stdcall AcquireHostServices(InstanceHeader* header) {
    const HRESULT result = AtHostBoundary([&] {
        static_cast<TStdXtra&>(*header).services.Acquire(*header->hostCallback);
        return S_OK;
    });
    // The host need not destroy an instance that it could not create.
    if (result != S_OK)
        ReleaseHostServices(header);
    return result;
}

class TStdXtra_IMoaRegister final : public InterfaceObject<IMoaRegister> {
public:
    using InterfaceObject::InterfaceObject;

    HRESULT __stdcall Register(IHostRegistryCache* cache, IHostRegistryDict* xtraDict) override {
        return AtHostBoundary([&] {
            IHostRegistryDict& entry = AddScriptClass(*cache, xtraDict, KessMenuClassId);
            StoreMethodTable(entry, *instance.hostAllocator, Methods.Text());
            const std::uint8_t isSafe = 1;
            return entry.PutEntry(RegistryEntryBoolean, &isSafe, sizeof isSafe, "safeForShockwave");
        });
    }
};

class TStdXtra_IMoaMmXScript final : public InterfaceObject<IMoaMmXScript, TStdXtra> {
public:
    using InterfaceObject::InterfaceObject;

    HRESULT __stdcall Call(CallInfo* info) override {
        return AtHostBoundary([&] {
            const HostServiceGlobals<CommonServices> lent(instance.services);
            LingoCall call(*instance.services.hostValues, *info);
            const auto function = Methods.Find(info->selector);
            return function ? function(call) : S_OK;
        });
    }
};

constexpr InterfaceEntry Interfaces[] = {
    InterfaceEntryFor<TStdXtra_IMoaRegister>,
    InterfaceEntryFor<TStdXtra_IMoaMmXScript>,
};

constexpr ClassEntry Classes[] = {
    {KessMenuClassId, ClassVersion, sizeof(TStdXtra), AcquireHostServices, ReleaseHostServices,
     Interfaces},
};

}  // namespace

std::span<const ClassEntry> ClassTable() {
    return Classes;
}
