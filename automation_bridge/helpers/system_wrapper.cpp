/*
 * Gives Lingo scripts access to system facts and services: running objects, host windows, keyboard
 * layouts and locale settings. The class keeps no state of its own here; each handler asks Windows
 * or the host anew and writes the answer into the request. Handles cross into Lingo as integers
 * through AsInteger, and layout handles come back through ExpectLayout. Structured answers are
 * property lists, whose numeric parts are filled in by AddNumbers.
 */
#include "automation_bridge/helpers/system_wrapper.h"

#include "automation_bridge/helpers/running_objects.h"
#include "automation_bridge/wrapper/help_text.h"

namespace {

constexpr std::string_view MembersHelp =
    "-- Supported methods:\n"
    "GetRunningObjectTable( strDisplayNameFilter, strNameFilter ) -- returns the filtered list of scriptable running objects\n"
    "  -- If filters are specified, only entries that contain these strings will be returned by the list\n"
    "\n"
    "-- Supported properties:\n"
    "ProcessId -- the Id of the current process\n"
    "StageHWND -- the window handle (HWND) of the stage\n"
    "AppHWND -- the window handle (HWND) of the top-level application window\n"
    "\n"
    "-- Keyboard layout and language support:\n"
    "ActivateKeyboardLayout integer hkl -- Sets the current keyboard layout\n"
    "-- hkl can be one of the loaded layouts or language identifiers\n"
    "-- returns the previous layout handle (hkl) or 0 if activation failed\n"
    "LoadKeyboardLayout string layoutName -- Loads the specified keyboard layout\n"
    "-- layoutName can be \"00000409\" for U.S. English, \"00010409\" for U.S. English (Dvorak) and so on. \n"
    "LoadKeyboardLayout integer languageId, optional integer physicalLayoutHandle = 0 -- Loads the specified keyboard layout\n"
    "-- returns the HKL of the loaded keyboard layout\n"
    "-- Note: loaded layout is installed at system level use UnloadKeyboardLayout to revert user's settings\n"
    "UnloadKeyboardLayout integer hkl -- Unloads the specified keyboard layout\n"
    "\n"
    "\n"
    "KeyboardLayout -- returns the property list with the active keyboard layout details\n"
    "-- Something like: [#LayoutName: \"00000409\", #LanguageId: 1033, #PhysicalLayout: 1033, #HKL: 67699721]\n"
    "KeyboardLayoutList -- returns a list of currently loaded keyboard layouts\n"
    "-- Every list entry is the property list in a form: [#LanguageIdHex: \"0409\", #LanguageId: 1033, #PhysicalLayout: 1033, #HKL: 67699721]\n"
    "-- Use its #HKL property or LanguageId value in ActivateKeyboardLayout method to activate the specific layout\n"
    "DefaultLocaleInfo -- returns the property list with some useful information regarding system regional settings\n"
    "-- It is something like: [#SystemDefaultLanguageID: 1049, #UserDefaultLanguageID: 1049, #SystemDefaultLocaleID: 1049, #UserDefaultLocaleID: 1049, #ANSICodePage: 1251, #OEMCodePage: 866]\n";

// Lingo integers have 32 bits, and window handles carry no more than that. The result is signed,
// so a layout handle with its top bit set, such as F0020409, shows as a negative number.
std::int32_t AsInteger(const void* handle) {
    return reinterpret_cast<std::intptr_t>(handle);
}

// The reverse of AsInteger for layouts: an integer that a script got from HKL or from
// LoadKeyboardLayout becomes the handle again. It also checks that there is exactly one argument.
HKL ExpectLayout(const CArguments& args) {
    args.ExpectCount(1);
    return reinterpret_cast<HKL>(args[0].ExpectInteger());
}

// VOID counts as an empty filter, so a script can skip the first filter and still give the second.
CXString ExpectFilter(const CValueRef& filter) {
    return filter.Is(HostValueVoid) ? "" : filter.ExpectText();
}

}  // namespace

