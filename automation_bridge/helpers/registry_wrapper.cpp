/*
 * Exposes a registry key to Lingo scripts: it opens keys, lists names, and converts values between
 * registry data and Lingo types. Requests reach the handlers through the member tables. The
 * handlers turn arguments into plain values with the Expect methods, then call the registry
 * functions on the handle in key. Open replaces this wrapper's own key, while OpenSubKey and
 * CreateSubKey answer with a new wrapper. The text in keyName travels beside the handle to label a
 * key and those opened below it, and it plays no part in finding a value.
 */
#include "automation_bridge/helpers/registry_wrapper.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "automation_bridge/base/safe_array.h"
#include "automation_bridge/lingo/list_ref.h"
#include "automation_bridge/lingo/xtra_object.h"
#include "automation_bridge/wrapper/help_text.h"

namespace {

constexpr std::string_view MembersHelp =
    "-- Supported methods:\n"
    "Open( Parent, strSubKey, symAccessType = #KEY_ALL_ACCESS, bCreateIfMissing = true )\n"
    "-- Opens the registry key:\n"
    "-- Use as Parent 'HKEY_CLASSES_ROOT', 'HKEY_CURRENT_USER', 'HKEY_LOCAL_MACHINE', 'HKEY_USERS', 'HKEY_CURRENT_CONFIG', 'HKEY_PERFORMANCE_DATA'\n"
    "--   or another RegistryKey wrapper object\n"
    "-- symAccessType could be: #KEY_ALL_ACCESS, #KEY_READ, #KEY_WRITE\n"
    "--   or integer bitwise mask (details in MSDN)\n"
    " -- \n"
    "OpenSubKey( strSubKey, symAccessType = #KEY_ALL_ACCESS, bCreateIfMissing )\n"
    "CreateSubKey( strSubKeyName )\n"
    "DeleteSubKey( strSubKeyName )\n"
    "DeleteValue( strValueName )\n"
    " -- \n"
    "-- Supported properties:\n"
    "Name -- the name of this key\n"
    "Count -- returns the number of values for the key\n"
    "Value -- reads or writes the default value of the key\n"
    "Value.Count -- returns the number of values for the key\n"
    "Value[strName] -- reads or writes the named value of the key\n"
    "Value[nIndex] -- reads or writes the value of the key by index\n"
    "ValueType[strName] -- returns the data type of named value of the key\n"
    "ValueType[nIndex] -- returns the data type of the value of the key by index\n"
    "GetAt( index ) -- same as reading Value[index]\n"
    "SetAt( index, newValue ) -- same as setting Value[index] to newValue\n"
    "ValueNames -- returns the list with value names\n"
    "SubKeyNames -- returns the list with subkey names\n"
    "\n";

// Pairs a symbol that scripts use with its registry type. GetValueType searches by type and
// ExpectValueType by name, so both directions share one table.
struct NamedType {
    SymbolId name;
    DWORD type;
};

constexpr NamedType NamedTypes[] = {
    {Sym_REG_SZ, REG_SZ},
    {Sym_REG_EXPAND_SZ, REG_EXPAND_SZ},
    {Sym_REG_BINARY, REG_BINARY},
    {Sym_REG_DWORD, REG_DWORD},
};

// "HKEY_CURRENT_USER" and "Software" give "HKEY_CURRENT_USER\Software". An empty sub-key adds
// nothing, so the label gets no trailing backslash.
CXString JoinKeyNames(const CXString& parent, const CXString& subKey) {
    return subKey.empty() ? parent : parent + '\\' + subKey;
}

}  // namespace

void CRegistryWrapper::SetKey(OwnedRegistryKey newKey) {
    // Opening a root key again gives the handle that is held already, which the owner then keeps.
    key = std::move(newKey);
}

// ExpectParent of another wrapper reads the handle back from this 32-bit integer, so the two must
// agree on the form. The cast compiles only where a pointer is no wider than 32 bits.
CVariant CRegistryWrapper::GetVariant() {
    return CVariant(reinterpret_cast<std::int32_t>(key.Get()));
}

CXString CRegistryWrapper::GetDisplayText() {
    return DisplayText("RegistryKey, '" + keyName +
                       Format("', 0x%08X", reinterpret_cast<UINT_PTR>(key.Get())));
}

void CRegistryWrapper::GetPropertyNames(CGrowArray<HostSymbol>& names) const {
    CSmartWrapper::GetPropertyNames(names);
    AppendNames(names, {Sym_Name, Sym_Count});
}

