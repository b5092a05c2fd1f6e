#pragma once

#include <windows.h>

#include <oaidl.h>

#include <functional>
#include <string_view>

#include "automation_bridge/base/com_ptr.h"
#include "automation_bridge/base/xstring.h"

// An entry of the running object table that Lingo could use: it has IDispatch, itself or through
// its site, and a type in a library.
struct RunningObject {
    CXString displayName;
    CXString name;  // "Library.Type"
    ComPtr<IDispatch> dispatch;
};

// Visits those whose names contain the filters, in any letter case. An object is not asked for
// anything unless its display name passes.
void VisitRunningObjects(std::string_view displayNameFilter, std::string_view nameFilter,
                         const std::function<void(const RunningObject&)>& visit);
