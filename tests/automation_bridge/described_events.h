#pragma once

#include <windows.h>

#include <oaidl.h>
#include <ocidl.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/guid.h"
#include "host/interface_ptr.h"
#include "tests/automation_bridge/listener.h"

// Sources of events whose one interface the test describes, truly or not.

// The interface of every described source, derived from IDispatch.
constexpr GUID DescribedEventsId = "7A3B0F10-5C1D-4E6F-8A90-B1C2D3E4F506"_guid;

// A method of the described interface, which takes `longs` parameters of type long and answers
// with an HRESULT.
struct DescribedMethod {
    const wchar_t* name;
    DISPID dispid;
    UINT vtableOffset;  // oVft, in bytes
    int longs = 0;
    // The type of the first parameter, where it is not long.
    enum class First {
        Long,
        Endless,      // an alias that stands for itself
        EmptyRecord,  // a record of no fields, by value
        Alias,        // an alias that stands for long
    } first = First::Long;
};

// A function whose types do not hold together, as a lie about a copy of its FUNCDESC, whose first
// parameter is the one that the lie is about.
struct MalformedFunction {
    std::string what;
    std::function<void(FUNCDESC&)> lie;
};
// A pointer or an array of nothing, parameters that are not there, a type that holds itself, and a
// chain of pointers deeper than a stack could follow.
std::vector<MalformedFunction> MalformedFunctions();

// The described interface, as a library made by CreateTypeLib2 and saved to the file keeps it. The
// library also holds an enumeration, whose constant describedGrey is this.
constexpr LONG DescribedGrey = 7;
InterfacePtr<ITypeInfo> SavedEventsInterface(const std::string& file,
                                             const std::vector<DescribedMethod>& methods);
// The same with every method at the offset asked for: through a forwarding type where the library
// has moved one, as a library of some systems does.
InterfacePtr<ITypeInfo> EventsInterface(const std::string& file,
                                        const std::vector<DescribedMethod>& methods);

// Versions of a library of its own that are registered here, each of an interface of IDispatch's,
// IVersionedEvents, whose methods take longs. Registering a version makes the interface's own
// registration name that version, by which its stub then calls. All are taken out of the registry
// when it goes.
class VersionedEvents {
public:
    static constexpr IID InterfaceId = "7A3B0F13-5C1D-4E6F-8A90-B1C2D3E4F506"_guid;

    VersionedEvents() = default;
    VersionedEvents(const VersionedEvents&) = delete;
    VersionedEvents& operator=(const VersionedEvents&) = delete;
    ~VersionedEvents();

    // Saves version 1.`minor` to the file, registers it, and gives the interface as it describes
    // it.
    InterfacePtr<ITypeInfo> Register(const std::string& file, WORD minor,
                                     const std::vector<DescribedMethod>& methods);
    // The value of that name (the default one where null) of the interface's own registration of
    // its library is this text, of this type.
    void SetRegistration(const wchar_t* name, DWORD type, const std::wstring& text);
    // The interface's own registration names its library by a name whose CLSID is the library's
    // GUID, as CLSIDFromString reads it.
    void NameByProgId();
    // Saves version `major`.`minor` to the file, registering nothing.
    static void Save(const std::wstring& path, WORD major, WORD minor,
                     const std::vector<DescribedMethod>& methods);
    // The registration of version 1.`minor` names this file.
    void SetFile(WORD minor, const std::wstring& path);
    // The registration of version 1.`minor` names a file that is not there, as one does that a
    // removal left behind.
    void LoseFile(WORD minor);
    // The library's GUID, as the interface's own registration of its library gives it.
    static std::wstring LibraryText();

private:
    std::vector<WORD> registered;
};

// A type that says what `real` says, but for the lies that it is told to tell. Its library is one
// that gives it for its GUID, and otherwise says what real's library says.
class ForwardingType final : public ITypeInfo {
public:
    explicit ForwardingType(InterfacePtr<ITypeInfo> real);
    ForwardingType(const ForwardingType&) = delete;
    ForwardingType& operator=(const ForwardingType&) = delete;