bool CSystemWrapper::CallClassMethod(CRequest& request) {
    static constexpr Member<CSystemWrapper> Methods[] = {
        {Sym_Interface, &CSystemWrapper::Interface},
        {Sym_GetRunningObjectTable, &CSystemWrapper::ListRunningObjects},
        {Sym_ActivateKeyboardLayout, &CSystemWrapper::ActivateLayout},
        {Sym_LoadKeyboardLayout, &CSystemWrapper::LoadLayout},
        {Sym_UnloadKeyboardLayout, &CSystemWrapper::UnloadLayout},
    };
    return Run(Methods, request);
}

bool CSystemWrapper::GetClassProperty(CRequest& request) {
    static constexpr Member<CSystemWrapper> Properties[] = {
        {Sym_ProcessId, &CSystemWrapper::GetProcessId},
        {Sym_StageHWND, &CSystemWrapper::GetHostWindow},
        {Sym_AppHWND, &CSystemWrapper::GetHostWindow},
        {Sym_KeyboardLayout, &CSystemWrapper::GetLayout},
        {Sym_KeyboardLayoutList, &CSystemWrapper::GetLayoutList},
        {Sym_DefaultLocaleInfo, &CSystemWrapper::GetDefaultLocaleInfo},
    };
    // No property here takes an index, so a request with one is refused.
    return request.args.Count() == 0 && Run(Properties, request);
}

void CSystemWrapper::Interface(CRequest& request) {
    AnswerHelp(request, HelpHeader("System"), MembersHelp);
}

void CSystemWrapper::ListRunningObjects(CRequest& request) {
    request.args.ExpectCount(0, 2);
    const CXString displayNameFilter = ExpectFilter(request.args[0]);
    const CXString nameFilter = ExpectFilter(request.args[1]);

    const CListRef list = CListRef::NewList(*this, request.result);
    // The callback captures by reference, which holds because VisitRunningObjects calls it before
    // returning and does not keep it.
    VisitRunningObjects(displayNameFilter, nameFilter, [&](const RunningObject& object) {
        CValueHolder entryValue = NewValue();
        // Each running object becomes a property list with DisplayName, Name and Object, where
        // Object is an automation wrapper around its IDispatch.
        const CListRef entry = CListRef::NewPropList(*this, entryValue);
        CValueHolder item = NewValue();
        item.SetText(object.displayName);
        entry.AddProp(session->GetSymbol(Sym_DisplayName), item);
        item.SetText(object.name);
        entry.AddProp(session->GetSymbol(Sym_Name), item);
        RequireMade(NewAutomationWrapperValue(*this, object.dispatch.Get(), item, &settings),
                    Sym_Object);
        entry.AddProp(session->GetSymbol(Sym_Object), item);
        list.Append(entryValue);
    });
}

void CSystemWrapper::ActivateLayout(CRequest& request) {
    // Answers with the layout that was active before, or 0 when the change failed. Unlike loading
    // and unloading, a failure here raises no error.
    request.result.SetInteger(AsInteger(ActivateKeyboardLayout(ExpectLayout(request.args), 0)));
}

// Accepts either a layout name as text or a language number with an optional physical layout
// number, and brings both to the name that Windows expects.
void CSystemWrapper::LoadLayout(CRequest& request) {
    request.args.ExpectCount(1, 2);
    const CValueRef first = request.args[0];
    const bool isNamed = first.Is(HostValueString);
    const std::int32_t languageId = isNamed ? 0 : first.ExpectInteger();
    // Read in both forms, so a second argument of a wrong type is refused even when the first one
    // is a name.
    const std::int32_t physicalLayout = request.args[1].ExpectIntegerOrVoid().value_or(0);
    CXString name = isNamed ? first.ToText() : "";
    // The name has eight hexadecimal digits, the physical layout before the language: 1033 alone
    // gives "00000409", and 1033 with 1 gives "00010409". The format pads to four digits but does
    // not cut, so both numbers must lie between 0 and 65535. Empty text comes here too, with 0 for
    // the language.
    if (name.empty())
        name = Format("%04X%04X", physicalLayout, languageId);

    // KLF_SUBSTITUTE_OK lets the user's own settings put another layout in place of the named one,
    // so the handle returned need not match the name.
    const HKL layout = LoadKeyboardLayoutA(name.c_str(), KLF_SUBSTITUTE_OK | KLF_REPLACELANG);
    if (!layout)
        ThrowLastError();
    request.result.SetInteger(AsInteger(layout));
}

