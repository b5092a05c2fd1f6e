#include "automation_bridge/entry/wrapper_kinds.h"

#include <algorithm>

#include "automation_bridge/helpers/binary_wrapper.h"
#include "automation_bridge/helpers/date_wrapper.h"
#include "automation_bridge/helpers/image_wrapper.h"
#include "automation_bridge/helpers/registry_wrapper.h"
#include "automation_bridge/helpers/system_wrapper.h"
#include "automation_bridge/objects/automation_wrapper.h"
#include "automation_bridge/objects/enum_wrapper.h"
#include "automation_bridge/objects/typed_object_wrapper.h"
#include "automation_bridge/objects/typelib_wrapper.h"

namespace {

struct KindEntry {
    WrapperKind kind;
    std::unique_ptr<CValueObjectBase> (*make)(InstanceHeader&);
};

template <class Wrapper>
constexpr KindEntry EntryFor{Wrapper::GetKind(),
                             [](InstanceHeader& instance) -> std::unique_ptr<CValueObjectBase> {
                                 return std::make_unique<Wrapper>(instance);
                             }};

constexpr KindEntry Kinds[] = {
    EntryFor<CAutomationWrapper>, EntryFor<CEnumWrapper>,     EntryFor<CDateWrapper>,
    EntryFor<CBinaryWrapper>,     EntryFor<CRegistryWrapper>, EntryFor<CSystemWrapper>,
    EntryFor<CImageWrapper>,      EntryFor<CTypeLibWrapper>,  EntryFor<CTypedObjectWrapper>,
};

}  // namespace

std::unique_ptr<CValueObjectBase> CreateWrapperObject(InstanceHeader& instance, WrapperKind kind) {
    const auto* entry = std::ranges::find(Kinds, kind, &KindEntry::kind);
    return entry != std::end(Kinds) ? entry->make(instance) : nullptr;
}
