/*
 * Makes COM event interfaces with the method layouts that a test asks for, and the objects that
 * offer them. Methods are written into a type library, which is saved and loaded again, so that
 * the result is a type of the system's own. ForwardingType wraps such a type and changes, fails or
 * crashes chosen answers; its Library does so for the containing library and keeps its counters
 * and lies in the type. DescribedSource is an event source for such an interface, and
 * OtherApartment yields proxies to objects in another apartment. Changed descriptions are copies
 * on the heap, so each must be released through the object that gave it.
 */
#include "tests/automation_bridge/described_events.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <memory>
#include <utility>

#include "tests/automation_bridge/movie.h"

namespace {

// These two are CONNECT_E_NOCONNECTION and CONNECT_E_CANNOTCONNECT of olectl.h.
constexpr HRESULT NoConnection = 0x80040200;
constexpr HRESULT CannotConnect = 0x80040202;

// Keeps COM's rule for results: the pointer is written in either case, null on failure, and the
// caller receives a reference of its own. Passing null for the object is how the QueryInterface
// methods refuse an interface.
template <class Interface, class Object>
HRESULT GiveTo(Object* object, Interface** out) {
    *out = object;
    if (object)
        object->AddRef();
    return object ? S_OK : E_NOINTERFACE;
}

// Gives one connection point, once.
class OnePoint final : public IEnumConnectionPoints {
public:
    // Holds a reference to the point, so the source outlives its enumerator.
    explicit OnePoint(IConnectionPoint& point) : point(&point) {}

    HRESULT __stdcall QueryInterface(REFIID interfaceId, void** object) override {
        const bool isOwn = interfaceId == IID_IUnknown || interfaceId == IID_IEnumConnectionPoints;
        // The cast to the class's own pointer type holds because OnePoint has a single base, whose
        // address is that of the object.
        return GiveTo(isOwn ? this : nullptr, reinterpret_cast<OnePoint**>(object));
    }
    ULONG __stdcall AddRef() override { return InterlockedIncrement(&references); }
    ULONG __stdcall Release() override {
        // Kept in a local, since no member may be read once the object is deleted.
        const LONG remaining = InterlockedDecrement(&references);
        if (remaining == 0)
            delete this;
        return remaining;
    }

    HRESULT __stdcall Next(ULONG count, IConnectionPoint** points, ULONG* fetched) override {
        // With a count of 0 the exchange is not evaluated, so such a call does not use up the
        // point.
        const bool gives = count > 0 && std::exchange(isFirst, false);
        // The temporary copy adds a reference, and Detach passes it to the caller.
        if (gives)
            *points = InterfacePtr(point).Detach();
        if (fetched)
            *fetched = gives ? 1 : 0;
        // S_OK means that as many were given as were asked for. Asked for three, the first call
        // gives one, reports 1 and returns S_FALSE; any call after it gives none until Reset.
        return gives && count == 1 ? S_OK : S_FALSE;
    }
    HRESULT __stdcall Skip(ULONG) override { return E_NOTIMPL; }
    HRESULT __stdcall Reset() override {
        isFirst = true;
        return S_OK;
    }
    HRESULT __stdcall Clone(IEnumConnectionPoints** copy) override {
        *copy = nullptr;
        return E_NOTIMPL;
    }

private:
    // Private, so that only Release can end the object.
    ~OnePoint() = default;

    // The first reference belongs to whoever creates the object. EnumConnectionPoints hands it
    // straight to its caller.
    LONG references = 1;
    const InterfacePtr<IConnectionPoint> point;
    bool isFirst = true;
};

// Makes the type a pointer to, or an array of, another description. That one is not copied, so it
// must outlive the use of this one, and it may be null or the type itself.
void Point(TYPEDESC& type, VARTYPE kind, TYPEDESC* to) {
    type.vt = kind;
    type.lptdesc = to;
}

}  // namespace

// Each entry names a way to spoil a description and holds the function that does it, in the form
// that LieAboutFunction takes. The function needs a method with at least one parameter, as nearly
// all of them change the first.
std::vector<MalformedFunction> MalformedFunctions() {
    constexpr std::size_t Deep = 20'000;
    // Shared, because the function that uses the chain is called after this one has returned; its
    // copy of the pointer keeps the chain alive. The vector keeps its size, so the addresses
    // inside it stay valid.
    const auto chain = std::make_shared<std::vector<TYPEDESC>>(Deep);
    // Links each element to the next but leaves out the last, which becomes a long. That makes
    // 19,999 pointers, and the parameter that points to the chain is the 20,000th.
    for (std::size_t i = 0; i + 1 < Deep; ++i)
        Point((*chain)[i], VT_PTR, &(*chain)[i + 1]);
    chain->back().vt = VT_I4;
    // Returns a reference into the description itself, so that its address can be used to make a
    // type that points to itself.
    const auto first = [](FUNCDESC& function) -> TYPEDESC& {
        return function.lprgelemdescParam[0].tdesc;
    };
    // Where the parameters are taken away, cParams keeps its number, so the description promises
    // parameters that its null array does not have.
    return {
        {"a pointer to nothing", [=](FUNCDESC& f) { Point(first(f), VT_PTR, nullptr); }},
        {"an array of nothing", [=](FUNCDESC& f) { Point(first(f), VT_SAFEARRAY, nullptr); }},
        {"parameters that are not there", [](FUNCDESC& f) { f.lprgelemdescParam = nullptr; }},
        {"a pointer to itself", [=](FUNCDESC& f) { Point(first(f), VT_PTR, &first(f)); }},
        {"an array of itself", [=](FUNCDESC& f) { Point(first(f), VT_SAFEARRAY, &first(f)); }},
        {"20,000 pointers deep", [=](FUNCDESC& f) { Point(first(f), VT_PTR, chain->data()); }},
    };
}

