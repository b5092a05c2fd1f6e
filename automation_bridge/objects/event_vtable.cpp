// A method's entry must drop its own arguments from the stack, as stdcall asks, but how many bytes
// they take is known only from the type information, at run time. So every slot gets one of a
// fixed table of small entries in the code below: each puts its slot's number in eax and goes on
// to a common part, which lets C++ serve the call and then drops as many bytes as the method's
// FUNCDESC declares. Nothing is written into executable memory, and nothing is made at run time
// but the array of entry addresses that is the vtable.

#include "automation_bridge/objects/event_vtable.h"

#include <objidl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <new>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>

#include "automation_bridge/session/type_description.h"
#include "host/windows_handle.h"

// The entries' addresses, one for each slot there may be.
extern const void* const EventEntries[] asm("EventEntries");
extern const void* const EventEntriesEnd[] asm("EventEntriesEnd");

// Called by every entry with the caller's stack, `this` first. Gives the method's HRESULT in the
// low half and the bytes of `this` and the arguments in the high half, which is edx.
std::uint64_t ServeEventEntry(CEventVtable* const* stack, UINT slot) noexcept
    asm("ServeEventEntry");

asm(R"(
    .set EntryCount, 1024
    .set EntryBytes, 16         # enough for each, and a multiple of its alignment

    .text
    .balign EntryBytes
.Lentries:
    .set slot, 0
    .rept EntryCount
    .balign EntryBytes
    mov $slot, %eax
    jmp .Lcommon
    .set slot, slot + 1
    .endr

.Lcommon:                       # the return address, `this` and the arguments are on the stack
    lea 4(%esp), %ecx
    push %eax                   # slot
    push %ecx                   # stack
    call ServeEventEntry
    add $8, %esp
    pop %ecx                    # the return address
    add %edx, %esp              # `this` and the arguments
    jmp *%ecx

    .section .rdata,"dr"
    .balign 4
    .globl EventEntries
EventEntries:
    .set slot, 0
    .rept EntryCount
    .long .Lentries + slot * EntryBytes
    .set slot, slot + 1
    .endr
    .globl EventEntriesEnd
EventEntriesEnd:
    .text
)");

struct CEventVtable::Argument {
    UINT offset;   // from the first byte after `this`
    VARTYPE type;  // VT_VARIANT for a VARIANT passed by value, which arrives as it is
    // Of a record, by value or by reference; the VARIANT borrows it, as it borrows a string.
    ComPtr<IRecordInfo> record;
};

// Storage that the caller hands over for the method to fill, and may have left as it stands.
struct CEventVtable::Output {
    UINT offset;  // of the pointer to it
    UINT bytes;
    bool isVariant;
};

struct CEventVtable::Method {
    DISPID dispid = DISPID_UNKNOWN;
    UINT stackBytes = 0;
    // False when a parameter is of a type that no VARIANT has.
    bool isCarried = true;
    std::vector<Argument> arguments;  // in the order of the declaration
    // The result, and every parameter that is [out] without [in]: cleared before anything reads
    // them, so that neither a handler nor a write-back meets what the caller left there.
    std::vector<Output> outputs;
    // A VARIANT result receives what Invoke gives. Any other has no room for that, and is given
    // no value: zero bytes.
    std::optional<Argument> result;
    // Whether the method answers with an HRESULT. Otherwise what it answers is a value, of which
    // the sink has none to give: zero, so that a refusal never reads as a value.
    bool answersStatus = true;
};