// Only Value can be counted. For another property no count is given, which is not the same as a
// count of 0.
std::optional<std::int32_t> CRegistryWrapper::CountItems(SymbolId property) {
    if (property != Sym_Value)
        return std::nullopt;
    return CRegistryNames(key.Get(), CRegistryNames::Values).Count();
}

bool CRegistryWrapper::CallClassMethod(CRequest& request) {
    static constexpr Member<CRegistryWrapper> Methods[] = {
        {Sym_Interface, &CRegistryWrapper::Interface},
        {Sym_Open, &CRegistryWrapper::Open},
        {Sym_OpenSubKey, &CRegistryWrapper::OpenSubKey},
        {Sym_CreateSubKey, &CRegistryWrapper::CreateSubKey},
        {Sym_DeleteSubKey, &CRegistryWrapper::DeleteSubKey},
        {Sym_DeleteValue, &CRegistryWrapper::DeleteValue},
        {Sym_GetAt, &CRegistryWrapper::GetAt},
        {Sym_SetAt, &CRegistryWrapper::SetAt},
    };
    return Run(Methods, request);
}

bool CRegistryWrapper::GetClassProperty(CRequest& request) {
    static constexpr Member<CRegistryWrapper> Plain[] = {
        {Sym_Count, &CRegistryWrapper::GetCount},
        {Sym_Name, &CRegistryWrapper::GetName},
        {Sym_ValueNames, &CRegistryWrapper::GetNames},
        {Sym_SubKeyNames, &CRegistryWrapper::GetNames},
    };
    static constexpr Member<CRegistryWrapper> Indexed[] = {
        {Sym_Value, &CRegistryWrapper::GetValue},
        {Sym_ValueType, &CRegistryWrapper::GetValueType},
    };
    // Count, Name and the two lists are tried only without an index. Value and ValueType take one
    // index or none, and none means the default value of the key.
    return (request.args.Count() == 0 && Run(Plain, request)) ||
           (request.args.Count() <= 1 && Run(Indexed, request));
}

bool CRegistryWrapper::SetClassProperty(CRequest& request) {
    static constexpr Member<CRegistryWrapper> Plain[] = {{Sym_Name, &CRegistryWrapper::SetName}};
    static constexpr Member<CRegistryWrapper> Indexed[] = {
        {Sym_Value, &CRegistryWrapper::SetValue}};
    // As when reading, Name takes no index, while Value takes one or none.
    return (request.args.Count() == 0 && Run(Plain, request)) ||
           (request.args.Count() <= 1 && Run(Indexed, request));
}

void CRegistryWrapper::Interface(CRequest& request) {
    AnswerHelp(request, HelpHeader("Registry"), MembersHelp);
}

void CRegistryWrapper::Open(CRequest& request) {
    const CArguments& args = request.args;
    args.ExpectCount(1, 4, 4);
    // The handle in parent is borrowed. It may even be this wrapper's own key, so it has to stay
    // open until OpenKey has returned, and only then may SetKey replace it.
    const Parent parent = ExpectParent(args[0]);
    const CXString subKey = args.Has(1) ? args[1].ExpectText() : "";
    const Access access = ExpectAccess(args[2], args[3]);
    // A sub-key that was not given is passed as null, which opens the parent again.
    SetKey(OpenKey(parent.key, args.Has(1) ? subKey.c_str() : nullptr, access.mask,
                   access.createIfMissing));
    // The label changes only after the key has been opened and stored. If OpenKey throws, the
    // wrapper keeps its old key and its old name together.
    keyName = JoinKeyNames(parent.name, subKey);
}

// This wrapper keeps its own key. The opened one belongs to the new wrapper in the result.
void CRegistryWrapper::OpenSubKey(CRequest& request) {
    request.args.ExpectCount(1, 3, 3);
    const CXString name = request.args[0].ExpectText();
    const Access access = ExpectAccess(request.args[1], request.args[2]);
    AnswerSubKey(request, OpenKey(key.Get(), name.c_str(), access.mask, access.createIfMissing),
                 name);
}

// Also succeeds when the sub-key exists, and then answers with the existing key. Full access is
// asked for, so it fails where the user has fewer rights.
void CRegistryWrapper::CreateSubKey(CRequest& request) {
    request.args.ExpectCount(1);
    const CXString name = request.args[0].ExpectText();
    AnswerSubKey(request, CreateKey(key.Get(), name.c_str(), KEY_ALL_ACCESS), name);
}