namespace {

// Adds the methods, each of longs but for its first parameter, which is of the type of `firsts`
// that its `first` stands for.
void AddMethods(ICreateTypeInfo& events, const std::vector<DescribedMethod>& methods,
                const std::vector<HREFTYPE>& firsts) {
    for (UINT index = 0; index < methods.size(); ++index) {
        const DescribedMethod& method = methods[index];
        // The number of longs counts every parameter, including a first one that is then given
        // another type.
        std::vector<ELEMDESC> parameters(method.longs);
        for (ELEMDESC& parameter : parameters) {
            parameter.tdesc.vt = VT_I4;
            parameter.paramdesc.wParamFlags = PARAMFLAG_FIN;
        }
        // Such a method needs at least one parameter, and the list must reach as far as the value
        // of its First; otherwise at() throws. Entry 0 stands for Long and is never read, which is
        // why callers pass 0 there.
        if (method.first != DescribedMethod::First::Long) {
            parameters.at(0).tdesc.vt = VT_USERDEFINED;
            parameters.at(0).tdesc.hreftype = firsts.at(static_cast<int>(method.first));
        }
        FUNCDESC function{};
        function.memid = method.dispid;
        function.funckind = FUNC_PUREVIRTUAL;
        function.invkind = INVOKE_FUNC;
        function.callconv = CC_STDCALL;
        // Only a wish: the saved library may report another offset, which EventsInterface checks
        // for.
        function.oVft = static_cast<SHORT>(method.vtableOffset);
        function.cParams = static_cast<SHORT>(parameters.size());
        function.lprgelemdescParam = parameters.data();
        function.elemdescFunc.tdesc.vt = VT_HRESULT;
        REQUIRE(events.AddFuncDesc(index, &function) == S_OK);
        std::vector<std::wstring> names{method.name};
        // The method's own name comes first, then one letter for each parameter: A, B and C for
        // three.
        for (int i = 0; i < method.longs; ++i)
            names.push_back(std::wstring(1, static_cast<wchar_t>(L'A' + i)));
        std::vector<LPOLESTR> pointers;
        // The pointers are taken only when the list of names is complete, since a growing vector
        // moves its strings and would leave the earlier pointers dangling.
        for (std::wstring& name : names)
            pointers.push_back(name.data());
        REQUIRE(events.SetFuncAndParamNames(index, pointers.data(), pointers.size()) == S_OK);
    }
}

// An interface of IDispatch's, of that name and IID, in the library, which a marshaler of the
// library serves and of which the bridge chooses a source.
InterfacePtr<ICreateTypeInfo> AddEventsInterface(ICreateTypeLib2& library, const wchar_t* name,
                                                 const IID& iid) {
    // IDispatch is described in the system's own library, stdole 2.0, and the new interface must
    // refer to that description as its base.
    InterfacePtr<ITypeLib> stdole;
    REQUIRE(LoadRegTypeLib(IID_StdOle, 2, 0, LOCALE_NEUTRAL, stdole.Receive()) == S_OK);
    InterfacePtr<ITypeInfo> dispatch;
    REQUIRE(stdole->GetTypeInfoOfGuid(IID_IDispatch, dispatch.Receive()) == S_OK);
    InterfacePtr<ICreateTypeInfo> events;
    REQUIRE(library.CreateTypeInfo(const_cast<LPOLESTR>(name), TKIND_INTERFACE, events.Receive()) ==
            S_OK);
    events->SetGuid(iid);
    // The automation flag is what makes the registration of the library name the automation
    // marshaler for this interface.
    events->SetTypeFlags(TYPEFLAG_FDISPATCHABLE | TYPEFLAG_FOLEAUTOMATION);
    // A reference of this kind is a number that has a meaning only within the type it was added
    // to.
    HREFTYPE base = 0;
    REQUIRE(events->AddRefTypeInfo(dispatch.Get(), &base) == S_OK);
    REQUIRE(events->AddImplType(0, base) == S_OK);
    return events;
}

// The same for every version that is saved, so that libraries of different minor numbers count as
// versions of one library.
constexpr GUID VersionedLibraryId = "7A3B0F14-5C1D-4E6F-8A90-B1C2D3E4F506"_guid;

}  // namespace