namespace {

constexpr UINT SlotBytes = sizeof(void*);

UINT OnStack(UINT bytes) {
    return (bytes + SlotBytes - 1) / SlotBytes * SlotBytes;
}

// A stdcall method drops `this` and its arguments with one return, whose count has 16 bits. A
// description whose arguments take more describes no method that a caller could be answered by,
// and its sums would soon pass the 32 bits in which they are counted.
constexpr UINT MostArgumentBytes = 0xFFFF / SlotBytes * SlotBytes - SlotBytes;

// The types that a VARIANT may hold by value, with the bytes of the value.
struct Carried {
    VARTYPE type;
    UINT bytes;
};
constexpr Carried CarriedTypes[] = {
    {VT_I1, sizeof(CHAR)},        {VT_UI1, sizeof(BYTE)},          {VT_I2, sizeof(SHORT)},
    {VT_UI2, sizeof(USHORT)},     {VT_BOOL, sizeof(VARIANT_BOOL)}, {VT_I4, sizeof(LONG)},
    {VT_UI4, sizeof(ULONG)},      {VT_INT, sizeof(INT)},           {VT_UINT, sizeof(UINT)},
    {VT_R4, sizeof(FLOAT)},       {VT_ERROR, sizeof(SCODE)},       {VT_BSTR, sizeof(BSTR)},
    {VT_DISPATCH, sizeof(void*)}, {VT_UNKNOWN, sizeof(void*)},     {VT_R8, sizeof(DOUBLE)},
    {VT_CY, sizeof(CY)},          {VT_DATE, sizeof(DATE)},         {VT_I8, sizeof(LONGLONG)},
    {VT_UI8, sizeof(ULONGLONG)},  {VT_DECIMAL, sizeof(DECIMAL)},   {VT_VARIANT, sizeof(VARIANT)},
};

// The results that an entry can give: those that come back in eax alone and hold no pointer. Any
// other comes back on the x87 stack, or in edx too, or through a pointer that the caller passes
// before the arguments; or it is a pointer, which the caller would free or call into.
constexpr VARTYPE ReturnedInEax[] = {VT_HRESULT, VT_VOID, VT_ERROR, VT_I1,  VT_UI1, VT_I2,
                                     VT_UI2,     VT_BOOL, VT_I4,    VT_UI4, VT_INT, VT_UINT};
// The results that say whether a call succeeded, as the sink's Invoke does.
constexpr VARTYPE StatusResults[] = {VT_HRESULT, VT_ERROR};

// Types that go on the stack as one pointer and that no VARIANT holds.
constexpr VARTYPE UncarriedPointers[] = {VT_HRESULT, VT_LPSTR,   VT_LPWSTR,
                                         VT_CARRAY,  VT_INT_PTR, VT_UINT_PTR};

const Carried* FindCarried(VARTYPE type) {
    const auto found = std::ranges::find(CarriedTypes, type, &Carried::type);
    return found == std::end(CarriedTypes) ? nullptr : found;
}

// How a parameter lies on the stack, and the VARIANT type that Invoke would receive it as.
struct Shape {
    UINT bytes;  // of the value, which takes OnStack(bytes) of the stack
    std::optional<VARTYPE> carriedAs;
};

// A type that another names. Empty when it cannot be read.
struct Named {
    ComPtr<ITypeInfo> type;
    std::unique_ptr<const CTypeAttr> attributes;  // which the type that an alias stands for is in
    TYPEKIND kind;
    const TYPEDESC* alias;  // none for a type of any other kind
    UINT bytes;
    bool isDispatchable;
};

// Each of the functions below counts the levels of the type that it has been led through:
// pointers, arrays and aliases.
std::optional<Named> ResolveNamed(ITypeInfo& owner, HREFTYPE reference, int levels) {
    if (levels > MostTypeLevels)
        return {};
    Named named;
    if (FAILED(CallServer(owner, &ITypeInfo::GetRefTypeInfo, reference, named.type.Receive())))
        return {};
    named.attributes = std::make_unique<const CTypeAttr>(*named.type);
    const CTypeAttr& attributes = *named.attributes;
    if (!attributes)
        return {};
    named.kind = attributes->typekind;
    named.alias = named.kind == TKIND_ALIAS ? &attributes->tdescAlias : nullptr;
    named.bytes = attributes->cbSizeInstance;
    named.isDispatchable =
        named.kind == TKIND_DISPATCH || (attributes->wTypeFlags & TYPEFLAG_FDISPATCHABLE) != 0;
    return named;
}

bool IsInterface(TYPEKIND kind) {
    return kind == TKIND_INTERFACE || kind == TKIND_DISPATCH || kind == TKIND_COCLASS;
}

std::optional<VARTYPE> CarriedByValue(ITypeInfo& owner, const TYPEDESC& type, int levels = 0);

// The VARIANT type of what a pointer parameter points to.
std::optional<VARTYPE> CarriedThrough(ITypeInfo& owner, const TYPEDESC& pointee, int levels = 0) {
    if (pointee.vt == VT_USERDEFINED) {
        const auto named = ResolveNamed(owner, pointee.hreftype, levels);
        // A pointer to an interface is the interface.
        if (named && IsInterface(named->kind))
            return named->isDispatchable ? VT_DISPATCH : VT_UNKNOWN;
    }
    if (pointee.vt == VT_PTR) {
        const auto object = CarriedThrough(owner, *pointee.lptdesc, levels + 1);
        if (object == VT_DISPATCH || object == VT_UNKNOWN)
            return VT_BYREF | *object;
        return {};
    }
    const auto referent = CarriedByValue(owner, pointee, levels);
    return referent ? std::optional<VARTYPE>(VT_BYREF | *referent) : std::nullopt;
}

std::optional<VARTYPE> CarriedByValue(ITypeInfo& owner, const TYPEDESC& type, int levels) {
    switch (type.vt) {
    case VT_USERDEFINED: {
        const auto named = ResolveNamed(owner, type.hreftype, levels);
        if (named && named->kind == TKIND_ENUM)
            return VT_I4;
        if (named && named->kind == TKIND_RECORD)
            return VT_RECORD;
        if (named && named->alias)
            return CarriedByValue(*named->type, *named->alias, levels + 1);
        return {};
    }
    case VT_SAFEARRAY: {
        const auto element = CarriedByValue(owner, *type.lptdesc, levels + 1);
        if (!element)
            return {};
        return VT_ARRAY | *element;
    }
    default:
        if (FindCarried(type.vt))
            return type.vt;
        return {};
    }
}

std::optional<Shape> ShapeOf(ITypeInfo& owner, const TYPEDESC& type, int levels = 0) {
    if (type.vt == VT_PTR)
        return Shape{SlotBytes, CarriedThrough(owner, *type.lptdesc, levels + 1)};
    if (type.vt == VT_SAFEARRAY || std::ranges::count(UncarriedPointers, type.vt))
        return Shape{SlotBytes, CarriedByValue(owner, type, levels)};
    if (const Carried* carried = FindCarried(type.vt))
        return Shape{carried->bytes, carried->type};
    if (type.vt != VT_USERDEFINED)
        return {};
    const auto named = ResolveNamed(owner, type.hreftype, levels);
    if (!named || IsInterface(named->kind))
        return {};
    if (named->alias)
        return ShapeOf(*named->type, *named->alias, levels + 1);
    // Every value takes bytes: a type said to take none tells nothing of what a caller pushes.
    if (named->bytes == 0)
        return {};
    return Shape{named->bytes, CarriedByValue(owner, type, levels)};
}

bool IsReturnedInEax(ITypeInfo& owner, const TYPEDESC& type, int levels = 0) {
    if (std::ranges::count(ReturnedInEax, type.vt))
        return true;
    if (type.vt != VT_USERDEFINED)
        return false;
    const auto named = ResolveNamed(owner, type.hreftype, levels);
    if (named && named->alias)
        return IsReturnedInEax(*named->type, *named->alias, levels + 1);
    return named && named->kind == TKIND_ENUM;
}

// The description of the record that a parameter is or points to; none when it cannot be had.
ComPtr<IRecordInfo> RecordOf(ITypeInfo& owner, const TYPEDESC& type, int levels = 0) {
    if (type.vt == VT_PTR)
        return RecordOf(owner, *type.lptdesc, levels + 1);
    ComPtr<IRecordInfo> record;
    const auto named =
        type.vt == VT_USERDEFINED ? ResolveNamed(owner, type.hreftype, levels) : std::nullopt;
    if (named && named->alias)
        return RecordOf(*named->type, *named->alias, levels + 1);
    if (named)
        GetRecordInfoFromTypeInfo(named->type.Get(), record.Receive());
    return record;
}

// What Invoke receives for a parameter that a VARIANT can carry. None for a record whose
// description cannot be had.
std::optional<CEventVtable::Argument> ArgumentOf(ITypeInfo& owner, const TYPEDESC& type,
                                                 VARTYPE carriedAs, UINT offset) {
    CEventVtable::Argument argument{offset, carriedAs, {}};
    if ((carriedAs & ~VT_BYREF) != VT_RECORD)
        return argument;
    argument.record = RecordOf(owner, type);
    return argument.record ? std::optional(std::move(argument)) : std::nullopt;
}

bool IsOutput(USHORT flags) {
    return (flags & PARAMFLAG_FRETVAL) || ((flags & PARAMFLAG_FOUT) && !(flags & PARAMFLAG_FIN));
}

std::optional<CEventVtable::Method> MethodOf(ITypeInfo& owner, const FUNCDESC& function) {
    if (function.callconv != CC_STDCALL || !IsReturnedInEax(owner, function.elemdescFunc.tdesc))
        return {};
    CEventVtable::Method method;
    method.dispid = function.memid;
    method.answersStatus = std::ranges::count(StatusResults, function.elemdescFunc.tdesc.vt) > 0;
    for (const ELEMDESC& parameter : std::span(function.lprgelemdescParam, function.cParams)) {
        const auto shape = ShapeOf(owner, parameter.tdesc);
        if (!shape || shape->bytes > MostArgumentBytes ||
            OnStack(shape->bytes) > MostArgumentBytes - method.stackBytes)
            return {};
        const USHORT flags = parameter.paramdesc.wParamFlags;
        if (IsOutput(flags) && parameter.tdesc.vt == VT_PTR) {
            // A pointer to an interface is the interface, and no storage to fill.
            if (const auto referent = ShapeOf(owner, *parameter.tdesc.lptdesc)) {
                method.outputs.push_back(
                    {method.stackBytes, referent->bytes, referent->carriedAs == VT_VARIANT});
            }
        }
        if (flags & PARAMFLAG_FRETVAL) {
            if (shape->carriedAs && (*shape->carriedAs & VT_BYREF))
                method.result = CEventVtable::Argument{method.stackBytes, *shape->carriedAs, {}};
            else
                method.isCarried = false;
        } else if (!(flags & PARAMFLAG_FLCID)) {
            // A locale is Invoke's own argument, which the sink does not read.
            auto argument = shape->carriedAs ? ArgumentOf(owner, parameter.tdesc, *shape->carriedAs,
                                                          method.stackBytes)
                                             : std::nullopt;
            if (argument)
                method.arguments.push_back(std::move(*argument));
            else
                method.isCarried = false;
        }
        method.stackBytes += OnStack(shape->bytes);
    }
    return method;
}

void* PointerAt(UINT offset, const std::byte* arguments) {
    void* pointer;
    std::memcpy(&pointer, arguments + offset, sizeof pointer);
    return pointer;
}

// Puts an argument into the VARIANT that Invoke receives for it, without a copy of what it refers
// to: the caller's own string, object or storage.
void Place(const CEventVtable::Argument& argument, const std::byte* arguments, VARIANT& variant) {
    const std::byte* value = arguments + argument.offset;
    if (argument.type == VT_VARIANT) {
        std::memcpy(&variant, value, sizeof variant);
        return;
    }
    if (argument.record) {
        // By value the record itself lies on the stack, by reference its address.
        variant.pvRecord = argument.type & VT_BYREF ? PointerAt(argument.offset, arguments)
                                                    : const_cast<std::byte*>(value);
        variant.pRecInfo = argument.record.Get();
    } else if (argument.type == VT_DECIMAL)
        std::memcpy(&variant.decVal, value, sizeof variant.decVal);
    else if (argument.type & (VT_BYREF | VT_ARRAY))
        std::memcpy(&variant.byref, value, sizeof variant.byref);
    else
        std::memcpy(&variant.llVal, value, FindCarried(argument.type)->bytes);
    variant.vt = argument.type;
}

// Gives the storage a value that may be read and freed: empty, null or zero.
void Clear(const CEventVtable::Output& output, const std::byte* arguments) {
    void* const referent = PointerAt(output.offset, arguments);
    if (!referent)
        return;
    if (output.isVariant)
        VariantInit(static_cast<VARIANT*>(referent));
    else
        std::memset(referent, 0, output.bytes);
}

// The VARIANT that receives Invoke's result, or none when the result is of another type, which
// then stays cleared.
VARIANT* ResultOf(const CEventVtable::Argument& result, const std::byte* arguments) {
    if (result.type != (VT_BYREF | VT_VARIANT))
        return nullptr;
    return static_cast<VARIANT*>(PointerAt(result.offset, arguments));
}

// IDispatch's slots, which are the sink's own.
HRESULT __stdcall QueryInterfaceOfSink(CEventVtable* self, REFIID interfaceId, void** object) {
    return self->Sink().QueryInterface(interfaceId, object);
}
ULONG __stdcall AddRefOfSink(CEventVtable* self) {
    return self->Sink().AddRef();
}
ULONG __stdcall ReleaseOfSink(CEventVtable* self) {
    return self->Sink().Release();
}
HRESULT __stdcall GetTypeInfoCountOfSink(CEventVtable* self, UINT* count) {
    return self->Sink().GetTypeInfoCount(count);
}
HRESULT __stdcall GetTypeInfoOfSink(CEventVtable* self, UINT index, LCID locale, ITypeInfo** type) {
    return self->Sink().GetTypeInfo(index, locale, type);
}
HRESULT __stdcall GetIDsOfNamesOfSink(CEventVtable* self, REFIID interfaceId, LPOLESTR* names,
                                      UINT count, LCID locale, DISPID* dispids) {
    return self->Sink().GetIDsOfNames(interfaceId, names, count, locale, dispids);
}
HRESULT __stdcall InvokeOfSink(CEventVtable* self, DISPID dispid, REFIID interfaceId, LCID locale,
                               WORD flags, DISPPARAMS* parameters, VARIANT* result,
                               EXCEPINFO* exception, UINT* argumentError) {
    return self->Sink().Invoke(dispid, interfaceId, locale, flags, parameters, result, exception,
                               argumentError);
}

const void* const DispatchSlots[] = {
    reinterpret_cast<const void*>(&QueryInterfaceOfSink),
    reinterpret_cast<const void*>(&AddRefOfSink),
    reinterpret_cast<const void*>(&ReleaseOfSink),
    reinterpret_cast<const void*>(&GetTypeInfoCountOfSink),
    reinterpret_cast<const void*>(&GetTypeInfoOfSink),
    reinterpret_cast<const void*>(&GetIDsOfNamesOfSink),
    reinterpret_cast<const void*>(&InvokeOfSink),
};

// The slots that IUnknown and IDispatch take, before those of an interface that derives from them.
constexpr UINT UnknownSlots = 3;
constexpr UINT DispatchSlotCount = std::size(DispatchSlots);

// A type of the walk from an interface down to the base that every dispatchable one begins with.
struct Level {
    ComPtr<ITypeInfo> type;
    UINT functions;
};

// The interface and its bases, nearest first, and the slots of the root below them. None when a
// base cannot be had, is no vtable interface, or leads back to the interface.
std::optional<std::pair<std::vector<Level>, UINT>> LevelsOf(const CTypeRead& vtableSide) {
    std::vector<Level> levels;
    UINT rootSlots = 0;
    const BasesWalked walked =
        WalkBases(vtableSide, [&](ITypeInfo& type, const TYPEATTR& attributes) {
            if (attributes.guid == IID_IUnknown || attributes.guid == IID_IDispatch) {
                rootSlots = attributes.guid == IID_IUnknown ? UnknownSlots : DispatchSlotCount;
                return false;
            }
            if (attributes.typekind != TKIND_INTERFACE)
                return false;
            levels.push_back({ComPtr<ITypeInfo>(&type), attributes.cFuncs});
            return true;
        });
    if (walked != BasesWalked::Stopped || rootSlots == 0)
        return {};
    return std::pair(std::move(levels), rootSlots);
}

// The methods of an interface by slot, its bases' included; empty for the slots of IUnknown and
// IDispatch. None when they do not add up: each interface's methods take whole slots after all of
// its base's, one method a slot, below the last entry, and leave no slot empty. The sink would fill
// an empty slot of an interface of IUnknown's with a member of IDispatch's, which a source that
// calls a method there would call with arguments of another kind. Each method is shown to `event`
// as it is read; none where it answers false for one.
std::optional<std::vector<std::optional<CEventVtable::Method>>> SlotsOf(
    const CTypeRead& vtableSide, UINT entries, const CEventVtable::MethodRead& event) {
    const auto walked = LevelsOf(vtableSide);
    if (!walked)
        return {};
    const auto& [levels, rootSlots] = *walked;

    std::vector<std::optional<CEventVtable::Method>> described(rootSlots);
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        const UINT baseSlots = described.size();
        for (UINT i = 0; i < level->functions; ++i) {
            const CFuncDesc function(*level->type, i);
            if (!function || function->oVft < 0 || function->oVft % SlotBytes != 0)
                return {};
            const UINT slot = function->oVft / SlotBytes;
            if (slot < baseSlots || slot >= entries)
                return {};
            auto method = MethodOf(*level->type, *function);
            if (!method || !event(*level->type, *function))
                return {};
            described.resize(std::max<std::size_t>(described.size(), slot + 1));
            if (described[slot])
                return {};
            described[slot] = std::move(method);
        }
    }
    if (std::ranges::any_of(described | std::views::drop(rootSlots),
                            [](const auto& method) { return !method; }))
        return {};
    return described;
}

