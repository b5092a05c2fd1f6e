#pragma once

#include <windows.h>

#include <oaidl.h>
#include <ocidl.h>

#include <optional>
#include <string>
#include <vector>

#include "host/guid.h"
#include "host/interface_ptr.h"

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
    } first = First::Long;
};

// The described interface, as a library made by CreateTypeLib2 and saved to the file keeps it.
InterfacePtr<ITypeInfo> SavedEventsInterface(const std::string& file,
                                             const std::vector<DescribedMethod>& methods);
// The same with every method at the offset asked for: through a forwarding type where the library
// has moved one, as a library of some systems does.
InterfacePtr<ITypeInfo> EventsInterface(const std::string& file,
                                        const std::vector<DescribedMethod>& methods);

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
    // Its attributes say that an instance takes this many bytes.
    void LieAboutSize(UINT bytes);
    // Every type that it refers to but its base is this one.
    void LieAboutReferences(ITypeInfo& referred);
    // How often the base has been asked for.
    int baseLookups = 0;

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

    LONG references = 1;
    const InterfacePtr<ITypeInfo> real;
    std::vector<std::pair<UINT, UINT>> offsets;    // index, oVft
    std::vector<std::pair<UINT, VARTYPE>> firsts;  // index, type of the first parameter
    std::vector<FUNCDESC*> lies;                   // given out, and not yet released
    std::vector<TYPEATTR*> attributeLies;          // the same
    ITypeInfo* base = nullptr;
    ITypeInfo* referred = nullptr;
    std::optional<WORD> libraryMinor;
    std::optional<UINT> size;
};

// Another apartment of this process, where a type lives for as long as this does. What is called
// from here through the proxy that it gives runs there, on threads of its own: so the described
// objects count their references with interlocked operations. This thread must be in an apartment
// of its own, or the proxy would be the type itself.
class OtherApartment {
public:
    OtherApartment();
    OtherApartment(const OtherApartment&) = delete;
    OtherApartment& operator=(const OtherApartment&) = delete;
    ~OtherApartment();

    InterfacePtr<ITypeInfo> proxyTo(ITypeInfo& type);

private:
    HANDLE thread = nullptr;
    HANDLE done = nullptr;
};

// An object whose type information is `type`, with one connection point, for `type`'s interface.
// Advise asks the listener for that interface, as a source that calls its vtable does, and connects
// only when it is given.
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
};