// Writes the interface, along with types that are awkward to follow, to a library in the file,
// then loads that file and returns the interface from it. The library is not registered.
InterfacePtr<ITypeInfo> SavedEventsInterface(const std::string& file,
                                             const std::vector<DescribedMethod>& methods) {
    // Widens each char by itself, so the path must be ASCII.
    const std::wstring path(file.begin(), file.end());
    InterfacePtr<ICreateTypeLib2> library;
    REQUIRE(CreateTypeLib2(SYS_WIN32, path.c_str(), library.Receive()) == S_OK);
    library->SetGuid("7A3B0F11-5C1D-4E6F-8A90-B1C2D3E4F506"_guid);
    library->SetName(const_cast<LPOLESTR>(L"Described"));

    InterfacePtr<ICreateTypeInfo> events =
        AddEventsInterface(*library, L"IDescribedEvents", DescribedEventsId);

    // An alias that stands for itself.
    InterfacePtr<ICreateTypeInfo> endless;
    REQUIRE(library->CreateTypeInfo(const_cast<LPOLESTR>(L"Endless"), TKIND_ALIAS,
                                    endless.Receive()) == S_OK);
    // The alias needs itself as an ITypeInfo, because only that can be referred to.
    InterfacePtr<ITypeInfo> endlessType;
    REQUIRE(endless->QueryInterface(IID_ITypeInfo, endlessType.ReceiveUntyped()) == S_OK);
    HREFTYPE itself = 0;
    REQUIRE(endless->AddRefTypeInfo(endlessType.Get(), &itself) == S_OK);
    TYPEDESC named{};
    named.vt = VT_USERDEFINED;
    named.hreftype = itself;
    REQUIRE(endless->SetTypeDescAlias(&named) == S_OK);
    // A second reference to the same alias, this time one that holds within the events interface,
    // as the parameters of its methods need.
    HREFTYPE endlessReference = 0;
    REQUIRE(events->AddRefTypeInfo(endlessType.Get(), &endlessReference) == S_OK);

    // An alias that stands for long.
    InterfacePtr<ICreateTypeInfo> count;
    REQUIRE(library->CreateTypeInfo(const_cast<LPOLESTR>(L"DescribedCount"), TKIND_ALIAS,
                                    count.Receive()) == S_OK);
    TYPEDESC longType{};
    longType.vt = VT_I4;
    REQUIRE(count->SetTypeDescAlias(&longType) == S_OK);
    InterfacePtr<ITypeInfo> countType;
    REQUIRE(count->QueryInterface(IID_ITypeInfo, countType.ReceiveUntyped()) == S_OK);
    HREFTYPE countReference = 0;
    REQUIRE(events->AddRefTypeInfo(countType.Get(), &countReference) == S_OK);

    // A record of no fields, which no value of a parameter can be.
    InterfacePtr<ICreateTypeInfo> empty;
    REQUIRE(library->CreateTypeInfo(const_cast<LPOLESTR>(L"Empty"), TKIND_RECORD,
                                    empty.Receive()) == S_OK);
    empty->SetGuid("7A3B0F12-5C1D-4E6F-8A90-B1C2D3E4F506"_guid);
    InterfacePtr<ITypeInfo> emptyType;
    REQUIRE(empty->QueryInterface(IID_ITypeInfo, emptyType.ReceiveUntyped()) == S_OK);
    HREFTYPE emptyReference = 0;
    REQUIRE(events->AddRefTypeInfo(emptyType.Get(), &emptyReference) == S_OK);

    // An enumeration, whose constant a wrapper of any type of the library teaches.
    InterfacePtr<ICreateTypeInfo> shade;
    REQUIRE(library->CreateTypeInfo(const_cast<LPOLESTR>(L"DescribedShade"), TKIND_ENUM,
                                    shade.Receive()) == S_OK);
    VARIANT grey{};
    grey.vt = VT_I4;
    grey.lVal = DescribedGrey;
    VARDESC constant{};
    constant.memid = MEMBERID_NIL;
    constant.varkind = VAR_CONST;
    // Points to the local value above, which therefore has to live until AddVarDesc has returned.
    constant.lpvarValue = &grey;
    constant.elemdescVar.tdesc.vt = VT_I4;
    REQUIRE(shade->AddVarDesc(0, &constant) == S_OK);
    REQUIRE(shade->SetVarName(0, const_cast<LPOLESTR>(L"describedGrey")) == S_OK);

    // The order must be that of the values of DescribedMethod::First, which AddMethods uses as an
    // index into this list.
    AddMethods(*events, methods, {0, endlessReference, emptyReference, countReference});
    REQUIRE(library->SaveAllChanges() == S_OK);
    // All that wrote the library is let go of, the types before the library itself, before the
    // file is loaded.
    shade.Reset();
    countType.Reset();
    count.Reset();
    emptyType.Reset();
    empty.Reset();
    endlessType.Reset();
    endless.Reset();
    events.Reset();
    library.Reset();

    InterfacePtr<ITypeLib> saved;
    // REGKIND_NONE keeps the loading from entering the library in the registry.
    REQUIRE(LoadTypeLibEx(path.c_str(), REGKIND_NONE, saved.Receive()) == S_OK);
    InterfacePtr<ITypeInfo> described;
    REQUIRE(saved->GetTypeInfoOfGuid(DescribedEventsId, described.Receive()) == S_OK);
    return described;
}

// Returns an interface whose methods are at the offsets asked for, even if the system has placed
// them elsewhere. The saved type is returned as it is when all offsets agree; if even one differs,
// it is a wrapper that reports the wanted ones.
InterfacePtr<ITypeInfo> EventsInterface(const std::string& file,
                                        const std::vector<DescribedMethod>& methods) {
    const InterfacePtr<ITypeInfo> saved = SavedEventsInterface(file, methods);
    // The pointer takes over the reference that a new ForwardingType starts with.
    InterfacePtr<ForwardingType> asAsked;
    *asAsked.Receive() = new ForwardingType(saved);
    bool isMoved = false;
    for (UINT index = 0; index < methods.size(); ++index) {
        FUNCDESC* function = nullptr;
        REQUIRE(saved->GetFuncDesc(index, &function) == S_OK);
        isMoved |= static_cast<UINT>(function->oVft) != methods[index].vtableOffset;
        saved->ReleaseFuncDesc(function);
        // Noted for every method, also for those in the right place, so that the wrapper is
        // complete if a later method turns out to have moved.
        asAsked->LieAboutOffset(index, methods[index].vtableOffset);
    }
    // If nothing has moved, the wrapper is destroyed on return and only the system's type is left.
    return isMoved ? InterfacePtr<ITypeInfo>(asAsked.Get()) : saved;
}

namespace {

std::wstring TextOf(const GUID& guid) {
    wchar_t text[39];
    // A GUID in braces has 38 characters. With the terminator, which the function counts too, that
    // fills the 39 exactly.
    REQUIRE(StringFromGUID2(guid, text, std::size(text)) == std::size(text));
    return text;
}

constexpr const wchar_t* VersionedProgId = L"Versioned.Library";

std::wstring InterfaceKey() {
    return L"Interface\\" + TextOf(VersionedEvents::InterfaceId);
}

}  // namespace

// Takes back what the tests may have entered. The two keys are deleted whole, with values that
// were set by hand, and the results are ignored because a test need not have made either key.
VersionedEvents::~VersionedEvents() {
    for (const WORD minor : registered)
        UnRegisterTypeLib(VersionedLibraryId, 1, minor, LOCALE_NEUTRAL, SYS_WIN32);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, InterfaceKey().c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, VersionedProgId);
}

std::wstring VersionedEvents::LibraryText() {
    return TextOf(VersionedLibraryId);
}