// Whether the methods that both tables have, the first ones, are each at the same slot and alike as
// `alike` says of the two. Either may have more after them: a source may be built with another
// minor version of the interface than the one registered here, by which a stub calls. An older one
// calls only the methods that it knows; a newer one adds its methods after the registered ones,
// which are all that the stub calls.
template <class Alike>
bool BeginAlike(const std::vector<std::optional<CEventVtable::Method>>& one,
                const std::vector<std::optional<CEventVtable::Method>>& other, const Alike& alike) {
    const std::size_t common = std::min(one.size(), other.size());
    return std::ranges::equal(one | std::views::take(common), other | std::views::take(common),
                              [&](const auto& first, const auto& second) {
                                  return first.has_value() == second.has_value() &&
                                         (!first || alike(*first, *second));
                              });
}

// Whether two methods are called alike and deliver alike. A record is compared by where it lies:
// each read of a description gives a description of the record of its own.
bool IsLike(const CEventVtable::Argument& one, const CEventVtable::Argument& other) {
    return one.offset == other.offset && one.type == other.type && !one.record == !other.record;
}
bool IsLike(const CEventVtable::Output& one, const CEventVtable::Output& other) {
    return one.offset == other.offset && one.bytes == other.bytes &&
           one.isVariant == other.isVariant;
}
bool IsLike(const CEventVtable::Method& one, const CEventVtable::Method& other) {
    const auto isLike = [](const auto& first, const auto& second) { return IsLike(first, second); };
    return one.dispid == other.dispid && one.stackBytes == other.stackBytes &&
           one.isCarried == other.isCarried && one.answersStatus == other.answersStatus &&
           std::ranges::equal(one.arguments, other.arguments, isLike) &&
           std::ranges::equal(one.outputs, other.outputs, isLike) &&
           one.result.has_value() == other.result.has_value() &&
           (!one.result || IsLike(*one.result, *other.result));
}