// Takes over the sub-key's handle and passes it on to the new wrapper. The label is the whole
// path, built from this wrapper's keyName, so a name set by a script carries on into the sub-keys.
void CRegistryWrapper::AnswerSubKey(CRequest& request, OwnedRegistryKey subKey,
                                    const CXString& name) const {
    RequireMade(
        NewRegistryWrapperValue(*this, std::move(subKey), JoinKeyNames(keyName, name).c_str(),
                                request.result, &settings),
        Sym_RegistryKey);
}

void CRegistryWrapper::DeleteSubKey(CRequest& request) {
    request.args.ExpectCount(1);
    RemoveKey(key.Get(), request.args[0].ExpectText());
}

void CRegistryWrapper::DeleteValue(CRequest& request) {
    request.args.ExpectCount(1);
    RemoveValue(key.Get(), request.args[0].ExpectText());
}

void CRegistryWrapper::GetAt(CRequest& request) {
    // The index is required here, whereas Value without one reads the default value. After this
    // check GetValue finds the index in the same place as for Value[index].
    request.args.ExpectCount(1);
    GetValue(request);
}

void CRegistryWrapper::SetAt(CRequest& request) {
    const CArguments& args = request.args;
    args.ExpectCount(2, 3);
    const CXString name = ExpectValueName(args);
    // The optional third argument sets the registry type. Without it REG_NONE goes to Store, which
    // then settles the type itself.
    Store(name, args[1], args.Has(2) ? ExpectValueType(args[2]) : REG_NONE);
}

void CRegistryWrapper::GetCount(CRequest& request) {
    // CountItems has a count whenever it is asked for Sym_Value, so the optional can be read
    // without a test.
    request.result.SetInteger(*CountItems(Sym_Value));
}

void CRegistryWrapper::GetName(CRequest& request) {
    request.result.SetText(keyName);
}

// Changes the label only. The key in the registry keeps its name, and the open handle stays the
// same.
void CRegistryWrapper::SetName(CRequest& request) {
    keyName = request.value.ExpectText();
}

// Chooses the Lingo type from the stored type: text up to the first zero, an integer, or a Binary
// wrapper for the rest. The variables in REG_EXPAND_SZ text are not expanded.
void CRegistryWrapper::GetValue(CRequest& request) {
    const auto [type, data] = ReadValue(key.Get(), ExpectValueName(request.args));
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        request.result.SetText(UpToFirstZero(data));
    } else if (std::int32_t number; type == REG_DWORD && data.size() == sizeof number) {
        std::memcpy(&number, data.data(), sizeof number);
        request.result.SetInteger(number);
    } else {
        RequireMade(
            NewBinaryWrapperValue(*this, data, ContentsType::Binary, request.result, &settings),
            Sym_Binary);
    }
}

void CRegistryWrapper::SetValue(CRequest& request) {
    Store(ExpectValueName(request.args), request.value, REG_NONE);
}

// The four types in NamedTypes are answered as symbols and the others as their number, so a
// REG_MULTI_SZ value gives 7.
void CRegistryWrapper::GetValueType(CRequest& request) {
    const DWORD type = ReadValueType(key.Get(), ExpectValueName(request.args));
    const auto* named = std::ranges::find(NamedTypes, type, &NamedType::type);
    if (named != std::end(NamedTypes))
        request.result.SetSymbol(session->GetSymbol(named->name));
    else
        request.result.SetInteger(type);
}

// Serves both ValueNames and SubKeyNames, and tells them apart by the name in the request.
void CRegistryWrapper::GetNames(CRequest& request) {
    const CRegistryNames names(key.Get(), request.name == Sym_ValueNames ? CRegistryNames::Values
                                                                         : CRegistryNames::SubKeys);
    const CListRef list = CListRef::NewList(*this, request.result);
    CValueHolder name = NewValue();
    // The count was taken when names was built. If an entry is deleted during the loop, a position
    // near the end no longer exists and At throws.
    for (DWORD position = 0; position < names.Count(); ++position) {
        name.SetText(names.At(position));
        list.Append(name);
    }
}