// Sets a value under the interface's TypeLib key; a null name stands for the default value. The
// type is the caller's choice, so text can also be stored as a type that a reader does not expect.
// The size is in bytes and includes the terminator: 8 for three characters.
void VersionedEvents::SetRegistration(const wchar_t* name, DWORD type, const std::wstring& text) {
    const std::wstring key = InterfaceKey() + L"\\TypeLib";
    REQUIRE(RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), name, type, text.c_str(),
                            (text.size() + 1) * sizeof(wchar_t)) == ERROR_SUCCESS);
}

// Makes the interface name its library in two steps: its TypeLib key holds a ProgID, and the CLSID
// key of that ProgID holds the library's GUID.
void VersionedEvents::NameByProgId() {
    const std::wstring key = std::wstring(VersionedProgId) + L"\\CLSID";
    const std::wstring library = LibraryText();
    REQUIRE(RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, library.c_str(),
                            (library.size() + 1) * sizeof(wchar_t)) == ERROR_SUCCESS);
    SetRegistration(nullptr, REG_SZ, VersionedProgId);
}

void VersionedEvents::SetFile(WORD minor, const std::wstring& path) {
    wchar_t version[8];
    // Versions are written in hexadecimal in the registry, so minor 10 is "1.a". The longest,
    // "1.ffff", takes 7 of the 8 characters with its terminator.
    std::swprintf(version, std::size(version), L"1.%x", minor);
    // The 0 in the path is the neutral locale, which Save also gives to the library.
    const std::wstring key = L"TypeLib\\" + LibraryText() + L"\\" + version + L"\\0\\win32";
    REQUIRE(RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, path.c_str(),
                            (path.size() + 1) * sizeof(wchar_t)) == ERROR_SUCCESS);
}

// The version stays registered, but the file that it names does not exist.
void VersionedEvents::LoseFile(WORD minor) {
    SetFile(minor, L"C:\\no such folder\\versioned.tlb");
}

void VersionedEvents::Save(const std::wstring& path, WORD major, WORD minor,
                           const std::vector<DescribedMethod>& methods) {
    InterfacePtr<ICreateTypeLib2> library;
    REQUIRE(CreateTypeLib2(SYS_WIN32, path.c_str(), library.Receive()) == S_OK);
    library->SetGuid(VersionedLibraryId);
    library->SetName(const_cast<LPOLESTR>(L"Versioned"));
    library->SetVersion(major, minor);
    library->SetLcid(LOCALE_NEUTRAL);

    const InterfacePtr<ICreateTypeInfo> events =
        AddEventsInterface(*library, L"IVersionedEvents", InterfaceId);
    // Only the entry for Long is given, so a method with another kind of first parameter makes
    // AddMethods throw.
    AddMethods(*events, methods, {0});
    REQUIRE(library->SaveAllChanges() == S_OK);
}

// Saves version 1.minor to the file and registers it from there. The file has to stay in place for
// as long as others are to load the library by its registration.
InterfacePtr<ITypeInfo> VersionedEvents::Register(const std::string& file, WORD minor,
                                                  const std::vector<DescribedMethod>& methods) {
    const std::wstring path(file.begin(), file.end());
    Save(path, 1, minor, methods);
    InterfacePtr<ITypeLib> saved;
    REQUIRE(LoadTypeLibEx(path.c_str(), REGKIND_NONE, saved.Receive()) == S_OK);
    REQUIRE(RegisterTypeLib(saved.Get(), const_cast<OLECHAR*>(path.c_str()), nullptr) == S_OK);
    // Noted only after the registration has succeeded, so that the destructor unregisters nothing
    // that was never entered.
    registered.push_back(minor);
    InterfacePtr<ITypeInfo> described;
    REQUIRE(saved->GetTypeInfoOfGuid(InterfaceId, described.Receive()) == S_OK);
    return described;
}

// Says what the real library says, but gives the forwarding type for its GUID and its name.
class ForwardingType::Library final : public ITypeLib {
public:
    // Asks the real type for its attributes, not the forwarding one, so that this read is not
    // counted and meets none of the lies. They stay null if the read fails, which later uses check
    // for.
    Library(ForwardingType& type, InterfacePtr<ITypeLib> real)
        : type(&type), real(std::move(real)) {
        type.real->GetTypeAttr(&attributes);
    }

    HRESULT __stdcall QueryInterface(REFIID interfaceId, void** object) override {
        const bool isOwn = interfaceId == IID_IUnknown || interfaceId == IID_ITypeLib;
        return GiveTo(isOwn ? this : nullptr, reinterpret_cast<Library**>(object));
    }
    ULONG __stdcall AddRef() override { return InterlockedIncrement(&references); }
    ULONG __stdcall Release() override {
        const LONG remaining = InterlockedDecrement(&references);
        if (remaining == 0)
            delete this;
        return remaining;
    }