// Whether the object is in another apartment, or another process, and is called through a proxy.
bool IsProxy(IUnknown& object) {
    ComPtr<IClientSecurity> security;
    return SUCCEEDED(security.Query(object));
}

// The library registered here for a description's own: of its version, or else of the newest minor
// version of its major one. A stub lays out the calls of another apartment by the library that is
// registered here, of whatever minor version the source was built with. Empty where neither is
// registered here; none where a lookup fails otherwise, which leaves it unknown.
std::optional<ComPtr<ITypeLib>> RegisteredLibraryOf(const TLIBATTR& library) {
    constexpr WORD AnyMinor = 0;  // which LoadRegTypeLib takes for the newest
    for (const WORD minor : {library.wMinorVerNum, AnyMinor}) {
        ComPtr<ITypeLib> registered;
        const HRESULT result = LoadRegTypeLib(library.guid, library.wMajorVerNum, minor,
                                              library.lcid, registered.Receive());
        if (SUCCEEDED(result))
            return registered;
        if (result != TYPE_E_LIBNOTREGISTERED)
            return {};
    }
    return ComPtr<ITypeLib>();
}

// The key of that name under HKEY_CLASSES_ROOT, opened for reading its values. Empty where it is
// not there; none where it cannot be opened otherwise.
std::optional<OwnedRegistryKey> ClassesKey(const std::wstring& name) {
    HKEY opened = nullptr;
    const LSTATUS status =
        RegOpenKeyExW(HKEY_CLASSES_ROOT, name.c_str(), 0, KEY_QUERY_VALUE, &opened);
    if (status == ERROR_FILE_NOT_FOUND)
        return OwnedRegistryKey();
    if (status != ERROR_SUCCESS)
        return {};
    return OwnedRegistryKey(opened);
}

