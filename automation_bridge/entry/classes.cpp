// The three classes that the host loads: one that registers the library, the script class behind
// xtra("Tamberlo"), and the value class with an instance for each wrapper that Lingo holds.

#include <memory>

#include "automation_bridge/entry/script_object.h"
#include "automation_bridge/entry/value_interfaces.h"
#include "host/class_table.h"
#include "host/method_table.h"

namespace {

constexpr GUID RegistrationClassId = "E9D75C01-344E-4CA2-AEC5-0DC2CD22E528"_guid;
constexpr GUID ScriptClassId = "73B23ED2-4D00-4FFE-BBDD-E44146084F55"_guid;
constexpr std::uint32_t ClassVersion = 0x020601BF;

struct ScriptInstance : InstanceHeader {
    std::unique_ptr<CScriptObject> scriptObject;  // made at the first call
    ComPtr<CComSession> session;
};
static_assert(sizeof(ScriptInstance) == 32);

class Registration final : public InterfaceObject<IMoaRegister> {
public:
    using InterfaceObject::InterfaceObject;

    HRESULT __stdcall Register(IHostRegistryCache* cache, IHostRegistryDict* xtraDict) override {
        return AtHostBoundary([&] {
            IHostRegistryDict* unused = nullptr;
            cache->AddClassEntry(xtraDict, &ScriptClassId, &IXtraAttach::Iid, &unused);
            cache->AddClassEntry(xtraDict, &ScriptClassId, &IXtraValueObject::Iid, &unused);
            return AddScriptClass(*cache, xtraDict, ScriptClassId)
                .PutEntry(RegistryEntryText, CScriptObject::MethodTableText().c_str(), 0,
                          MethodTableKey);
        });
    }
};

class Script final : public InterfaceObject<IMoaMmXScript, ScriptInstance> {
public:
    using InterfaceObject::InterfaceObject;

    HRESULT __stdcall Call(CallInfo* call) override {
        // `new` releases `me`, which may be the host's last hold on the instance.
        ScriptInstance& record = instance;
        const InterfacePtr keepInstance(record.owner);
        return AtHostBoundary([&] {
            if (!record.scriptObject)
                record.scriptObject = CreateScriptObject();
            return record.scriptObject ? record.scriptObject->Call(*call) : HostErrNoObject;
        });
    }

private:
    std::unique_ptr<CScriptObject> CreateScriptObject() {
        return NullWhenOutOfMemory([&] { return std::make_unique<CScriptObject>(instance); });
    }
};

class Attachment final : public InterfaceObject<IXtraAttach, ScriptInstance> {
public:
    using InterfaceObject::InterfaceObject;

    HRESULT __stdcall AttachHost() override {
        return AtHostBoundary([&] {
            if (!instance.session)
                instance.session = CComSession::GetSession(nullptr);
            return S_OK;
        });
    }
};

HRESULT __stdcall RegistrationClassCreate(InstanceHeader*) {
    return S_OK;
}

void __stdcall RegistrationClassDestroy(InstanceHeader*) {}

HRESULT __stdcall ScriptClassCreate(InstanceHeader* header) {
    auto& instance = static_cast<ScriptInstance&>(*header);
    std::construct_at(&instance.scriptObject);
    std::construct_at(&instance.session);
    return S_OK;
}

// Letting go of an object runs its server's code, whose crash is no reason to end the title.
void __stdcall ScriptClassDestroy(InstanceHeader* header) {
    auto& instance = static_cast<ScriptInstance&>(*header);
    IgnoringErrors([&] { instance.scriptObject.reset(); });
    IgnoringErrors([&] { instance.session.Reset(); });
}

HRESULT __stdcall ValueClassCreate(InstanceHeader* header) {
    std::construct_at(&static_cast<ValueInstance&>(*header).wrapper);
    return S_OK;
}

void __stdcall ValueClassDestroy(InstanceHeader* header) {
    IgnoringErrors([&] { static_cast<ValueInstance&>(*header).wrapper.reset(); });
}

constexpr InterfaceEntry RegistrationInterfaces[] = {InterfaceEntryFor<Registration>};
constexpr InterfaceEntry ScriptInterfaces[] = {InterfaceEntryFor<Script>,
                                               InterfaceEntryFor<Attachment>};
constexpr InterfaceEntry ValueInterfaces[] = {InterfaceEntryFor<ValueObject>,
                                              InterfaceEntryFor<ValueObject2>};

constexpr ClassEntry Classes[] = {
    {RegistrationClassId, ClassVersion, sizeof(InstanceHeader), RegistrationClassCreate,
     RegistrationClassDestroy, RegistrationInterfaces},
    {ScriptClassId, ClassVersion, sizeof(ScriptInstance), ScriptClassCreate, ScriptClassDestroy,
     ScriptInterfaces},
    {ValueClassId, ClassVersion, sizeof(ValueInstance), ValueClassCreate, ValueClassDestroy,
     ValueInterfaces},
};

}  // namespace

std::span<const ClassEntry> ClassTable() {
    return Classes;
}
