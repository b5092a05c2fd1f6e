/*
 * Walks the running object table and hands matching entries to a callback, one at a time. For each
 * moniker the display name is tested first; only then is the object fetched, its IDispatch found
 * and its type name read. An entry without a type name is skipped, whatever the filters say.
 */
#include "automation_bridge/helpers/running_objects.h"

#include <objbase.h>
#include <ocidl.h>

#include "automation_bridge/base/task_string.h"
#include "automation_bridge/session/type_description.h"

namespace {

bool Contains(std::string_view text, std::string_view filter) {
    return Find(text, 0, filter, NORM_IGNORECASE).has_value();
}

// Tries the object itself first, and asks its site for IDispatch only if the object has none. When
// neither has it, the result is null.
ComPtr<IDispatch> DispatchOf(IRunningObjectTable& table, IMoniker& moniker) {
    ComPtr<IUnknown> object;
    ComPtr<IDispatch> dispatch;
    ComPtr<IObjectWithSite> sited;
    if (SUCCEEDED(table.GetObject(&moniker, object.Receive())) && object &&
        FAILED(dispatch.Query(*object)) && SUCCEEDED(sited.Query(*object)))
        CallServer(sited, &IObjectWithSite::GetSite, RECEIVE_INTERFACE(dispatch));
    return dispatch;
}

// Empty when the object has no type in a library.
CXString TypeNameOf(const ComPtr<IDispatch>& object) {
    ComPtr<ITypeInfo> type = TypeInfoOf(object);
    if (type)
        type = DispatchViewOf(*type);
    return type ? QualifiedNameOf(*type) : "";
}

}  // namespace

void VisitRunningObjects(std::string_view displayNameFilter, std::string_view nameFilter,
                         const std::function<void(const RunningObject&)>& visit) {
    ComPtr<IBindCtx> context;
    ComPtr<IRunningObjectTable> table;
    ComPtr<IEnumMoniker> monikers;
    ThrowIfFailed(CreateBindCtx(0, context.Receive()));
    ThrowIfFailed(GetRunningObjectTable(0, table.Receive()));
    ThrowIfFailed(table->EnumRunning(monikers.Receive()));

    // Next answers S_OK only while it delivers a moniker, so the end of the table and a failure
    // both stop the loop.
    for (ComPtr<IMoniker> moniker; monikers->Next(1, moniker.Receive(), nullptr) == S_OK;) {
        CTaskString displayName;
        moniker->GetDisplayName(context.Get(), nullptr, displayName.Receive());
        RunningObject entry{displayName.ToText(), {}, {}};
        if (!Contains(entry.displayName, displayNameFilter))
            continue;
        // Fetching the object and querying it can mean calls into another process, which is why
        // the cheaper name test comes before this.
        entry.dispatch = DispatchOf(*table, *moniker);
        entry.name = TypeNameOf(entry.dispatch);
        if (!entry.name.empty() && Contains(entry.name, nameFilter))
            visit(entry);
    }
}