// A text value of the key, ended by a null, which the value itself may lack: the text holds one
// character more than the value may. False where it is not there, is of another type or does not
// fit.
bool ReadText(HKEY key, const wchar_t* name, std::span<wchar_t> text) {
    DWORD type = REG_NONE;
    DWORD size = text.size_bytes() - sizeof(wchar_t);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    text[size / sizeof(wchar_t)] = L'\0';
    return true;
}

// Whether two texts are the same but for case, as the names of keys are.
bool IsSameName(const wchar_t* one, const wchar_t* other) {
    constexpr BOOL IgnoringCase = TRUE;
    return CompareStringOrdinal(one, -1, other, -1, IgnoringCase) == CSTR_EQUAL;
}

// A version as a registration writes it: major and minor, in hexadecimal, with a dot between, and
// nothing else. A marshaler may take the text itself as the name of the version's key, which
// another spelling of the same numbers, such as "01.02", does not name.
std::optional<std::pair<WORD, WORD>> VersionOf(const wchar_t* text) {
    constexpr int Hexadecimal = 16;
    constexpr unsigned long Most = 0xFFFF;
    wchar_t* end = nullptr;
    const unsigned long major = std::wcstoul(text, &end, Hexadecimal);
    if (end == text || *end != L'.' || major > Most)
        return {};
    const wchar_t* const minorText = end + 1;
    const unsigned long minor = std::wcstoul(minorText, &end, Hexadecimal);
    if (end == minorText || *end != L'\0' || minor > Most)
        return {};
    wchar_t written[std::size(L"FFFF.FFFF")];
    std::swprintf(written, std::size(written), L"%lx.%lx", major, minor);
    if (!IsSameName(written, text))
        return {};
    return std::pair(static_cast<WORD>(major), static_cast<WORD>(minor));
}

