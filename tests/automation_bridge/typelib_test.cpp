// The TypeLib wrapper, and the typed objects that its types become.

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/automation_bridge/helper_movie.h"

namespace {

const Failure NoSuchType{-1, "Failed to find the specified name in the type library"};

struct TypesMovie : HelperMovie {
    Value load(const std::string& file) const {
        const Value loaded = wrapper("TypeLib");
        loaded.call("Load", file);
        // Load reports trouble by recording it, not by its result. Stopping here keeps a test from
        // running on with an empty wrapper.
        REQUIRE(FailureOf(loaded) == NoFailure);
        return loaded;
    }

    const Value types = load(serverFile());
};

struct CounterMovie : TypesMovie {
    // Members are initialized after the base class, so the library is already loaded here. New
    // returns the wrapper itself, which from then on holds an instance.
    const Value counter = types.get("Counter").call("New");
};

InterfacePtr<ICreateTypeLib2> NewLibrary(const std::string& file, const GUID& id,
                                         const wchar_t* name) {
    // Each byte becomes one wide character, which is right for paths in ASCII.
    const std::wstring path(file.begin(), file.end());
    InterfacePtr<ICreateTypeLib2> library;
    REQUIRE(CreateTypeLib2(SYS_WIN32, path.c_str(), library.Receive()) == S_OK);
    library->SetGuid(id);
    // The interface takes its strings as non-const pointers, hence this cast and the others like
    // it.
    library->SetName(const_cast<LPOLESTR>(name));
    return library;
}

// A type that comes from `base`, or that implements it.
InterfacePtr<ICreateTypeInfo> NewType(ICreateTypeLib2& library, const wchar_t* name, TYPEKIND kind,
                                      const GUID& id, ITypeInfo& base) {
    InterfacePtr<ICreateTypeInfo> type;
    REQUIRE(library.CreateTypeInfo(const_cast<LPOLESTR>(name), kind, type.Receive()) == S_OK);
    type->SetGuid(id);
    HREFTYPE reference = 0;
    // A library refers to a type, even one from another library, by a handle of its own. This call
    // makes the handle, and the next puts it in the first place among the inherited or implemented
    // types.
    type->AddRefTypeInfo(&base, &reference);
    type->AddImplType(0, reference);
    return type;
}

// A class whose default interface is `implemented`.
void AddClass(ICreateTypeLib2& library, const wchar_t* name, const CLSID& id,
              ITypeInfo& implemented) {
    const InterfacePtr coclass = NewType(library, name, TKIND_COCLASS, id, implemented);
    // Marks the class as one that can be created; the next line marks the interface at index 0 as
    // its default.
    coclass->SetTypeFlags(TYPEFLAG_FCANCREATE);
    coclass->SetImplTypeFlags(0, IMPLTYPEFLAG_FDEFAULT);
}

// A library whose class Thing is the fixture's Probe, described by a pure dispinterface that has
// only the property Number. The Probe answers IDispatch, but not the dispinterface's own IID.
void WriteDispatchOnlyLibrary(const std::string& file) {
    constexpr GUID LibraryId = "7A3B0F00-5C1D-4E6F-8A90-B1C2D3E4F506"_guid;
    constexpr GUID ThingId = "7A3B0F01-5C1D-4E6F-8A90-B1C2D3E4F506"_guid;
    constexpr DISPID NumberId = 20;  // as in IProbe

    const InterfacePtr library = NewLibrary(file, LibraryId, L"DispatchOnly");
    InterfacePtr<ITypeLib> stdole;
    REQUIRE(LoadRegTypeLib(IID_StdOle, 2, 0, LOCALE_NEUTRAL, stdole.Receive()) == S_OK);
    InterfacePtr<ITypeInfo> dispatch;
    REQUIRE(stdole->GetTypeInfoOfGuid(IID_IDispatch, dispatch.Receive()) == S_OK);

    const InterfacePtr thing = NewType(*library, L"DThing", TKIND_DISPATCH, ThingId, *dispatch);
    // Serves twice: as the result type of the getter and, by its address, as the type of the
    // setter's parameter. It must therefore live until both functions have been added.
    ELEMDESC number{};
    number.tdesc.vt = VT_I4;
    FUNCDESC get{};
    get.memid = NumberId;
    get.funckind = FUNC_DISPATCH;
    get.invkind = INVOKE_PROPERTYGET;
    get.callconv = CC_STDCALL;
    get.elemdescFunc = number;
    // The setter takes over the getter's member ID, kind and calling convention. What differs is
    // set below: the invocation kind, the one parameter and the empty result.
    FUNCDESC put = get;
    put.invkind = INVOKE_PROPERTYPUT;
    put.cParams = 1;
    put.lprgelemdescParam = &number;
    put.elemdescFunc.tdesc.vt = VT_VOID;
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Number")};
    // Getter and setter are two functions with one member ID and one name, which together make up
    // a property that can be read and written.
    for (const UINT position : {0U, 1U}) {
        REQUIRE(thing->AddFuncDesc(position, position == 0 ? &get : &put) == S_OK);
        thing->SetFuncAndParamNames(position, names, 1);
    }
    InterfacePtr<ITypeInfo> described;
    // The type under construction is also readable as an ITypeInfo, the form in which the class
    // has to refer to it.
    REQUIRE(thing->QueryInterface(IID_ITypeInfo, described.ReceiveUntyped()) == S_OK);
    // Under the Probe's own class ID, creating a Thing makes a real Probe, which then has to be
    // used by means of this poorer description.
    AddClass(*library, L"Thing", CLSID_Probe, *described);
    // Up to here the library exists in memory. This writes the file that the test goes on to load.
    REQUIRE(library->SaveAllChanges() == S_OK);
}

// The class of an object that is not in the fixture server, and whose default interface is the
// fixture's dual IProbe.
constexpr CLSID ImpostorId = "7A3B0F03-5C1D-4E6F-8A90-B1C2D3E4F506"_guid;

void WriteImpostorLibrary(const std::string& file, ITypeInfo& probe) {
    const InterfacePtr library =
        NewLibrary(file, "7A3B0F02-5C1D-4E6F-8A90-B1C2D3E4F506"_guid, L"Impostors");
    // The interface is not described again but referred to in the fixture's library, so that the
    // class gets the genuine dual IProbe with all its table slots.
    AddClass(*library, L"Impostor", ImpostorId, probe);
    REQUIRE(library->SaveAllChanges() == S_OK);
}

// A pure dispinterface whose one member, the property Number, its library describes as a function
// of the table, and its class.
constexpr GUID TrappedId = "7A3B0F05-5C1D-4E6F-8A90-B1C2D3E4F506"_guid;
constexpr CLSID TrapperId = "7A3B0F06-5C1D-4E6F-8A90-B1C2D3E4F506"_guid;

// A library whose class Trapper has the pure dispinterface DTrapped, whose Number is a function of
// kind `kind` at the first slot after IDispatch's. A library that is being made takes only
// dispatched members for a dispinterface, so the saved record of Number is changed.
void WriteTrappedLibrary(const std::string& file, FUNCKIND kind) {
    constexpr DISPID NumberId = 20;
    {
        // The block releases the library and its types before the file is read and rewritten
        // below.
        const InterfacePtr library =
            NewLibrary(file, "7A3B0F04-5C1D-4E6F-8A90-B1C2D3E4F506"_guid, L"Trapped");
        InterfacePtr<ITypeLib> stdole;
        REQUIRE(LoadRegTypeLib(IID_StdOle, 2, 0, LOCALE_NEUTRAL, stdole.Receive()) == S_OK);
        InterfacePtr<ITypeInfo> dispatch;
        REQUIRE(stdole->GetTypeInfoOfGuid(IID_IDispatch, dispatch.Receive()) == S_OK);
        const InterfacePtr trapped =
            NewType(*library, L"DTrapped", TKIND_DISPATCH, TrappedId, *dispatch);
        FUNCDESC get{};
        get.memid = NumberId;
        get.funckind = FUNC_DISPATCH;
        get.invkind = INVOKE_PROPERTYGET;
        get.callconv = CC_STDCALL;
        get.elemdescFunc.tdesc.vt = VT_I4;
        REQUIRE(trapped->AddFuncDesc(0, &get) == S_OK);
        LPOLESTR names[] = {const_cast<LPOLESTR>(L"Number")};
        trapped->SetFuncAndParamNames(0, names, 1);
        InterfacePtr<ITypeInfo> described;
        REQUIRE(trapped->QueryInterface(IID_ITypeInfo, described.ReceiveUntyped()) == S_OK);
        AddClass(*library, L"Trapper", TrapperId, *described);
        REQUIRE(library->SaveAllChanges() == S_OK);
    }
    // A function's record in the file, from its result's type on:
    //
    //   result type (4) | flags (4) | table offset (2) | size (2) | kinds (4) | ...
    //
    // The kinds hold the FUNCKIND in bits 0-2, the INVOKEKIND in bits 3-6 and the CALLCONV in bits
    // 8-11; a dispatched function's table offset says nothing.
    constexpr auto KindsOf = [](FUNCKIND function) {
        // FUNC_DISPATCH and CC_STDCALL are 4 and INVOKE_PROPERTYGET is 2, so a dispatched getter
        // gives 4 + 0x10 + 0x400 = 0x414. In the file that is the bytes 14 04 00 00.
        // FUNC_PUREVIRTUAL, which is 1, changes it to 0x411.
        const std::uint32_t kinds = function | INVOKE_PROPERTYGET << 3 | CC_STDCALL << 8;
        return std::string(reinterpret_cast<const char*>(&kinds), sizeof kinds);
    };
    // The table offset and the size, two bytes each, lie between the start of the offset and the
    // kinds, so the offset begins four bytes before them.
    constexpr std::size_t KindsAfterOffset = 4;
    // IDispatch has seven slots, so with pointers of four bytes the next one is at 28.
    constexpr std::int16_t FirstSlotAfterDispatch = 7 * sizeof(void*);
    std::string bytes =
        (std::ostringstream() << std::ifstream(file, std::ios::binary).rdbuf()).str();
    const std::size_t kinds = bytes.find(KindsOf(FUNC_DISPATCH));
    REQUIRE(kinds != std::string::npos);
    // The pattern is searched for in the whole file, so it has to occur exactly once. Otherwise
    // the change might hit bytes that are no function record.
    REQUIRE(bytes.find(KindsOf(FUNC_DISPATCH), kinds + 1) == std::string::npos);
    // The replacement has the length of what it replaces, so nothing behind it moves and the
    // offsets stored in the file stay right.
    bytes.replace(kinds, sizeof(std::uint32_t), KindsOf(kind));
    std::memcpy(&bytes[kinds - KindsAfterOffset], &FirstSlotAfterDispatch,
                sizeof FirstSlotAfterDispatch);
    std::ofstream(file, std::ios::binary) << bytes;
}

// Answers QueryInterface for IDispatch alone, and yet gives a type that it does not answer for, a
// dual interface say, as its type information. Its table goes on past IDispatch's slots with traps,
// which note that they ran.
class Impostor {
    // Stands where a compiler would put the pointer to a virtual table, so the class must not get
    // virtual functions or a member before this one.
    const void* const* const table;  // first, where a caller of COM looks

public:
    explicit Impostor(ITypeInfo& type) : table(Table.data()), type(&type) {}
    Impostor(const Impostor&) = delete;
    Impostor& operator=(const Impostor&) = delete;

