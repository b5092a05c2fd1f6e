#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "automation_bridge/base/grow_array.h"
#include "automation_bridge/base/variant.h"
#include "automation_bridge/lingo/arguments.h"
#include "automation_bridge/lingo/xtra_services.h"
#include "automation_bridge/session/com_session.h"
#include "automation_bridge/wrapper/wrapper_factory.h"

// How deep values may nest on their way into or out of Lingo. It stops a list that contains itself
// well within the host's stack.
constexpr int DeepestNesting = 1024;

// A method call, property read or property write of a wrapper.
struct CRequest {
    HostSymbol symbol;
    SymbolId name;
    CArguments args;      // of a method; of a property, its indexes
    CValueRef self;       // void where the host gives none
    CValueRef value;      // the new value of a write
    CValueHolder result;  // starts void, and reaches Lingo even after a failure
};

// A row of a wrapper's table of methods or properties.
template <class Wrapper>
struct Member {
    SymbolId name;
    void (Wrapper::*run)(CRequest&);
};

// The base of every wrapper. It answers the host for all kinds, and gives a failure one of two
// ways out:
//  - wrong arguments throw HostFailure, which fails the Lingo statement;
//  - anything else that is raised is recorded in Failed, LastError and LastErrorCode, and the
//    statement goes on.
class CSmartWrapper : public CValueObjectBase {
public:
    explicit CSmartWrapper(InstanceHeader& instance);

    HRESULT GetItem(HostSymbol property, std::int32_t& count) final;
    HRESULT GetProp(const HostValue* self, HostSymbol property, std::span<const HostValue> indexes,
                    HostValue& result) final;
    HRESULT SetProp(HostSymbol property, std::span<const HostValue> indexes,
                    const HostValue& value) final;
    HRESULT Call(CallInfo& call) final;
    HRESULT GetStringValue(HostValue& result) final;
    HRESULT GetIlk(HostSymbol& ilk) final;

    // Also reports the error as DebugMode asks.
    void SetError(std::int32_t code, const char* text) final;

    // Conversion, with this wrapper's settings. False means that there is no rule for the value; a
    // failure on the way is raised. `viaValue` tells that it came from an object's #Value.
    bool LingoToVariant(const CValueRef& value, CVariant& dest, bool* viaValue = nullptr) const;
    // `out` is void unless it succeeds. An array's element that cannot be converted is void in its
    // place.
    bool VariantToLingo(const VARIANT& source, CValueHolder& out) const;
    // Converts, or records why not, also when an array's element could not be converted. False when
    // nothing could be converted.
    bool ConvertResult(const VARIANT& source, CValueHolder& result);
    // Stores a by-reference result in the argument's #Value. False when it has none.
    bool WriteBackByRef(const VARIANT& byRefResult, const CValueRef& argument);

    const ComPtr<CComSession> session;
    ComPtr<IHostColors> hostColors;

protected:
    // What each kind must give.

    // Takes the content from the payload that the factory passes as `DataAsPointer`, which only
    // the factory may set.
    virtual void Attach(void* payload) = 0;
    virtual CVariant GetVariant() = 0;
    virtual CXString GetDisplayText() = 0;

    // What a kind may add to. Each step returns whether the name was its own; the common step of
    // a request comes before the class step.

    virtual SymbolId GetIlkSymbol() const { return Sym_Instance; }
    virtual void GetPropertyNames(CGrowArray<HostSymbol>& names) const;
    // The number of items of an indexed property, if the kind knows it without reading them.
    virtual std::optional<std::int32_t> CountItems(SymbolId) { return std::nullopt; }
    virtual bool CallCommonMethod(CRequest& request);
    virtual bool CallClassMethod(CRequest&) { return false; }
    virtual bool GetCommonProperty(CRequest& request);
    virtual bool GetClassProperty(CRequest&) { return false; }
    virtual bool SetCommonProperty(CRequest& request);
    virtual bool SetClassProperty(CRequest&) { return false; }