// The file that the registration of the library's version names for this machine's 32-bit
// programs, found as a marshaler finds it: by the texts of the interface's registration themselves,
// and read in the ANSI code page. Empty where there is no such registration; none where it cannot
// be read, or where the name does not come back whole from the ANSI code page, since the marshaler
// would open another file.
std::optional<std::wstring> FileNamedBy(const wchar_t* libraryText, const wchar_t* versionText) {
    const auto key =
        ClassesKey(std::wstring(L"TypeLib\\") + libraryText + L"\\" + versionText + L"\\0\\win32");
    if (!key)
        return {};
    if (!*key)
        return std::wstring();
    wchar_t file[MAX_PATH + 1];
    if (!ReadText(key->Get(), nullptr, file) || !*file)
        return {};
    char ansi[MAX_PATH * 2];
    wchar_t back[MAX_PATH + 1];
    const int ansiBytes =
        WideCharToMultiByte(CP_ACP, 0, file, -1, ansi, std::size(ansi), nullptr, nullptr);
    if (ansiBytes == 0 ||
        MultiByteToWideChar(CP_ACP, 0, ansi, ansiBytes, back, std::size(back)) == 0 ||
        std::wcscmp(back, file) != 0)
        return {};
    return std::wstring(file);
}

// The library in the file, which a marshaler takes whatever it holds: none where it cannot be
// loaded, or it is not the library of the GUID and version that name it.
std::optional<ComPtr<ITypeLib>> LibraryIn(const std::wstring& file, const TLIBATTR& named) {
    ComPtr<ITypeLib> library;
    if (FAILED(LoadTypeLibEx(file.c_str(), REGKIND_NONE, library.Receive())))
        return {};
    const CTLibAttr attributes(*library);
    if (!attributes || attributes->guid != named.guid ||
        attributes->wMajorVerNum != named.wMajorVerNum ||
        attributes->wMinorVerNum != named.wMinorVerNum)
        return {};
    return library;
}