    // The FUNCDESC of that index gives this offset.
    void LieAboutOffset(UINT index, UINT vtableOffset);
    // The first parameter of the FUNCDESC of that index is of this type.
    void LieAboutParameter(UINT index, VARTYPE type);
    // The base gives this type, which this one does not hold: for a base that leads back here.
    void LieAboutBase(ITypeInfo& base);
    // Its library says that it is of this minor version.
    void LieAboutLibraryVersion(WORD minor);
    // Its library says that it is the library of this GUID.
    void LieAboutLibrary(const GUID& library);
    // Its attributes say that an instance takes this many bytes.
    void LieAboutSize(UINT bytes);
    // Its attributes say that it has only this many methods, the first ones, as an older version
    // of the interface does.
    void LieAboutMethodCount(WORD count);
    // Every type that it refers to but its base is this one.
    void LieAboutReferences(ITypeInfo& referred);
    // The FUNCDESC of that index is what the lie makes of a copy of it, whose parameters are a
    // copy too.
    void LieAboutFunction(UINT index, std::function<void(FUNCDESC&)> lie);
    // Its attributes say that it is of this kind, from the read after `truthfulReads` on.
    void LieAboutKind(TYPEKIND kind, WORD typeFlags, int truthfulReads = 0);
    // Its attributes say its own kind again.
    void StopLyingAboutKind();
    // The read of its attributes of that number fails, as typeAttrReads counts them.
    void FailTypeAttrRead(int read);
    // Its attributes give this GUID.
    void LieAboutGuid(const GUID& guid);
    // How a read that is told to fail fails: with an error, or with success and nothing read.
    enum class Failing { WithError, WithNothing };
    // The read of a member of that number fails, as funcDescReads counts them.
    void FailFuncDescRead(int read, Failing how);
    // The read of its library of that number fails, as libraryReads counts them.
    void FailLibraryRead(int read);
    // The read of its library's attributes of that number fails, as libraryAttributeReads counts
    // them.
    void FailLibraryAttributesRead(int read);
    // It answers IMarshal with the free-threaded marshaler: another apartment is given the type
    // itself, and never a proxy.
    void MarshalFreeThreaded();
    // Its read of the description that many reads from now crashes, once: of attributes, members,
    // names, implemented types, the library and the library's types.
    void CrashAtRead(int read);
    // How often its description has been read, as CrashAtRead counts the reads.
    int reads = 0;
    // How often the base has been asked for.
    int baseLookups = 0;
    // How often its attributes have been read, by anyone but its library.
    int typeAttrReads = 0;
    // How often its members and its library have been read.
    int funcDescReads = 0;
    int libraryReads = 0;
    int libraryAttributeReads = 0;

    HRESULT __stdcall QueryInterface(REFIID interfaceId, void** object) override;
    ULONG __stdcall AddRef() override;
    ULONG __stdcall Release() override;

    HRESULT __stdcall GetTypeAttr(TYPEATTR** attributes) override;
    HRESULT __stdcall GetTypeComp(ITypeComp** binder) override;
    HRESULT __stdcall GetFuncDesc(UINT index, FUNCDESC** function) override;
    HRESULT __stdcall GetVarDesc(UINT index, VARDESC** variable) override;
    HRESULT __stdcall GetNames(MEMBERID member, BSTR* names, UINT most, UINT* count) override;
    HRESULT __stdcall GetRefTypeOfImplType(UINT index, HREFTYPE* reference) override;
    HRESULT __stdcall GetImplTypeFlags(UINT index, INT* flags) override;
    HRESULT __stdcall GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* members) override;
    HRESULT __stdcall Invoke(void* instance, MEMBERID member, WORD flags, DISPPARAMS* parameters,
                             VARIANT* result, EXCEPINFO* exception, UINT* badArgument) override;
    HRESULT __stdcall GetDocumentation(MEMBERID member, BSTR* name, BSTR* text, DWORD* context,
                                       BSTR* helpFile) override;
    HRESULT __stdcall GetDllEntry(MEMBERID member, INVOKEKIND kind, BSTR* dll, BSTR* name,
                                  WORD* ordinal) override;
    HRESULT __stdcall GetRefTypeInfo(HREFTYPE reference, ITypeInfo** type) override;
    HRESULT __stdcall AddressOfMember(MEMBERID member, INVOKEKIND kind, void** address) override;
    HRESULT __stdcall CreateInstance(IUnknown* outer, REFIID interfaceId, void** object) override;
    HRESULT __stdcall GetMops(MEMBERID member, BSTR* marshaling) override;
    HRESULT __stdcall GetContainingTypeLib(ITypeLib** library, UINT* index) override;
    void __stdcall ReleaseTypeAttr(TYPEATTR* attributes) override;
    void __stdcall ReleaseFuncDesc(FUNCDESC* function) override;
    void __stdcall ReleaseVarDesc(VARDESC* variable) override;

