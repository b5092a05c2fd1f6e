/*
 * Lets Lingo load a type library, read its name and GUID, and reach its types by name as if they
 * were properties. The library comes from Attach or from Load, and the other methods work on
 * whichever is held at the time. A property name that is not one of the wrapper's own is looked up
 * in the library, and a type found there is answered as a new typed object wrapper.
 */
#include "automation_bridge/objects/typelib_wrapper.h"

#include "automation_bridge/base/task_string.h"
#include "automation_bridge/lingo/host_text.h"
#include "automation_bridge/objects/vistomar.h"
#include "automation_bridge/session/type_description.h"
#include "automation_bridge/wrapper/help_text.h"

namespace {

constexpr std::string_view MethodsHelp = R"(
-- Supported methods:
Load( String PathToFile ) -- Loads the type library from the specified file
)";

constexpr std::string_view PropertiesHelp = R"(
-- Supported properties:
Name -- returns the name of the wrapped type library
GUID -- returns the GUID of the wrapped type library

)";

GUID GuidOf(ITypeLib& library) {
    // The attributes live until the end of this statement, so the GUID is copied out before they
    // are released.
    return CTLibAttr(library)->guid;
}

}  // namespace

void CTypeLibWrapper::Attach(void* payload) {
    typeLib = ComPtr<ITypeLib>(static_cast<ITypeLib*>(payload));
}

CXString CTypeLibWrapper::GetDisplayText() {
    CXString name = "ITypeLib";
    // A failure to read the name is ignored for display, whereas GetName throws on it.
    if (typeLib)
        GetTypeLibName(*typeLib, name);
    return DisplayText(name + ", " + DescribeReference(typeLib.Get()));
}

void CTypeLibWrapper::GetPropertyNames(CGrowArray<HostSymbol>& names) const {
    CSmartWrapper::GetPropertyNames(names);
    AppendNames(names, {Sym_Name, Sym_GUID});
}

bool CTypeLibWrapper::CallClassMethod(CRequest& request) {
    static constexpr Member<CTypeLibWrapper> Queries[] = {
        {Sym_Interface, &CTypeLibWrapper::Interface},
        {Sym_GetEnum, &CTypeLibWrapper::GetEnum},
    };
    static constexpr Member<CTypeLibWrapper> Actions[] = {{Sym_Load, &CTypeLibWrapper::Load}};
    return RunKeepingError(Queries, request) || Run(Actions, request);
}

bool CTypeLibWrapper::GetClassProperty(CRequest& request) {
    static constexpr Member<CTypeLibWrapper> Properties[] = {
        {Sym_Name, &CTypeLibWrapper::GetName},
        {Sym_GUID, &CTypeLibWrapper::GetGuid},
    };
    // The wrapper's own names go first, so a type called Name or GUID is hidden behind them.
    if (Run(Properties, request))
        return true;
    // Without a library the name is left unanswered; with one, even a failed lookup counts as
    // served, and the failure is reported as an error.
    if (!typeLib)
        return false;
    GetType(request);
    return true;
}

void CTypeLibWrapper::Interface(CRequest& request) {
    request.args.ExpectCount(0);
    CXString note;
    if (typeLib) {
        CVistomar vistomar(*this);
        // The browser is only asked to show the library if it is available, but its note goes into
        // the help text either way.
        if (vistomar)
            vistomar.Browse(GuidOf(*typeLib));
        note = vistomar.Note("type library");
    }
    const CXString help = Concatenate(HelpHeader("Type Library"), note, MethodsHelp, GetEnumHelp,
                                      PropertiesHelp, ErrorPropertiesHelp);
    request.result.SetTextRaw(help.c_str());
}

void CTypeLibWrapper::Load(CRequest& request) {
    request.args.ExpectCount(1);
    const std::wstring path = ToWide(request.args[0].ExpectText());
    ThrowIfFailed(LoadTypeLib(path.c_str(), typeLib.Receive()));
}

void CTypeLibWrapper::GetName(CRequest& request) {
    CXString name;
    if (typeLib)
        ThrowIfFailed(GetTypeLibName(*typeLib, name));
    request.result.SetText(name);
}

void CTypeLibWrapper::GetGuid(CRequest& request) {
    if (typeLib)
        request.result.SetTextRaw(GuidToText(GuidOf(*typeLib)).c_str());
}

void CTypeLibWrapper::GetType(CRequest& request) {
    const CBString name(LingoSymbolToAnsi(*hostValues, request.symbol));
    ComPtr<ITypeInfo> type;
    MEMBERID member = MEMBERID_NIL;
    // FindName takes the number of matches wanted and returns the number found, so this asks for
    // one and may come back as 0.
    USHORT found = 1;
    ThrowIfFailed(
        CallServer(typeLib, &ITypeLib::FindName, name.Get(), 0, type.Receive(), &member, &found));
    // A type's own name comes back with MEMBERID_NIL. Any other ID means that the name belongs to
    // a member inside a type, such as a constant of an enumeration, which is no type to wrap.
    if (found == 0 || member != MEMBERID_NIL)
        return SetErrorText("Failed to find the specified name in the type library");
    // The new wrapper gets the type but no instance.
    RequireMade(NewTypedObjectWrapperValue(*this, type.Get(), nullptr, request.result, &settings),
                Sym_Object);
}