// The library that the interface's own registration names, of the version that it names: the one
// that the marshaler registered for the interface lays out the calls by, whatever library a
// description of the interface is in. It is taken from the file that the version's registration
// names, where there is one, as the marshaler takes it. Empty where the interface names no library
// here; none where its registration cannot be read or does not hold together.
std::optional<ComPtr<ITypeLib>> LibraryNamedBy(const IID& iid) {
    constexpr int GuidLength = 39;  // with its braces and its null
    wchar_t iidText[GuidLength];
    StringFromGUID2(iid, iidText, GuidLength);
    const auto key = ClassesKey(std::wstring(L"Interface\\") + iidText + L"\\TypeLib");
    if (!key)
        return {};
    if (!*key)
        return ComPtr<ITypeLib>();
    constexpr int VersionLength = 16;
    wchar_t libraryText[GuidLength + 1];
    wchar_t versionText[VersionLength + 1];
    TLIBATTR library{};
    // Only the GUID as StringFromGUID2 writes it names the library's key: CLSIDFromString also
    // takes a ProgID.
    wchar_t written[GuidLength];
    if (!ReadText(key->Get(), nullptr, libraryText) ||
        FAILED(CLSIDFromString(libraryText, &library.guid)) ||
        !StringFromGUID2(library.guid, written, GuidLength) || !IsSameName(written, libraryText) ||
        !ReadText(key->Get(), L"Version", versionText))
        return {};
    const auto version = VersionOf(versionText);
    if (!version)
        return {};
    std::tie(library.wMajorVerNum, library.wMinorVerNum) = *version;
    library.lcid = LOCALE_NEUTRAL;
    const auto file = FileNamedBy(libraryText, versionText);
    if (!file)
        return {};
    if (file->empty())
        return RegisteredLibraryOf(library);
    return LibraryIn(*file, library);
}

// The attributes of the description's own library; none where a read of the library or of its
// attributes fails.
std::optional<TLIBATTR> LibraryAttributesOf(ITypeInfo& type) {
    const ComPtr<ITypeLib> library = LibraryOf(type);
    if (!library)
        return {};
    const CTLibAttr attributes(*library);
    if (!attributes)
        return {};
    return *attributes;
}

// The interface of that IID as a registered library describes it. Empty where there is no such
// library or it does not describe the interface; none where the library is unknown, or the lookup
// in it answers otherwise than that the interface is not there.
std::optional<ComPtr<ITypeInfo>> DescribedIn(const std::optional<ComPtr<ITypeLib>>& library,
                                             const IID& iid) {
    if (!library)
        return {};
    ComPtr<ITypeInfo> described;
    if (*library) {
        const HRESULT result = (*library)->GetTypeInfoOfGuid(iid, described.Receive());
        if (FAILED(result) && result != TYPE_E_ELEMENTNOTFOUND)
            return {};
        if (FAILED(result))
            described = {};
    }
    return described;
}

// The interface of that IID as the library that the interface's own registration names describes
// it, by which its stub calls, or else as the library registered here for the description's own
// does: by the IID that the stub is made for, whatever the description's attributes say. The
// description's own version may be registered beside a newer one that the registration names, or
// its registration may have lost its file. Empty where neither library is registered here or
// describes the interface. None where a read of the description's library fails, or of the
// interface's registration, which a marshaler may still read otherwise, or where a lookup fails
// otherwise than that the library or the interface is not there: it is then unknown how a stub
// calls.
std::optional<ComPtr<ITypeInfo>> RegisteredDescriptionOf(ITypeInfo& type, const IID& iid) {
    const auto library = LibraryAttributesOf(type);
    if (!library)
        return {};
    const auto named = DescribedIn(LibraryNamedBy(iid), iid);
    if (!named || *named)
        return named;
    return DescribedIn(RegisteredLibraryOf(*library), iid);
}

}  // namespace

// What the type information is, a proxy or not, tells nothing of how the calls come: a source in
// another apartment may give a description that is not a proxy, and one here a description that
// is. The point that calls the sink does.
CSourceDescription::CSourceDescription(ITypeInfo& source, const TYPEATTR& attributes,
                                       const IID& sourceIid, IUnknown& point)
    : own(source, attributes), isRegistered(IsProxy(point)) {
    const auto described = RegisteredDescriptionOf(source, sourceIid);
    if (described && *described)
        registered = CTypeRead(*described);
    // A description that was found is known only once its attributes are read.
    isLookedUp = described && (!*described || registered);
}

CSourceDescription::Calls CSourceDescription::HowCallsCome() const {
    // Where it is unknown whether the library registered here describes the interface, it is
    // unknown how a stub would call.
    if (!isLookedUp || !CalledBy())
        return Calls::Unknown;
    const bool isPureDispatch = IsPureDispinterface(CalledBy().Attributes());
    // A stub of a vtable interface calls the slots after IDispatch's, where the sink itself has its
    // counts; one of a pure dispatch interface calls Invoke alone, with the registered DISPIDs,
    // which the events of a table read of the own description need not be known by.
    if (const CTypeRead* stub = AlsoCalledBy();
        stub && IsPureDispinterface(stub->Attributes()) != isPureDispatch)
        return Calls::Unknown;
    return isPureDispatch ? Calls::ThroughInvoke : Calls::ThroughVtable;
}

