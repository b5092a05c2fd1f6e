#pragma once

#include <windows.h>

#include <oaidl.h>

#include <cstdint>
#include <string_view>

#include "automation_bridge/lingo/value_holder.h"
#include "automation_bridge/lingo/xtra_services.h"
#include "host/windows_handle.h"

// Making Lingo values that stand for wrappers. The host owns the instance behind such a value, so
// the bridge has the host create one and then fills it through its properties, as a script could.

constexpr GUID ValueClassId = "07E78F49-F332-4088-B8D9-A055493673C9"_guid;

enum class WrapperKind : std::int32_t {
    Automation = -100,
    Enumerator = -101,
    DateTime = -102,
    Binary = -103,
    RegistryKey = -104,
    System = -105,
    Image = -106,
    TypeLib = -110,
    TypedObject = -111,
};

// What a wrapper passes on to the wrappers that it hands out.
struct SessionSettings {
    std::int32_t debugMode;  // a DebugMode, or any other number, which counts as DebugMessages
    std::int32_t codePage;   // of Lingo text on a host that is not Unicode
    bool unicodeAsBinaryMode;
};

enum DebugMode : std::int32_t {
    DebugSilent = 0,
    DebugMessages = 1,
    DebugHandler = 2,
};

// How the bytes of a Binary wrapper read as text, and what they become in COM.
enum class ContentsType : std::int32_t {
    Binary = 0,
    UnicodeString = 1,
    MBCSString = 2,
};

// What `DataAsPointer` points to for a Binary wrapper.
struct BinaryPayload {
    std::int32_t count;
    const char* bytes;
};
static_assert(sizeof(BinaryPayload) == 8);

// Each returns false, and leaves `out` as it was, when no wrapper could be made. The new wrapper
// takes its own reference to the payload, or a copy. Without settings it has the session's.

bool NewAutomationWrapperValue(const CXtraServices& services, IDispatch* object, CValueHolder& out,
                               const SessionSettings* settings = nullptr);
bool NewEnumWrapperValue(const CXtraServices& services, IEnumVARIANT* enumerator, CValueHolder& out,
                         const SessionSettings* settings = nullptr);
bool NewDateWrapperValue(const CXtraServices& services, DATE date, CValueHolder& out,
                         const SessionSettings* settings = nullptr);
bool NewBinaryWrapperValue(const CXtraServices& services, std::string_view bytes,
                           ContentsType contentsType, CValueHolder& out,
                           const SessionSettings* settings = nullptr);
// Takes the key over whether or not it succeeds. The name may be null.
bool NewRegistryWrapperValue(const CXtraServices& services, OwnedRegistryKey key, const char* name,
                             CValueHolder& out, const SessionSettings* settings = nullptr);
bool NewSystemWrapperValue(const CXtraServices& services, CValueHolder& out);
bool NewImageWrapperValue(const CXtraServices& services, CValueHolder& out);
bool NewTypeLibWrapperValue(const CXtraServices& services, ITypeLib* library, CValueHolder& out,
                            const SessionSettings* settings = nullptr);
bool NewTypedObjectWrapperValue(const CXtraServices& services, ITypeInfo* type, IUnknown* object,
                                CValueHolder& out, const SessionSettings* settings = nullptr);
