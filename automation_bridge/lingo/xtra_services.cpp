#include "automation_bridge/lingo/xtra_services.h"

#include "automation_bridge/lingo/host_text.h"

namespace {

constexpr std::int32_t CodeOfPlainText = -1;

// The kinds of stage that have a window of Windows.
bool HasNativeWindow(const StageWindowInfo& stage) {
    return stage.kind == 1 || stage.kind == 2;
}

}  // namespace

CXtraServices::CXtraServices(InstanceHeader& instance)
    : hostCallback(*instance.hostCallback), owner(instance) {
    const auto query = [this](auto&... services) { (services.QueryFrom(hostCallback), ...); };
    query(hostValues, hostDates, hostUtilities, hostLists, hostRuntime, hostMemberUtils,
          hostObjectValues, hostObjectValues2, hostWindows, hostMedia, hostHandles);
}

bool CXtraServices::InvokeHandler(HostSymbol handler, std::initializer_list<HostValue> args,
                                  CValueHolder* result) const {
    // Recursion through the bridge always passes here, and ends here before the stack does.
    if (!hostRuntime || !HasStackToSpare())
        return false;
    const auto invoke = [&](HostValue* answer) {
        return hostRuntime->InvokeHandler(handler, args.size(), args.begin(), answer);
    };
    return (result ? result->TryMake(invoke) : invoke(nullptr)) == S_OK;
}

void CXtraServices::WriteMessage(std::string_view text) const {
    if (hostUtilities)
        hostUtilities->WriteMessage(ToLingoText(text).c_str());
}

HWND CXtraServices::GetAppWindow() const {
    HWND first = nullptr;
    HWND application = nullptr;
    if (hostWindows)
        hostWindows->GetHostWindows(&first, &application);
    return application;
}

HWND CXtraServices::GetStageWindow() const {
    ComPtr<IHostMovie> movie;
    ComPtr<IHostStage> stage;
    StageWindowInfo info{};
    const bool known = hostRuntime && hostRuntime->CurrentMovie(movie.Receive()) == S_OK &&
                       movie->StageObject(stage.Receive()) == S_OK &&
                       stage->FillWindowInfo(&info) == S_OK;
    return known && HasNativeWindow(info) ? info.window : nullptr;
}

void CXtraServices::SetError(std::int32_t code, const char* text) {
    Failed = true;
    LastErrorCode = code;
    LastError = *text ? WithoutTrailingLineBreaks(text) : "Unspecified error";
}

void CXtraServices::SetErrorText(const char* text) {
    SetError(CodeOfPlainText, text);
}

void CXtraServices::SetErrorById(UINT stringId) {
    SetError(stringId, LoadModuleString(stringId).c_str());
}

void CXtraServices::ClearError() {
    Failed = false;
    LastErrorCode = 0;
    LastError.clear();
}