    // The class does not derive from IDispatch and merely has its layout in memory, so a plain
    // conversion is not possible.
    IDispatch* dispatch() { return reinterpret_cast<IDispatch*>(this); }

    int trapsRun = 0;
    // Counts just the references that others take, from 0, and reaching 0 deletes nothing, as the
    // object lives on the stack. At the end of a test 0 means that each reference was given back.
    ULONG references = 0;

private:
    // A COM method receives its object as a hidden first argument, so a static function with
    // `self` in that place can fill the slot.
    static HRESULT __stdcall QueryInterface(Impostor* self, REFIID interfaceId, void** object) {
        *object = interfaceId == IID_IUnknown || interfaceId == IID_IDispatch ? self : nullptr;
        if (!*object)
            return E_NOINTERFACE;
        ++self->references;
        return S_OK;
    }
    static ULONG __stdcall AddRef(Impostor* self) { return ++self->references; }
    static ULONG __stdcall Release(Impostor* self) { return --self->references; }
    static HRESULT __stdcall GetTypeInfoCount(Impostor*, UINT* count) {
        *count = 1;
        return S_OK;
    }
    static HRESULT __stdcall GetTypeInfo(Impostor* self, UINT, LCID, ITypeInfo** type) {
        *type = InterfacePtr(self->type).Detach();
        return S_OK;
    }
    static HRESULT __stdcall GetIDsOfNames(Impostor* self, REFIID, LPOLESTR* names, UINT count,
                                           LCID, DISPID* members) {
        // Names are resolved by the type that the object pretends to have, so a caller does find
        // Number and gets as far as choosing how to call it.
        return self->type->GetIDsOfNames(names, count, members);
    }
    static HRESULT __stdcall Invoke(Impostor*, DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                    EXCEPINFO*, UINT*) {
        // Answering with this error makes a call through IDispatch recognizable: the test finds
        // the code in the recorded failure, while a call through the table would raise trapsRun.
        return DISP_E_MEMBERNOTFOUND;
    }
    // A caller that pushed arguments for another method gets its stack back from its own frame.
    static HRESULT __stdcall Trap(Impostor* self) {
        ++self->trapsRun;
        return S_OK;
    }