void CSystemWrapper::UnloadLayout(CRequest& request) {
    // Success leaves the result as it is, and a failure is thrown with the Windows error.
    ThrowLastErrorIfFalse(UnloadKeyboardLayout(ExpectLayout(request.args)));
}

void CSystemWrapper::GetProcessId(CRequest& request) {
    request.result.SetInteger(GetCurrentProcessId());
}

// Serves both StageHWND and AppHWND, and the name in the request decides which window is answered.
void CSystemWrapper::GetHostWindow(CRequest& request) {
    request.result.SetInteger(
        AsInteger(request.name == Sym_StageHWND ? GetStageWindow() : GetAppWindow()));
}

void CSystemWrapper::GetLayout(CRequest& request) {
    // Starts as empty text, so that a failed call leaves an empty LayoutName and not random bytes.
    char name[KL_NAMELENGTH] = "";
    GetKeyboardLayoutNameA(name);
    // Thread 0 stands for the calling thread, so this is the layout of the thread that runs the
    // script.
    request.result.Take(DescribeLayout(GetKeyboardLayout(0), "LayoutName", name));
}

void CSystemWrapper::GetLayoutList(CRequest& request) {
    CGrowArray<HKL> layouts;
    // With a size of 0 the function stores nothing and answers how many layouts there are.
    layouts.SetSize(GetKeyboardLayoutList(0, nullptr));
    // Skipped for an empty array, as a size of 0 would ask for the count again. The second SetSize
    // keeps only the entries that were really filled in.
    if (!layouts.IsEmpty())
        layouts.SetSize(GetKeyboardLayoutList(layouts.GetSize(), layouts.data()));
    const CListRef list = CListRef::NewList(*this, request.result);
    // The list has no layout names, because Windows gives the name only for the active layout. The
    // language is shown in hexadecimal instead, so 1033 becomes "0409".
    for (const HKL layout : layouts)
        list.Append(DescribeLayout(layout, "LanguageIdHex", Format("%04X", LOWORD(layout))));
}

void CSystemWrapper::GetDefaultLocaleInfo(CRequest& request) {
    AddNumbers(CListRef::NewPropList(*this, request.result),
               {{"SystemDefaultLanguageID", GetSystemDefaultLangID()},
                {"UserDefaultLanguageID", GetUserDefaultLangID()},
                {"SystemDefaultLocaleID", GetSystemDefaultLCID()},
                {"UserDefaultLocaleID", GetUserDefaultLCID()},
                {"ANSICodePage", GetACP()},
                {"OEMCodePage", GetOEMCP()}});
}

// Adds the numbers in the order given, behind whatever the list already holds.
void CSystemWrapper::AddNumbers(const CListRef& list, NamedNumbers numbers) const {
    CValueHolder item = NewValue();
    for (const auto& [key, number] : numbers) {
        item.SetInteger(number);
        list.AddPropByName(key, item);
    }
}

// Builds the property list shared by KeyboardLayout and KeyboardLayoutList. They differ only in
// the first entry, whose key and text the caller supplies.
CValueHolder CSystemWrapper::DescribeLayout(HKL layout, const char* labelKey,
                                            const CXString& label) const {
    CValueHolder description = NewValue();
    const CListRef list = CListRef::NewPropList(*this, description);
    CValueHolder text = NewValue();
    text.SetText(label);
    list.AddPropByName(labelKey, text);
    // The low half of a layout handle is the language and the high half the physical layout. The
    // handle 67699721 is 04090409 in hexadecimal, so both halves give 1033.
    AddNumbers(list, {{"LanguageId", LOWORD(layout)},
                      {"PhysicalLayout", HIWORD(layout)},
                      {"HKL", AsInteger(layout)}});
    return description;
}