    UINT __stdcall GetTypeInfoCount() override {
        type->Read();
        return real->GetTypeInfoCount();
    }
    HRESULT __stdcall GetTypeInfo(UINT index, ITypeInfo** out) override {
        type->Read();
        return real->GetTypeInfo(index, out);
    }
    HRESULT __stdcall GetTypeInfoType(UINT index, TYPEKIND* kind) override {
        type->Read();
        return real->GetTypeInfoType(index, kind);
    }
    HRESULT __stdcall GetTypeInfoOfGuid(REFGUID id, ITypeInfo** out) override {
        type->Read();
        // Compared with the real GUID, even while the forwarding type tells another.
        if (attributes && id == attributes->guid)
            return GiveTo(type.Get(), out);
        return real->GetTypeInfoOfGuid(id, out);
    }
    HRESULT __stdcall GetLibAttr(TLIBATTR** out) override {
        // The count is kept in the type because each GetContainingTypeLib makes a new Library, so
        // the reads are counted across all of them.
        if (++type->libraryAttributeReads == type->failingLibraryAttributesRead)
            return E_UNEXPECTED;
        if (!type->LiesAboutLibrary())
            return real->GetLibAttr(out);
        // The real attributes can be given back at once, since the structure holds no pointers and
        // the copy is complete in itself.
        TLIBATTR* told = nullptr;
        if (const HRESULT result = real->GetLibAttr(&told); FAILED(result))
            return result;
        *out = new TLIBATTR(*told);
        real->ReleaseTLibAttr(told);
        if (type->libraryMinor)
            (*out)->wMinorVerNum = *type->libraryMinor;
        if (type->libraryGuid)
            (*out)->guid = *type->libraryGuid;
        return S_OK;
    }
    HRESULT __stdcall GetTypeComp(ITypeComp** out) override { return real->GetTypeComp(out); }
    HRESULT __stdcall GetDocumentation(INT index, BSTR* name, BSTR* text, DWORD* context,
                                       BSTR* file) override {
        type->Read();
        return real->GetDocumentation(index, name, text, context, file);
    }
    HRESULT __stdcall IsName(LPOLESTR name, ULONG hash, BOOL* found) override {
        return real->IsName(name, hash, found);
    }
    HRESULT __stdcall FindName(LPOLESTR name, ULONG hash, ITypeInfo** types, MEMBERID* members,
                               USHORT* found) override {
        type->Read();
        const HRESULT result = real->FindName(name, hash, types, members, found);
        // The number found is read only after success. Each real type is replaced by the
        // forwarding one: the reference that came with it is released and a new one is taken for
        // the caller.
        for (USHORT i = 0; SUCCEEDED(result) && i < *found; ++i) {
            if (types[i] == type->real.Get()) {
                types[i]->Release();
                GiveTo(type.Get(), &types[i]);
            }
        }
        return result;
    }
    void __stdcall ReleaseTLibAttr(TLIBATTR* out) override {
        // Goes by whether there is a lie now, not by which structure this is. A lie must therefore
        // not begin between a GetLibAttr and its release, or memory of the real library would be
        // deleted here.
        if (type->LiesAboutLibrary())
            delete out;
        else
            real->ReleaseTLibAttr(out);
    }

private:
    ~Library() {
        if (attributes)
            type->real->ReleaseTypeAttr(attributes);
    }

    LONG references = 1;
    // Keeps the type alive while its library is in use. The type holds no pointer back, so the two
    // do not keep each other alive.
    const InterfacePtr<ForwardingType> type;
    const InterfacePtr<ITypeLib> real;
    TYPEATTR* attributes = nullptr;
};

ForwardingType::ForwardingType(InterfacePtr<ITypeInfo> real) : real(std::move(real)) {}

ForwardingType::~ForwardingType() = default;

// The first entry for an index is the one that is found, so a second lie about the same method has
// no effect. The same holds for parameters and functions.
void ForwardingType::LieAboutOffset(UINT index, UINT vtableOffset) {
    offsets.emplace_back(index, vtableOffset);
}

// Changes the type of the method's first parameter, so the method must have one; otherwise
// GetFuncDesc throws.
void ForwardingType::LieAboutParameter(UINT index, VARTYPE type) {
    firsts.emplace_back(index, type);
}

// Takes no reference, so the other type must live for as long as this one is asked for its base. A
// type that is its own base therefore does not keep itself alive.
void ForwardingType::LieAboutBase(ITypeInfo& lie) {
    base = &lie;
}

void ForwardingType::LieAboutLibraryVersion(WORD minor) {
    libraryMinor = minor;
}

void ForwardingType::LieAboutLibrary(const GUID& library) {
    libraryGuid = library;
}

void ForwardingType::LieAboutSize(UINT bytes) {
    size = bytes;
}

void ForwardingType::LieAboutMethodCount(WORD count) {
    methodCount = count;
}

// Concerns every reference but the one to the base. Here too no reference is taken, and the other
// type must live long enough.
void ForwardingType::LieAboutReferences(ITypeInfo& lie) {
    referred = &lie;
}

void ForwardingType::LieAboutFunction(UINT index, std::function<void(FUNCDESC&)> lie) {
    functionLies.emplace_back(index, std::move(lie));
}

// The truthful reads are counted from the creation of the type, not from this call. With 2, the
// first and second GetTypeAttr tell the truth and the third is the first to lie.
void ForwardingType::LieAboutKind(TYPEKIND lie, WORD typeFlags, int truthfulReads) {
    kind = Kind{lie, typeFlags, truthfulReads};
}

// Copies that were already given out stay listed, so they are still released as copies.
void ForwardingType::StopLyingAboutKind() {
    kind.reset();
}

// Counts from 1 and from the creation of the type. Only that one read fails; the ones after it
// succeed again.
void ForwardingType::FailTypeAttrRead(int read) {
    failingRead = read;
}

void ForwardingType::LieAboutGuid(const GUID& lie) {
    guid = lie;
}

// Either an error is returned, or success with a null description, which a caller that looks only
// at the result would use.
void ForwardingType::FailFuncDescRead(int read, Failing how) {
    failingFuncDescRead = read;
    funcDescFailing = how;
}

void ForwardingType::FailLibraryRead(int read) {
    failingLibraryRead = read;
}

void ForwardingType::FailLibraryAttributesRead(int read) {
    failingLibraryAttributesRead = read;
}

void ForwardingType::MarshalFreeThreaded() {
    // The marshaler is aggregated, with this object as its outer one. Within the process, other
    // apartments then receive the pointer itself and no proxy.
    REQUIRE(CoCreateFreeThreadedMarshaler(static_cast<ITypeInfo*>(this), freeThreaded.Receive()) ==
            S_OK);
}

// Unlike the failing reads, this counts from the call: with 3, two more reads pass and the third
// crashes.
void ForwardingType::CrashAtRead(int read) {
    readsBeforeCrash = read;
}