private:
    class Library;
    ~ForwardingType();
    void Read();
    bool LiesAboutLibrary() const { return libraryMinor || libraryGuid; }

    LONG references = 1;
    const InterfacePtr<ITypeInfo> real;
    std::vector<std::pair<UINT, UINT>> offsets;    // index, oVft
    std::vector<std::pair<UINT, VARTYPE>> firsts;  // index, type of the first parameter
    std::vector<std::pair<UINT, std::function<void(FUNCDESC&)>>> functionLies;
    std::vector<FUNCDESC*> lies;           // given out, and not yet released
    std::vector<TYPEATTR*> attributeLies;  // the same
    ITypeInfo* base = nullptr;
    ITypeInfo* referred = nullptr;
    std::optional<WORD> libraryMinor;
    std::optional<GUID> libraryGuid;
    std::optional<UINT> size;
    std::optional<WORD> methodCount;
    struct Kind {
        TYPEKIND kind;
        WORD typeFlags;
        int truthfulReads;
    };
    std::optional<Kind> kind;
    int failingRead = 0;
    std::optional<GUID> guid;
    int failingFuncDescRead = 0;
    Failing funcDescFailing = Failing::WithError;
    int failingLibraryRead = 0;
    int failingLibraryAttributesRead = 0;
    // The free-threaded marshaler, aggregated.
    InterfacePtr<IUnknown> freeThreaded;
    int readsBeforeCrash = 0;
};

// Another apartment of this process, where an object lives for as long as this does. What is called
// from here through the proxy that it gives runs there, on threads of its own: so the described
// objects count their references with interlocked operations. This thread must be in an apartment
// of its own, or the proxy would be the object itself.
class OtherApartment {
public:
    OtherApartment();
    OtherApartment(const OtherApartment&) = delete;
    OtherApartment& operator=(const OtherApartment&) = delete;
    ~OtherApartment();

    InterfacePtr<ITypeInfo> proxyTo(ITypeInfo& type);
    InterfacePtr<IDispatch> proxyTo(IDispatch& object);
    // Runs the statement on a thread of that apartment, while this one serves the calls that the
    // statement makes to it. The statement checks nothing itself: the test's checks are made here.
    void run(const std::function<void()>& statement);

private:
    void marshal(const IID& interfaceId, IUnknown& object, void** proxy);

    HANDLE thread = nullptr;
    HANDLE done = nullptr;
};

// An object whose type information is `type`, with one connection point, for `type`'s interface.
// Advise asks the listener for that interface, as a source that calls its vtable does, and connects
// only when it is given. It knows no name of its own, and answers every call with nothing.
class DescribedSource final : public IDispatch,
                              public IConnectionPointContainer,
                              public IConnectionPoint {
public:
    explicit DescribedSource(InterfacePtr<ITypeInfo> type);
    DescribedSource(const DescribedSource&) = delete;
    DescribedSource& operator=(const DescribedSource&) = delete;

    // What the listener answered when it was asked for the interface; S_FALSE before it was.
    HRESULT answered = S_FALSE;
    // What it gave, while it is connected.
    InterfacePtr<IUnknown> events;
    // Its Advise and Unadvise are from now on that point's: a point of this apartment that hands
    // the listener on to a source elsewhere.
    void HandOn(InterfacePtr<IConnectionPoint> point);

    HRESULT __stdcall QueryInterface(REFIID interfaceId, void** object) override;
    ULONG __stdcall AddRef() override;
    ULONG __stdcall Release() override;

    HRESULT __stdcall GetTypeInfoCount(UINT* count) override;
    HRESULT __stdcall GetTypeInfo(UINT index, LCID, ITypeInfo** type) override;
    HRESULT __stdcall GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT __stdcall Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                             UINT*) override;

    HRESULT __stdcall EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT __stdcall FindConnectionPoint(REFIID interfaceId, IConnectionPoint** point) override;

    HRESULT __stdcall GetConnectionInterface(IID* interfaceId) override;
    HRESULT __stdcall GetConnectionPointContainer(IConnectionPointContainer** container) override;
    HRESULT __stdcall Advise(IUnknown* listener, DWORD* cookie) override;
    HRESULT __stdcall Unadvise(DWORD cookie) override;
    HRESULT __stdcall EnumConnections(IEnumConnections** connections) override;

private:
    ~DescribedSource() = default;

    LONG references = 1;
    const InterfacePtr<ITypeInfo> type;
    IID interfaceId{};
    InterfacePtr<IConnectionPoint> handedTo;
};

// A listener for the events of a source that the test describes.
struct DescribedMovie : Movie {
    // Sets the listener as the handler of an object whose source is described by `type`, and gives
    // the source, which has been told what the sink answers for its interface.
    InterfacePtr<DescribedSource> connect(InterfacePtr<ITypeInfo> type) {
        InterfacePtr<DescribedSource> source = wrap(std::move(type));
        listen();
        return source;
    }
    // The same in two steps: first the wrapper of the object, as `described`.
    InterfacePtr<DescribedSource> wrap(InterfacePtr<ITypeInfo> type) {
        InterfacePtr<DescribedSource> source;
        *source.Receive() = new DescribedSource(std::move(type));
        described = fromCom(Dispatch(source.Get()));
        return source;
    }
    void listen() {
        described.set("EventsHandler", listener.object);
        CHECK(FailureOf(described) == NoFailure);
    }

    const Listener listener;
    // They refer to each other without holding each other.
    std::vector<InterfacePtr<ForwardingType>> lies;
    Value described;
};