std::unique_ptr<CEventVtable> CEventVtable::Make(IDispatch& sink, const CSourceDescription& source,
                                                 const MethodRead& event) {
    const std::span entries(EventEntries, EventEntriesEnd);
    auto described = SlotsOf(VtableSideOf(source.CalledBy()), entries.size(), event);
    if (!described)
        return {};
    // A source whose own description is a vtable interface too has said how it calls; where that
    // is not how its calls arrive, neither description can be trusted. A pure dispatch interface
    // says nothing of a vtable. Its events are the registered description's.
    if (source.IsRegistered() && !IsPureDispinterface(source.Own().Attributes())) {
        const auto own = SlotsOf(VtableSideOf(source.Own()), entries.size(),
                                 [](ITypeInfo&, const FUNCDESC&) { return true; });
        const auto takeSameBytes = [](const Method& first, const Method& second) {
            return first.stackBytes == second.stackBytes;
        };
        if (!own || !BeginAlike(*own, *described, takeSameBytes))
            return {};
    }
    // A stub calls every method that the registered description has. Where that is a newer minor
    // version than the own, the table takes the methods that only it has, after the own ones, and
    // delivers them as it describes them: a source in another apartment to which the point hands
    // the sink on calls them too. One of the ID of an own method would be heard as that one's
    // event, and would rename it: none is made.
    if (const CTypeRead* stub = source.AlsoCalledBy()) {
        const std::size_t ownSlots = described->size();
        const auto isOwnId = [&](DISPID dispid) {
            return std::ranges::any_of(
                *described, [&](const auto& method) { return method && method->dispid == dispid; });
        };
        auto registered = SlotsOf(VtableSideOf(*stub), entries.size(),
                                  [&](ITypeInfo& type, const FUNCDESC& method) {
                                      return method.oVft / SlotBytes < ownSlots ||
                                             (!isOwnId(method.memid) && event(type, method));
                                  });
        const auto isLike = [](const Method& first, const Method& second) {
            return IsLike(first, second);
        };
        if (!registered || !BeginAlike(*described, *registered, isLike))
            return {};
        if (registered->size() > ownSlots)
            described->insert(described->end(),
                              std::make_move_iterator(registered->begin() + ownSlots),
                              std::make_move_iterator(registered->end()));
    }

    std::vector<const void*> slots(std::max(described->size(), std::size(DispatchSlots)));
    std::vector<Method> methods(described->size());
    for (UINT slot = 0; slot < slots.size(); ++slot) {
        // Only a slot of IUnknown's or IDispatch's, or one after the last method of an interface of
        // IUnknown's, has no method.
        if (slot < described->size() && (*described)[slot]) {
            slots[slot] = entries[slot];
            methods[slot] = std::move(*(*described)[slot]);
        } else {
            slots[slot] = DispatchSlots[slot];
        }
    }
    return std::make_unique<CEventVtable>(sink, std::move(slots), std::move(methods));
}

bool CEventVtable::MakesSameCalls(const CEventVtable& other) const {
    return slots == other.slots &&
           std::ranges::equal(methods, other.methods, [](const Method& one, const Method& second) {
               return IsLike(one, second);
           });
}

CEventVtable::CEventVtable(IDispatch& sink, std::vector<const void*> entries,
                           std::vector<Method> described)
    : vtable(nullptr), sink(&sink), slots(std::move(entries)), methods(std::move(described)) {
    static_assert(std::is_standard_layout_v<CEventVtable>);
    vtable = slots.data();
}

CEventVtable::~CEventVtable() = default;

HRESULT CEventVtable::Serve(UINT slot, const std::byte* arguments) const noexcept {
    const Method& method = methods[slot];
    // First, since a handler may let go of the sink, and with it of the table.
    const bool answersStatus = method.answersStatus;
    const HRESULT status = Deliver(method, arguments);
    return answersStatus ? status : 0;
}

HRESULT CEventVtable::Deliver(const Method& method, const std::byte* arguments) const noexcept {
    for (const Output& output : method.outputs)
        Clear(output, arguments);
    if (!method.isCarried)
        return E_NOTIMPL;
    try {
        // COM passes the arguments last first.
        std::vector<VARIANT> variants(method.arguments.size());
        for (std::size_t i = 0; i < method.arguments.size(); ++i)
            Place(method.arguments[i], arguments, variants[variants.size() - 1 - i]);
        DISPPARAMS parameters{variants.data(), nullptr, static_cast<UINT>(variants.size()), 0};
        VARIANT* result = method.result ? ResultOf(*method.result, arguments) : nullptr;
        return sink->Invoke(method.dispid, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD,
                            &parameters, result, nullptr, nullptr);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

UINT CEventVtable::StackBytesOf(UINT slot) const {
    return methods[slot].stackBytes;
}

std::uint64_t ServeEventEntry(CEventVtable* const* stack, UINT slot) noexcept {
    constexpr int HighHalf = 32;
    const CEventVtable& table = **stack;
    // First, since a handler may let go of the sink, and with it of the table.
    const std::uint64_t popped = sizeof *stack + table.StackBytesOf(slot);
    const HRESULT result = table.Serve(slot, reinterpret_cast<const std::byte*>(stack + 1));
    return popped << HighHalf | static_cast<std::uint32_t>(result);
}