    // Three slots of IUnknown and four of IDispatch.
    static constexpr std::size_t DispatchSlots = 7;
    static constexpr std::size_t TrapSlots = 32;  // more than IProbe adds
    static inline const auto Table = [] {
        std::array<const void*, DispatchSlots + TrapSlots> table{};
        // All 39 slots get the trap first, and then the first seven are overwritten. A call to any
        // slot from the eighth on thus lands in the trap and not beyond the table.
        table.fill(reinterpret_cast<const void*>(Trap));
        const void* const dispatchSlots[] = {reinterpret_cast<const void*>(QueryInterface),
                                             reinterpret_cast<const void*>(AddRef),
                                             reinterpret_cast<const void*>(Release),
                                             reinterpret_cast<const void*>(GetTypeInfoCount),
                                             reinterpret_cast<const void*>(GetTypeInfo),
                                             reinterpret_cast<const void*>(GetIDsOfNames),
                                             reinterpret_cast<const void*>(Invoke)};
        std::ranges::copy(dispatchSlots, table.begin());
        return table;
    }();

    // Held without a reference, so the type must outlive the object.
    ITypeInfo* const type;
};

// While it lives, CoCreateInstance of the class gives the object.
class ClassOverride final : public IClassFactory {
public:
    ClassOverride(const CLSID& classId, IUnknown& made) : made(made) {
        // COM prefers a class object that is registered in the process to a server from the
        // registry, so the class need not be installed anywhere.
        REQUIRE(CoRegisterClassObject(classId, this, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                      &cookie) == S_OK);
    }
    ClassOverride(const ClassOverride&) = delete;
    ClassOverride& operator=(const ClassOverride&) = delete;
    // Ends the override and makes COM drop its pointer to this object, which lives on the stack.
    // The tests put it in a block of its own to have this happen before they go on.
    ~ClassOverride() { CoRevokeClassObject(cookie); }