// Called first by those methods of the type and of its library that count as reads, so one
// countdown covers both. It stays at 0 after the crash, and later reads go through.
void ForwardingType::Read() {
    ++reads;
    if (readsBeforeCrash > 0 && --readsBeforeCrash == 0)
        RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
}

HRESULT ForwardingType::QueryInterface(REFIID interfaceId, void** object) {
    // The marshaler of another apartment asks with an IID that it keeps at an address that is not
    // aligned, so it is copied before it is compared.
    IID asked;
    std::memcpy(&asked, &interfaceId, sizeof asked);
    // Only IMarshal is left to the marshaler; all other interfaces are answered here, so the
    // identity of the object stays its own.
    if (freeThreaded && asked == IID_IMarshal)
        return freeThreaded->QueryInterface(asked, object);
    const bool isOwn = asked == IID_IUnknown || asked == IID_ITypeInfo;
    return GiveTo(isOwn ? this : nullptr, reinterpret_cast<ForwardingType**>(object));
}
ULONG ForwardingType::AddRef() {
    return InterlockedIncrement(&references);
}
ULONG ForwardingType::Release() {
    const LONG remaining = InterlockedDecrement(&references);
    if (remaining == 0)
        delete this;
    return remaining;
}

// A TYPEATTR of ours, which remembers the real one that it copies.
struct LyingAttributes {
    // Must stay the first member: callers receive its address, and ReleaseTypeAttr turns that back
    // into the address of the whole structure.
    TYPEATTR attributes;
    TYPEATTR* real;
};

HRESULT ForwardingType::GetTypeAttr(TYPEATTR** attributes) {
    *attributes = nullptr;
    Read();
    if (++typeAttrReads == failingRead)
        return E_UNEXPECTED;
    TYPEATTR* told = nullptr;
    // The read has already been counted, so this one is included in the comparison.
    const bool liesAboutKind = kind && typeAttrReads > kind->truthfulReads;
    // Without a lie the real structure itself is handed out. It is not listed, and that is how
    // ReleaseTypeAttr knows it as real.
    if (const HRESULT result = real->GetTypeAttr(&told);
        FAILED(result) || (!size && !liesAboutKind && !guid && !methodCount)) {
        *attributes = told;
        return result;
    }
    // A flat copy, whose pointers still lead into the real structure. That one is therefore kept
    // until the copy is released.
    auto* copy = new LyingAttributes{*told, told};
    if (size)
        copy->attributes.cbSizeInstance = *size;
    if (guid)
        copy->attributes.guid = *guid;
    if (methodCount)
        copy->attributes.cFuncs = *methodCount;
    if (liesAboutKind) {
        copy->attributes.typekind = kind->kind;
        copy->attributes.wTypeFlags = kind->typeFlags;
    }
    *attributes = &copy->attributes;
    attributeLies.push_back(*attributes);
    return S_OK;
}
HRESULT ForwardingType::GetTypeComp(ITypeComp** binder) {
    return real->GetTypeComp(binder);
}

// A FUNCDESC of ours, which remembers the real one that it copies.
struct LyingFunction {
    // First for the same reason as the attributes above: ReleaseFuncDesc finds the whole structure
    // by its address.
    FUNCDESC function;
    FUNCDESC* real;
    // Parameters of its own, so that changing them leaves the real description untouched.
    std::vector<ELEMDESC> parameters;
};

HRESULT ForwardingType::GetFuncDesc(UINT index, FUNCDESC** function) {
    *function = nullptr;
    Read();
    if (++funcDescReads == failingFuncDescRead)
        return funcDescFailing == Failing::WithError ? E_UNEXPECTED : S_OK;
    FUNCDESC* told = nullptr;
    if (const HRESULT result = real->GetFuncDesc(index, &told); FAILED(result))
        return result;
    const auto offset = std::ranges::find(offsets, index, &std::pair<UINT, UINT>::first);
    const auto first = std::ranges::find(firsts, index, &std::pair<UINT, VARTYPE>::first);
    const auto lie =
        std::ranges::find(functionLies, index, &decltype(functionLies)::value_type::first);
    if (offset == offsets.end() && first == firsts.end() && lie == functionLies.end()) {
        *function = told;
        return S_OK;
    }
    auto* copy = new LyingFunction{*told, told, {}};
    copy->parameters.assign(told->lprgelemdescParam, told->lprgelemdescParam + told->cParams);
    // The copied pointer still leads to the real array and is turned to the copy. The vector does
    // not grow afterwards, so the address stays valid.
    copy->function.lprgelemdescParam = copy->parameters.data();
    if (offset != offsets.end())
        copy->function.oVft = static_cast<SHORT>(offset->second);
    if (first != firsts.end())
        copy->parameters.at(0).tdesc.vt = first->second;
    // Comes last, so the function sees the other lies and can overrule them. It may even clear the
    // pointer to the parameters, as the vector still owns them.
    if (lie != functionLies.end())
        lie->second(copy->function);
    *function = &copy->function;
    lies.push_back(*function);
    return S_OK;
}
void ForwardingType::ReleaseFuncDesc(FUNCDESC* function) {
    // A description that is not in the list came from the real type and goes back to it unchanged.
    const auto lie = std::ranges::find(lies, function);
    if (lie == lies.end())
        return real->ReleaseFuncDesc(function);
    lies.erase(lie);
    const auto* copy = reinterpret_cast<LyingFunction*>(function);
    real->ReleaseFuncDesc(copy->real);
    delete copy;
}