// The name of a root key, or another RegistryKey wrapper.
CRegistryWrapper::Parent CRegistryWrapper::ExpectParent(const CValueRef& parent) const {
    Parent found{};
    // A root key is named by text, and the label keeps the letter case the script used.
    if (parent.Is(HostValueString)) {
        found.name = parent.ToText();
        found.key = FindRootKey(found.name);
    } else if (const auto content =
                   VariantOfWrapper(parent.Expect(HostValueObject, HostErrBadValue));
               content && content->vt == VT_I4) {
        CValueHolder name = NewValue();
        CXtraObject(*this, parent.Get()).GetProp(session->GetSymbol(Sym_Name), name);
        found = {reinterpret_cast<HKEY>(content->lVal), name.Ref().ToText()};
    }
    // An unknown root name and a wrapper without an open key both leave a null handle and are
    // refused here.
    return found.key ? found : throw HostFailure{HostErrBadValue};
}

// Starts from the defaults in Access, full rights and creation allowed, and changes only what the
// arguments say. VOID and #KEY_ALL_ACCESS therefore need no branch of their own.
CRegistryWrapper::Access CRegistryWrapper::ExpectAccess(const CValueRef& type,
                                                        const CValueRef& createIfMissing) const {
    Access access;
    if (type.Is(HostValueInteger)) {
        access.mask = type.ToInteger();
    } else if (!type.Is(HostValueVoid)) {
        const SymbolId name = ExpectName(type);
        if (name == Sym_KEY_READ)
            access = {KEY_READ, false};
        else if (name == Sym_KEY_WRITE)
            access.mask = KEY_WRITE;
    }
    // Read last, so that an explicit choice wins over the one that came with the access type.
    // #KEY_READ alone does not create a key, while #KEY_READ with 1 does.
    if (const std::optional create = createIfMissing.ExpectIntegerOrVoid())
        access.createIfMissing = *create != 0;
    return access;
}

// From the first of the indexes; without one, the default value.
CXString CRegistryWrapper::ExpectValueName(const CArguments& indexes) const {
    if (!indexes.Has(0))
        return "";
    const CValueRef index = indexes[0];
    // Scripts count from 1 and the registry from 0, so index 1 is position 0. Index 0 wraps round
    // to 4294967295, which lies past the last value, and the lookup throws. An integer is taken
    // for a position, so a value whose name is "5" has to be asked for with the text "5".
    return index.Is(HostValueInteger)
               ? ValueNameAt(key.Get(), static_cast<DWORD>(index.ToInteger()) - 1)
               : index.ExpectText();
}

DWORD CRegistryWrapper::ExpectValueType(const CValueRef& type) const {
    // A number passes through unchanged, which allows types that have no symbol here. The number 0
    // equals REG_NONE, and Store takes that for no type given.
    if (type.Is(HostValueInteger))
        return type.ToInteger();
    const auto* named = std::ranges::find(NamedTypes, ExpectName(type), &NamedType::name);
    return named != std::end(NamedTypes) ? named->type : throw HostFailure{HostErrBadValue};
}

// Unless a type is given, a value that exists keeps its own, whatever is written to it.
void CRegistryWrapper::Store(const CXString& name, const CValueRef& value, DWORD givenType) const {
    RegistryValue stored;
    if (value.Is(HostValueInteger)) {
        const std::int32_t number = value.ToInteger();
        // The integer is stored as its four bytes in memory order, so 1 becomes 01 00 00 00, the
        // layout GetValue expects.
        stored = {REG_DWORD, CXString(reinterpret_cast<const char*>(&number), sizeof number)};
    } else if (value.Is(HostValueString)) {
        stored = {REG_SZ, value.ToText()};
    } else {
        const auto content = VariantOfWrapper(value.Expect(HostValueObject, HostErrBadValue));
        // The comparison is exact: only an array of unsigned bytes is accepted, not one of another
        // element type.
        if (!content || content->vt != (VT_ARRAY | VT_UI1))
            throw HostFailure{HostErrBadValue};
        // Only bytes in one row can be stored.
        if (SafeArrayGetDim(content->parray) != 1)
            IssueComError(E_INVALIDARG);
        const CSafeArrayLock<char> lock(content->parray);
        stored = {REG_BINARY, CXString(lock.Elements().begin(), lock.Elements().end())};
    }

    // The order is: the type given, then the type already in the registry, then the one that suits
    // the Lingo value. Text written over a REG_EXPAND_SZ value stays REG_EXPAND_SZ, and an integer
    // written over a REG_BINARY value becomes its four bytes. Only the label changes here; the
    // bytes are not converted.
    const DWORD type = givenType != REG_NONE ? givenType : ExistingValueType(key.Get(), name);
    if (type != REG_NONE)
        stored.type = type;
    WriteValue(key.Get(), name, stored);
}