    HRESULT __stdcall QueryInterface(REFIID interfaceId, void** object) override {
        *object = interfaceId == IID_IUnknown || interfaceId == IID_IClassFactory ? this : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    // Constant counts, since the lifetime is that of the scope and no Release may delete the
    // object.
    ULONG __stdcall AddRef() override { return 2; }
    ULONG __stdcall Release() override { return 1; }
    HRESULT __stdcall CreateInstance(IUnknown*, REFIID interfaceId, void** object) override {
        // Hands out the one existing object each time. If that does not answer for the interface,
        // its refusal becomes the result of the creation.
        return made.QueryInterface(interfaceId, object);
    }
    HRESULT __stdcall LockServer(BOOL) override { return S_OK; }

private:
    IUnknown& made;
    DWORD cookie = 0;
};

// "0x0012ABCD, (1) >"
std::string OnlyReference(const Value& typed) {
    // The sample text has the length of any result, as %08X gives eight digits for a 32-bit value,
    // and sizeof includes the terminating null.
    char text[sizeof "0x01234567, (1) >"];
    wsprintfA(text, "0x%08X, (1) >", typed.get("Ptr").integer());
    return text;
}

}  // namespace

TEST_CASE_FIXTURE(TypesMovie, "a TypeLib wrapper holds the last library loaded, or none") {
    CHECK(types.get("Name", {"ignored"}) == "Fixture");
    types.call("Load", "stdole2.tlb");
    CHECK(types.get("Name") == "stdole");
    CHECK(types.get("GUID") == "{00020430-0000-0000-C000-000000000046}");
    CHECK(types.display().starts_with("< Tamberlo, stdole, 0x"));
    CHECK(ListsProperties(types, {"Name", "GUID"}));
    CHECK(toCom(types).vt == VT_UNKNOWN);

    // A load that fails also drops the library loaded before. The wrapper does not fall back to
    // stdole: its name is empty and its address 0.
    types.call("Load", path("missing.tlb"));
    CHECK(RecordedBy(types) == TYPE_E_CANTLOADLIBRARY);
    CHECK(types.get("Name") == "");
    CHECK(types.get("GUID").isVoid());
    CHECK(types.display() == "< Tamberlo, ITypeLib, 0x00000000, (0) >");
    // With no library at all, any type name is an unknown property and raises an error. A loaded
    // library that lacks the name gives void and a recorded failure instead.
    CHECK(CODE_OF(types.get("StdFont")) == HostErrPropertyNotFound);

    CheckRefusals(types, {{"Load", {}, HostErrArgCount + 1},
                          {"Load", {1}, HostErrStringExpected},
                          {"GetEnum", {}, HostErrArgCount + 1},
                          {"GetEnum", {1}, HostErrSymbolExpected}});
}

TEST_CASE_FIXTURE(TypesMovie, "only a type is a property, and finding one teaches the constants") {
    // FireChange does occur in the library, but as a member of an interface. A name has to belong
    // to a type to be found here.
    for (const char* name : {"NoSuchType", "FireChange"}) {
        CHECK(types.get(name).isVoid());
        CHECK(FailureOf(types) == NoSuchType);
    }
    CHECK(types.call("GetEnum", Symbol("True")) == 1);
    // The constant is in the loaded library, yet unknown at this point. Loading is not enough: it
    // takes the successful look-up of ITally below to teach it, and neither failed look-up has
    // done so.
    CHECK(CODE_OF(types.call("GetEnum", "shadeGrey")) == HostErrGeneric);

    types.set("CodePage", 1251);
    const Value tally = types.get("ITally");
    // The code page of the library's wrapper is passed on to the wrappers of its types.
    CHECK(tally.get("CodePage") == 1251);
    CHECK(types.call("GetEnum", "shadeGrey") == 7);
    CHECK(tally.call("GetEnum", Symbol("shadeBlack")) == -1);
    // The failure recorded by the loop is still there, since a successful look-up does not erase
    // it.
    CHECK(FailureOf(types) == NoSuchType);
}

TEST_CASE_FIXTURE(TypesMovie, "a type or a library whose wrapper cannot be made is recorded") {
    // Fetched before host objects are refused, because the second half needs a wrapper that
    // already exists.
    const Value counter = types.get("Counter");
    Refuse("CreateHostObject");
    CHECK(types.get("Counter").isVoid());
    CHECK(RecordedBy(types) == WrapperNotMade);
    // The code is the same for both cases, so the text has to tell which kind of wrapper could not
    // be made: Object here and TypeLib below.
    CHECK(FailureOf(types).text.find("Object") != std::string::npos);
    CHECK(counter.get("TypeLib").isVoid());
    CHECK(RecordedBy(counter) == WrapperNotMade);
    CHECK(FailureOf(counter).text.find("TypeLib") != std::string::npos);
}

TEST_CASE_FIXTURE(TypesMovie, "a type has no members until it has an instance") {
    const Value counter = types.get("Counter");
    // The library's wrapper now holds something else. The type keeps its own hold on the library
    // it came from, which is why its TypeLib below is still Fixture.
    types.call("Load", "stdole2.tlb");
    CHECK(counter.display() == "< Tamberlo, <Fixture.ICounter>, 0x00000000, (0) >");
    CHECK(counter.get("InterfaceName") == "Fixture.ICounter");
    CHECK(counter.get("TypeLib").get("Name") == "Fixture");
    // The names are valid members of ICounter. They are refused because there is no instance yet
    // to call them on.
    CHECK(CODE_OF(counter.call("Add", 1, 1)) == HostErrMethodNotFound);
    CHECK(CODE_OF(counter.get("Total")) == HostErrPropertyNotFound);
    CHECK(CODE_OF(counter.set("Total", 1)) == HostErrPropertyNotFound);
    CHECK(CODE_OF(counter.call("New", 1)) == HostErrArgCount);
    // IFont is an interface and not a class, so there is nothing to create and New does not exist
    // for it.
    CHECK(CODE_OF(types.get("IFont").call("New")) == HostErrMethodNotFound);

    CHECK(counter.call("New") == counter);
    // The object's one reference belongs to the wrapper: the creation has left none over.
    CHECK(counter.display() == "< Tamberlo, <Fixture.ICounter>, " + OnlyReference(counter));
}

TEST_CASE_FIXTURE(CounterMovie, "members are called through the type's own interface") {
    counter.set("Total", 5);
    // Add raises the total by amount times count: 5 + 2 * 3 = 11. The next call names its
    // arguments in the other order, and 11 + (-1) * 2 = 9.
    CHECK(counter.call("Add", 2, 3) == 11);
    CHECK(counter.call("Add", Named({{"Times", 2}, {"Amount", -1}})) == 9);
    CHECK(counter.get("Multiple", {2}) == 18);
    // The underscore leads to the object's own Failed. Without it the name means the wrapper's
    // flag, as it is used in the test of failures below.
    CHECK(counter.get("_Failed") == 9);
    CHECK(counter.get("_NewEnum", {2}) == 20);

    const Value variable = Variable(100);
    // The argument goes both ways: 100 goes in and becomes the total, and the old total 9 comes
    // back in the variable.
    counter.call("Exchange", variable);
    CHECK(variable.get("Value") == 9);
    CHECK(counter.call("Total") == 100);
    counter.set("Peer", create());
    CHECK(counter.get("Peer").get("Count") == 3);

    // Multiple needs its argument, and without one it is not found. The refusals after it follow
    // the same idea: a method is no property, and a property takes no more arguments than it
    // declares.
    CHECK(CODE_OF(counter.get("Multiple")) == HostErrPropertyNotFound);
    CHECK(CODE_OF(counter.get("Add")) == HostErrPropertyNotFound);
    // The object does have a Label, as the test of Ptr shows, but through another interface.
    // Members are looked up in the wrapper's type alone.
    CHECK(CODE_OF(counter.get("Label")) == HostErrPropertyNotFound);
    CHECK(CODE_OF(counter.set("Total", 1, {1})) == HostErrPropertyNotFound);
    CHECK(CODE_OF(counter.get("Ptr", {1})) == HostErrPropertyNotFound);
    // Release is in the interface's table, but a script that could call it would upset the
    // references that the wrapper counts on.
    CHECK(CODE_OF(counter.call("Release")) == HostErrMethodNotFound);
    CHECK(CODE_OF(counter.call("Add", Named({{"Nonsense", 1}}))) == HostErrBadValue);
}

TEST_CASE_FIXTURE(CounterMovie, "a typed object's failures and crashes are recorded") {
    counter.call("Raise", E_ACCESSDENIED, "Counter", "Not now");
    CHECK(RecordedBy(counter) == E_ACCESSDENIED);
    CHECK(FailureOf(counter).text.starts_with("Failed to invoke method or property: "));
    // The value cannot be converted, so the setter is not reached. Reading InterfaceName in
    // between shows that such a read leaves the recorded failure in place.
    counter.set("Total", Point(1, 2));
    CHECK(counter.get("InterfaceName") == "Fixture.ICounter");
    CHECK(FailureOf(counter) == CannotConvertToCom);
    // A crash inside the server is caught and becomes a failure like others, after which the
    // object can still be used: the total is readable and 0.
    counter.call("Crash", crashAccess);
    CHECK(counter.get("Failed") == 1);
    CHECK(counter.get("Total") == 0);
}

TEST_CASE_FIXTURE(CounterMovie, "New replaces the instance, unless the new one is of no use") {
    counter.set("Total", 5);
    // The new object refuses the very interface that the wrapper needs. The old instance must not
    // be given up before that is known, and its total of 5 shows that it was kept.
    server.withheld = {IID_ICounter};
    CHECK(counter.call("New").isVoid());
    CHECK(RecordedBy(counter) == E_NOINTERFACE);
    CHECK(counter.get("Total") == 5);

    server.withheld.clear();
    const int objects = server.liveObjects;
    CHECK(counter.call("New").get("Total") == 0);
    // One object came and one went, so the count is unchanged. A higher count would mean that the
    // replaced instance was not released.
    CHECK(server.liveObjects == objects);
}

TEST_CASE_FIXTURE(CounterMovie, "Ptr asks an object, or an address, for the type's interface") {
    const Value label = types.get("ILabel");
    // The same counter in three forms: a typed wrapper, a bare address, and a wrapper made from
    // what crosses to COM. Each is asked for ILabel.
    for (const Value& source : {counter, counter.get("Ptr"), fromCom(toCom(counter))}) {
        // Emptying the wrapper first makes sure that the label read below comes from this round
        // and not from the one before.
        label.set("Ptr", 0);
        CHECK(label.get("Ptr") == 0);
        label.set("Ptr", source);
        CHECK(label.get("Label") == "counter");
    }
    // An address must be an integer, so even a string of digits is refused, by a raised error and
    // not by a recorded failure.
    for (const Value& wrong : {Value("1"), Value(), binary(), ScriptObject()})
        CHECK(CODE_OF(label.set("Ptr", wrong)) == HostErrBadValue);

    // Here the wrapper's own reference is the last.
    counter.set("Ptr", 0);
    // The source is the address that the wrapper already holds. The new reference has to be taken
    // before the old one is released, or the object would be destroyed in between.
    label.set("Ptr", label.get("Ptr"));
    CHECK(label.get("Label") == "counter");

    // A Probe has no ILabel. The failed assignment empties the wrapper and does not leave the
    // counter in it.
    label.set("Ptr", create());
    CHECK(RecordedBy(label) == E_NOINTERFACE);
    CHECK(label.get("Ptr") == 0);
}

TEST_CASE_FIXTURE(TypesMovie, "an object of a pure dispinterface is called through IDispatch") {
    WriteDispatchOnlyLibrary(path("dispatch.tlb"));
    const Value things = load(path("dispatch.tlb"));
    const Value thing = things.get("Thing");
    thing.call("New");
    CHECK(FailureOf(thing) == NoFailure);
    // The Probe does not know DThing, so this works because the wrapper accepts an object of a
    // pure dispinterface by its IDispatch and then uses the DISPID from the library.
    thing.set("Number", 5);
    CHECK(thing.get("Number") == 5);

    const Value variables = types.get("DVariables");
    // This object's own type is the dispinterface in question, which is what makes it acceptable,
    // in contrast to the objects refused below.
    variables.set("Ptr", create().call("NewOfType", "DVariables"));
    CHECK(FailureOf(variables) == NoFailure);
    CHECK(variables.get("Ptr") != 0);

    // Any other object has members of its own under those DISPIDs, even one whose class calls the
    // dispinterface as a source of events.
    const Value events = types.get("DProbeEvents");
    for (const Value& other : {create(), create().call("NewOfType", "DOtherEvents")}) {
        events.set("Ptr", other);
        CHECK(RecordedBy(events) == E_NOINTERFACE);
        CHECK(events.get("Ptr") == 0);
    }
    events.set("Ptr", create().call("NewOfType", "DProbeEvents"));
    CHECK(FailureOf(events) == NoFailure);
    CHECK(events.get("Ptr") != 0);
}

TEST_CASE_FIXTURE(TypesMovie,
                  "an object of a dual interface is called only through that interface") {
    InterfacePtr<ITypeInfo> described;
    REQUIRE(server.typeLibrary->GetTypeInfoOfGuid(IID_IProbe, described.Receive()) == S_OK);
    // Its type information claims the dual IProbe, but QueryInterface refuses that interface.
    // Whoever trusts the claim and calls through the table runs into the traps.
    Impostor impostor(*described);
    WriteImpostorLibrary(path("impostors.tlb"), *described);
    // The two ways to an instance: an interface whose Ptr is set, and a class whose New creates
    // one. Both have to refuse the object.
    const Value probes[] = {types.get("IProbe"), load(path("impostors.tlb")).get("Impostor")};
    const Value& typed = probes[0];
    const Value& made = probes[1];

    typed.set("Ptr", fromCom(Dispatch(impostor.dispatch())));
    CHECK(RecordedBy(typed) == E_NOINTERFACE);
    {
        // Within this block New gets the impostor as its new instance. Afterwards the class ID is
        // free again.
        const ClassOverride madeHere(ImpostorId, *reinterpret_cast<IUnknown*>(&impostor));
        CHECK(made.call("New").isVoid());
    }
    CHECK(RecordedBy(made) == E_NOINTERFACE);

    for (const Value& probe : probes) {
        CHECK(probe.get("Ptr") == 0);
        CHECK(CODE_OF(probe.call("Echo", 1)) == HostErrMethodNotFound);
        CHECK(CODE_OF(probe.get("Number")) == HostErrPropertyNotFound);
    }
    CHECK(impostor.trapsRun == 0);
    // The object was asked and turned down, so the references taken on the way must have been
    // given back.
    CHECK(impostor.references == 0);
}

TEST_CASE_FIXTURE(TypesMovie,
                  "an object of a pure dispinterface is called through IDispatch alone") {
    // Both kinds describe Number as a slot of the table. Following the description would mean
    // calling past the seven slots that a dispinterface has.
    for (const FUNCKIND kind : {FUNC_PUREVIRTUAL, FUNC_VIRTUAL}) {
        CAPTURE(kind);
        const std::string file = path("trapped" + std::to_string(kind) + ".tlb");
        WriteTrappedLibrary(file, kind);
        InterfacePtr<ITypeLib> library;
        // Loads the file without registering it, so the test leaves the registry as it was.
        REQUIRE(LoadTypeLibEx(std::wstring(file.begin(), file.end()).c_str(), REGKIND_NONE,
                              library.Receive()) == S_OK);
        InterfacePtr<ITypeInfo> described;
        REQUIRE(library->GetTypeInfoOfGuid(TrappedId, described.Receive()) == S_OK);
        // Declared before the wrappers, so that it is still there when they are destroyed.
        Impostor impostor(*described);
        const Value trapped = load(file);
        const Value typed = trapped.get("DTrapped");
        const Value made = trapped.get("Trapper");

        // This time the object is accepted, unlike in the test of the dual interface: for a pure
        // dispinterface, IDispatch is all that is needed.
        typed.set("Ptr", fromCom(Dispatch(impostor.dispatch())));
        {
            const ClassOverride madeHere(TrapperId, *reinterpret_cast<IUnknown*>(&impostor));
            made.call("New");
        }
        // Its own IDispatch::Invoke answers, and no trap runs.
        for (const Value& object : {typed, made}) {
            CHECK(FailureOf(object) == NoFailure);
            CHECK(object.get("Ptr") != 0);
            object.get("Number");
            // The code comes from the impostor's own Invoke, so the call did arrive there. That it
            // counts as a failure is expected.
            CHECK(RecordedBy(object) == DISP_E_MEMBERNOTFOUND);
            // Both wrappers must let go before the references are checked to be 0.
            object.set("Ptr", 0);
        }
        CHECK(impostor.trapsRun == 0);
        CHECK(impostor.references == 0);
    }
}

TEST_CASE_FIXTURE(TypesMovie, "a plain IUnknown has no members, and crosses back as itself") {
    const Value plain = create().call("NewCounter");
    CHECK(plain.display() == "< Tamberlo, <IUnknown>, " + OnlyReference(plain));
    CHECK(plain.get("InterfaceName") == "IUnknown");
    CHECK(plain.get("TypeLib").isVoid());
    CHECK(ListsProperties(plain, {}));
    CHECK(CODE_OF(plain.get("Label")) == HostErrPropertyNotFound);
    CHECK(CODE_OF(plain.call("New")) == HostErrMethodNotFound);

    const Variant sent = toCom(plain);
    CHECK(sent.vt == VT_UNKNOWN);
    // The address that a script sees is the pointer that crosses to COM, with no other object in
    // between.
    CHECK(plain.get("Ptr") == sent.lVal);
    // Even its own object does not come back in: with no type to ask for, the assignment leaves
    // the wrapper empty.
    plain.set("Ptr", plain);
    CHECK(plain.get("Ptr") == 0);
}

TEST_CASE_FIXTURE(TypesMovie, "the classes of Windows' own libraries can be created") {
    const Value scores = load("scrrun.dll").get("Dictionary").call("New");
    CHECK(scores.get("InterfaceName") == "Scripting.IDictionary");
    scores.set("CompareMode", Symbol("TextCompare"));
    scores.call("Add", "Ada", List(12, 9.5));
    // The key was added as "Ada". Finding it as "ADA" proves that the CompareMode set above has
    // reached the object.
    CHECK(scores.get("Item", {"ADA"}) == List(12, 9.5));
    CHECK(scores.get("Count") == 1);

    const Value stdole = load("stdole2.tlb");
    const Value font = stdole.get("IFont");
    // New on StdFont gives an instance, which is then asked for IFont. A property set through that
    // interface is read back below through a wrapper made from the COM value.
    font.set("Ptr", stdole.get("StdFont").call("New"));
    font.set("Underline", 1);
    CHECK(fromCom(toCom(font)).get("Underline") == 1);
}

TEST_CASE_FIXTURE(CounterMovie, "Interface has Vistomar show the library or the type") {
    const Value library = types.get("GUID");
    const Value vistomar = ScriptObject();
    const auto notes = [&](const Value& wrapper, const std::string& note) {
        // The text around the note is part of the search, so an empty note matches only if nothing
        // at all stands between the heading and the list of methods.
        const std::string lines = "documentation\n\n" + note + "\n-- Supported methods:\n";
        return wrapper.call("Interface").text().find(lines) != std::string::npos;
    };
    CHECK(notes(types, "Use Vistomar xtra to show wrapped type library description\n"));

    on("Value", [&](std::span<const Value>) { return vistomar; });
    // Vistomar can be found now, but its object has no Browse handler yet, so the call fails and
    // the note says so.
    CHECK(notes(counter, "Vistomar xtra failed to show wrapped object interface description\n"));
    Value shown;
    vistomar.on("Browse", [&](std::span<const Value> args) {
        // The first argument is skipped, and the rest is kept to be compared below.
        shown = ListOf({args.begin() + 1, args.end()});
        return 1;
    });
    CHECK(notes(types, "Vistomar xtra is invoked to show wrapped type library description\n"));
    // For a library its GUID is enough. For a typed object the type's own GUID follows it, as the
    // second comparison shows.
    CHECK(shown == List(library));
    CHECK(
        notes(counter, "Vistomar xtra is invoked to show wrapped object interface description\n"));
    CHECK(shown == List(library, "{7A3B0041-5C1D-4E6F-8A90-B1C2D3E4F506}"));
    // An empty TypeLib wrapper and a plain IUnknown have no description that could be shown, so no
    // note is given, although Vistomar is there.
    CHECK(notes(wrapper("TypeLib"), ""));
    CHECK(notes(create().call("NewCounter"), ""));
}