HRESULT ForwardingType::GetVarDesc(UINT index, VARDESC** variable) {
    Read();
    return real->GetVarDesc(index, variable);
}
HRESULT ForwardingType::GetNames(MEMBERID member, BSTR* names, UINT most, UINT* count) {
    Read();
    return real->GetNames(member, names, most, count);
}
HRESULT ForwardingType::GetRefTypeOfImplType(UINT index, HREFTYPE* reference) {
    Read();
    return real->GetRefTypeOfImplType(index, reference);
}
HRESULT ForwardingType::GetImplTypeFlags(UINT index, INT* flags) {
    Read();
    return real->GetImplTypeFlags(index, flags);
}
HRESULT ForwardingType::GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* members) {
    return real->GetIDsOfNames(names, count, members);
}
HRESULT ForwardingType::Invoke(void* instance, MEMBERID member, WORD flags, DISPPARAMS* parameters,
                               VARIANT* result, EXCEPINFO* exception, UINT* badArgument) {
    return real->Invoke(instance, member, flags, parameters, result, exception, badArgument);
}
HRESULT ForwardingType::GetDocumentation(MEMBERID member, BSTR* name, BSTR* text, DWORD* context,
                                         BSTR* helpFile) {
    Read();
    return real->GetDocumentation(member, name, text, context, helpFile);
}
HRESULT ForwardingType::GetDllEntry(MEMBERID member, INVOKEKIND kind, BSTR* dll, BSTR* name,
                                    WORD* ordinal) {
    return real->GetDllEntry(member, kind, dll, name, ordinal);
}
HRESULT ForwardingType::GetRefTypeInfo(HREFTYPE reference, ITypeInfo** type) {
    Read();
    HREFTYPE baseReference = 0;
    // The base is recognised by comparing with the reference that the real type gives for its
    // first implemented type. If it has none, the reference asked for is not the base.
    const bool isBase =
        SUCCEEDED(real->GetRefTypeOfImplType(0, &baseReference)) && reference == baseReference;
    if (base && isBase) {
        // So that a walk that does not end is seen as this many lookups, and not as a hang.
        constexpr int MostLookups = 100'000;
        // The count runs over the whole life of the type and is not reset between walks.
        if (++baseLookups > MostLookups)
            return TYPE_E_ELEMENTNOTFOUND;
        return GiveTo(base, type);
    }
    if (referred && !isBase)
        return GiveTo(referred, type);
    return real->GetRefTypeInfo(reference, type);
}
HRESULT ForwardingType::AddressOfMember(MEMBERID member, INVOKEKIND kind, void** address) {
    return real->AddressOfMember(member, kind, address);
}
HRESULT ForwardingType::CreateInstance(IUnknown* outer, REFIID interfaceId, void** object) {
    return real->CreateInstance(outer, interfaceId, object);
}
HRESULT ForwardingType::GetMops(MEMBERID member, BSTR* marshaling) {
    return real->GetMops(member, marshaling);
}
HRESULT ForwardingType::GetContainingTypeLib(ITypeLib** library, UINT* index) {
    *library = nullptr;
    Read();
    if (++libraryReads == failingLibraryRead)
        return E_UNEXPECTED;
    InterfacePtr<ITypeLib> realLibrary;
    UINT realIndex = 0;
    if (const HRESULT result = real->GetContainingTypeLib(realLibrary.Receive(), &realIndex);
        FAILED(result))
        return result;
    // The caller may pass null if the index is of no interest.
    if (index)
        *index = realIndex;
    *library = new Library(*this, std::move(realLibrary));
    return S_OK;
}
void ForwardingType::ReleaseTypeAttr(TYPEATTR* attributes) {
    const auto lie = std::ranges::find(attributeLies, attributes);
    if (lie == attributeLies.end())
        return real->ReleaseTypeAttr(attributes);
    attributeLies.erase(lie);
    const auto* copy = reinterpret_cast<LyingAttributes*>(attributes);
    real->ReleaseTypeAttr(copy->real);
    delete copy;
}
void ForwardingType::ReleaseVarDesc(VARDESC* variable) {
    real->ReleaseVarDesc(variable);
}

namespace {

// What the other apartment's thread is given.
struct Start {
    // This structure lies on the stack of the function that starts the thread. The thread may use
    // it only until it has set the marshaled event, since that function may return afterwards.
    const IID& interfaceId;
    IUnknown& object;
    HANDLE done;
    HANDLE marshaled;
    // Written by the thread before the event and read by the starter after it. It is still null if
    // marshaling has failed.
    IStream* stream = nullptr;
};

DWORD __stdcall RunApartment(void* parameter) {
    Start& start = *static_cast<Start*>(parameter);
    // Copied out, because the structure may be gone by the time of the wait below.
    const HANDLE done = start.done;
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CoMarshalInterThreadInterfaceInStream(start.interfaceId, &start.object, &start.stream);
    SetEvent(start.marshaled);
    // The stubs of the apartment serve calls until it ends.
    WaitForSingleObject(done, INFINITE);
    CoUninitialize();
    return 0;
}

// The function is used in place and not copied, so it has to exist until this thread has called it
// to the end.
DWORD __stdcall RunStatement(void* statement) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    (*static_cast<const std::function<void()>*>(statement))();
    CoUninitialize();
    return 0;
}

}  // namespace

// A manual-reset event, not set at first, which tells the apartment's thread to end.
OtherApartment::OtherApartment() : done(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    REQUIRE(done);
}