    // For the kinds.

    // Runs the member that the request names, if the table has it. The first clears the last error
    // before, as every member does that has work to do.
    template <class Wrapper, std::size_t Count>
    bool Run(const Member<Wrapper> (&members)[Count], CRequest& request) {
        return RunMember(members, request, true);
    }
    template <class Wrapper, std::size_t Count>
    bool RunKeepingError(const Member<Wrapper> (&members)[Count], CRequest& request) {
        return RunMember(members, request, false);
    }

    void AppendNames(CGrowArray<HostSymbol>& names, std::initializer_list<SymbolId> ids) const;
    // "< Tamberlo, details >"
    static CXString DisplayText(const CXString& details);
    // "0x0012ABCD, (2)": where an object is, and its reference count.
    static CXString DescribeReference(IUnknown* object);

    // The method `Interface` of a kind whose help ends with the error properties.
    static void AnswerHelp(CRequest& request, const CXString& header, std::string_view members);
    // Raises that a wrapper of this kind could not be made. It takes only a bool, since any other
    // answer would convert to one, and an HRESULT read inverted.
    static void RequireMade(bool isMade, SymbolId kind);
    template <class Answer>
    static void RequireMade(Answer, SymbolId) = delete;
    // A symbol; any other value fails the Lingo statement.
    SymbolId ExpectName(const CValueRef& value) const;

    // The content of a wrapper value; nothing for any other value.
    std::optional<CVariant> VariantOfWrapper(const CValueRef& value) const;
    // The COM object that an object value stands for, which may be a null one. Any other value
    // fails the Lingo statement.
    ComPtr<IUnknown> ExpectComObject(const CValueRef& value) const;
    DATE LingoDateToOleDate(const CValueRef& date) const;
    // The method `GetEnum`.
    void GetEnum(CRequest& request);

    SessionSettings settings;

private:
    using Step = bool (CSmartWrapper::*)(CRequest&);

    template <class Wrapper, std::size_t Count>
    bool RunMember(const Member<Wrapper> (&members)[Count], CRequest& request, bool clearsError) {
        if (request.name == ForeignSymbol)
            return false;
        for (const auto& [name, run] : members) {
            if (name != request.name)
                continue;
            if (clearsError)
                ClearError();
            (static_cast<Wrapper*>(this)->*run)(request);
            return true;
        }
        return false;
    }

    template <class Work>
    HRESULT Guarded(Work work);
    CRequest NewRequest(HostSymbol symbol, const CArguments& args, const HostValue* self,
                        const HostValue& value = VoidValue) const;
    HRESULT Serve(CRequest& request, Step commonStep, Step classStep, HRESULT unknownName);
    std::int32_t CountItemsByReading(HostSymbol property);
    void WriteLine(std::string_view line) const;

    void String(CRequest& request);
    void Put(CRequest& request);
    void Refuse(CRequest& request);
    void ListProperties(CRequest& request);
    std::int32_t DataAsVariant();

    bool ToVariant(const CValueRef& value, CVariant& dest, bool* viaValue, int depth) const;
    CVariant ListToVariant(const CValueRef& list, int depth) const;
    bool ReadValueProperty(const CValueRef& object, CValueHolder& value) const;
    bool ToLingo(const VARIANT& source, CValueHolder& out, int depth, bool& lostElement) const;
    bool ArrayToLingo(const VARIANT& source, CValueHolder& out, int depth, bool& lostElement) const;
    void SafeArrayToNestedLists(std::span<const SAFEARRAYBOUND> bounds, const VARIANT*& next,
                                CValueHolder& out, int depth, bool& lostElement) const;
    bool TextToLingo(BSTR text, CValueHolder& out) const;
    bool UnknownToLingo(IUnknown& object, CValueHolder& out) const;
    void NullToLingo(SymbolId name, CValueHolder& out) const;
};