// The thread is told to end and waited for before the event is closed, as it is waiting on that
// event. If nothing was marshaled there is no thread.
OtherApartment::~OtherApartment() {
    if (thread) {
        SetEvent(done);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    CloseHandle(done);
}

InterfacePtr<ITypeInfo> OtherApartment::proxyTo(ITypeInfo& type) {
    InterfacePtr<ITypeInfo> proxy;
    marshal(IID_ITypeInfo, type, proxy.ReceiveUntyped());
    // Only a proxy answers for IClientSecurity, so this makes sure that the type has not come
    // across as a plain pointer, which a free-threaded marshaler would bring about.
    InterfacePtr<IClientSecurity> security;
    REQUIRE(proxy->QueryInterface(IID_IClientSecurity, security.ReceiveUntyped()) == S_OK);
    return proxy;
}

InterfacePtr<IDispatch> OtherApartment::proxyTo(IDispatch& object) {
    InterfacePtr<IDispatch> proxy;
    marshal(IID_IDispatch, object, proxy.ReceiveUntyped());
    return proxy;
}

void OtherApartment::marshal(const IID& interfaceId, IUnknown& object, void** proxy) {
    // Each OtherApartment serves one object; a second needs another instance.
    REQUIRE(!thread);
    Start start{interfaceId, object, done, CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    thread = CreateThread(nullptr, 0, RunApartment, &start, 0, nullptr);
    REQUIRE(thread);
    WaitForSingleObject(start.marshaled, INFINITE);
    CloseHandle(start.marshaled);
    REQUIRE(start.stream);
    // The function releases the stream whether or not it succeeds, so nothing is left to let go of
    // here.
    REQUIRE(CoGetInterfaceAndReleaseStream(start.stream, interfaceId, proxy) == S_OK);
}

// Runs the statement on a thread of the multithreaded apartment and returns when it has ended. The
// test fails if that takes more than ten seconds.
void OtherApartment::run(const std::function<void()>& statement) {
    constexpr DWORD Patience = 10'000;  // ms
    HANDLE worker = CreateThread(nullptr, 0, RunStatement,
                                 const_cast<std::function<void()>*>(&statement), 0, nullptr);
    REQUIRE(worker);
    DWORD signalled = 0;
    // This kind of wait lets a single-threaded apartment go on serving COM calls. With a plain
    // wait, a statement that calls an object of this thread would never end, as both would wait
    // for each other.
    const HRESULT waited = CoWaitForMultipleHandles(0, Patience, 1, &worker, &signalled);
    // Closed before the result is checked, so that a failure does not keep the handle.
    CloseHandle(worker);
    REQUIRE(waited == S_OK);
}

// The interface for listeners is whatever GUID the type tells. With a ForwardingType, a lie about
// the GUID therefore applies here too, and this read is included in its count.
DescribedSource::DescribedSource(InterfacePtr<ITypeInfo> described) : type(std::move(described)) {
    TYPEATTR* attributes = nullptr;
    REQUIRE(type->GetTypeAttr(&attributes) == S_OK);
    interfaceId = attributes->guid;
    type->ReleaseTypeAttr(attributes);
}

// One object is source, container and connection point at once. Each interface has its own address
// within it, hence the separate casts, and IUnknown is always given by way of IDispatch so that
// the identity stays the same.
HRESULT DescribedSource::QueryInterface(REFIID interfaceId, void** object) {
    // As a type's, the marshaler of another apartment may ask with an IID that is not aligned.
    IID id;
    std::memcpy(&id, &interfaceId, sizeof id);
    *object = nullptr;
    if (id == IID_IUnknown || id == IID_IDispatch)
        *object = static_cast<IDispatch*>(this);
    else if (id == IID_IConnectionPointContainer)
        *object = static_cast<IConnectionPointContainer*>(this);
    else if (id == IID_IConnectionPoint)
        *object = static_cast<IConnectionPoint*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}
ULONG DescribedSource::AddRef() {
    return InterlockedIncrement(&references);
}
ULONG DescribedSource::Release() {
    const LONG remaining = InterlockedDecrement(&references);
    if (remaining == 0)
        delete this;
    return remaining;
}

HRESULT DescribedSource::GetTypeInfoCount(UINT* count) {
    *count = 1;
    return S_OK;
}
HRESULT DescribedSource::GetTypeInfo(UINT index, LCID, ITypeInfo** out) {
    *out = nullptr;
    return index == 0 ? GiveTo(type.Get(), out) : DISP_E_BADINDEX;
}
HRESULT DescribedSource::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return DISP_E_UNKNOWNNAME;
}
// Accepts any call and does nothing, leaving the result as the caller passed it.
HRESULT DescribedSource::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                UINT*) {
    return S_OK;
}

// The caller receives the reference that the new enumerator starts with.
HRESULT DescribedSource::EnumConnectionPoints(IEnumConnectionPoints** points) {
    *points = new OnePoint(*this);
    return S_OK;
}
HRESULT DescribedSource::FindConnectionPoint(REFIID id, IConnectionPoint** point) {
    *point = nullptr;
    return id == interfaceId ? GiveTo(static_cast<IConnectionPoint*>(this), point) : NoConnection;
}

HRESULT DescribedSource::GetConnectionInterface(IID* id) {
    *id = interfaceId;
    return S_OK;
}
HRESULT DescribedSource::GetConnectionPointContainer(IConnectionPointContainer** container) {
    return GiveTo(static_cast<IConnectionPointContainer*>(this), container);
}
// From here on Advise and Unadvise go to the other point, and the cookies are that point's. It has
// to be set before a listener is connected, because a cookie given out here would mean nothing
// there.
void DescribedSource::HandOn(InterfacePtr<IConnectionPoint> point) {
    handedTo = std::move(point);
}

HRESULT DescribedSource::Advise(IUnknown* listener, DWORD* cookie) {
    if (handedTo)
        return handedTo->Advise(listener, cookie);
    *cookie = 0;
    // Asks for the described interface itself and does not fall back on IDispatch. The answer is
    // kept, whatever it is, and any but S_OK refuses the connection.
    answered = listener->QueryInterface(interfaceId, events.ReceiveUntyped());
    if (answered != S_OK)
        return CannotConnect;
    *cookie = 1;
    return S_OK;
}
HRESULT DescribedSource::Unadvise(DWORD cookie) {
    if (handedTo)
        return handedTo->Unadvise(cookie);
    // The only cookie ever given here is 1, and it is good only while a listener is held, so a
    // second Unadvise reports that there is no connection.
    if (cookie != 1 || !events)
        return NoConnection;
    events.Reset();
    return S_OK;
}
HRESULT DescribedSource::EnumConnections(IEnumConnections** connections) {
    *connections = nullptr;
    return E_NOTIMPL;
}
