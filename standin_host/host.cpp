#include "standin_host/host.h"

#include <algorithm>

#include "standin_host/cells.h"
#include "standin_host/service.h"

namespace standin {
namespace {

HWND MakeWindow(const wchar_t* title) {
    constexpr int Size = 200;
    // Without WS_VISIBLE the window exists but is not shown.
    return CreateWindowW(L"STATIC", title, WS_POPUP, 0, 0, Size, Size, nullptr, nullptr, nullptr,
                         nullptr);
}

}  // namespace

class Host::CallbackService final : public Service<IHostCallback> {
public:
    CallbackService() : Service("IHostCallback") {}

    HRESULT __stdcall QueryInterface(const GUID* interfaceId, void** object) override {
        Host& host = Current();
        // Only requests made here respect the withheld list. ServiceFor goes straight to
        // LendService, so the host itself still reaches a withheld service.
        const bool isWithheld = std::ranges::count(host.withheld, *interfaceId) > 0;
        *object = isWithheld ? nullptr : host.LendService(*interfaceId);
        return *object ? S_OK : HostErrNoInterface;
    }

    HRESULT __stdcall CreateHostObject(const GUID* classId, const GUID* interfaceId,
                                       void** object) override {
        *object = nullptr;
        return Serve(__func__, [&] {
            Current().CountAllocation();
            const InterfacePtr<IMoaUnknown> created = Create(*classId);
            ThrowIfScriptFailed(created->QueryInterface(interfaceId, object));
        });
    }

private:
    InterfacePtr<IMoaUnknown> Create(const GUID& classId) {
        // The callback object stands in for an instance, and its QueryInterface then lends the
        // service that was asked for.
        if (classId == IHostFileSpec::ClassId)
            return InterfacePtr<IMoaUnknown>(this);
        for (const auto& [name, library] : Current().libraries) {
            if (std::ranges::count(library.Classes(), classId, &ClassInfoEntry::classId) > 0)
                return CreateInstance(library.Exported(), classId);
        }
        throw ScriptError(HostErrNoClass);
    }
};

Host::Host(Profile profile)
    : profile(std::move(profile)), callback(std::make_unique<CallbackService>()) {
    // Throwing from the constructor skips the destructor, so the first host stays current.
    if (current)
        throw std::logic_error("there is a host already");
    AddValueServices(services);
    AddMemoryServices(services);
    AddMediaServices(services);
    AddMovieServices(services);
    current = this;
}

Host::~Host() {
    // Must come before current is cleared, since library code that runs during closing may still
    // call Current.
    Close();
    current = nullptr;
}

Library& Host::Load(const std::string& name) {
    // A second load of the same name returns the first library. Map elements never move, so the
    // pointers that xtra cells keep stay valid until Close.
    return libraries.try_emplace(name, name).first->second;
}

std::vector<std::string> Host::Close() {
    refused.clear();
    StopFailing();
    std::exchange(handlers, {});
    // Objects let go of their interfaces before the libraries are unloaded. What is still lent
    // after that counts as never released.
    Heap::Get().AbandonAll();
    libraries.clear();
    Heap::Get().Reclaim();
    return Ledger::Get().Settle();
}

Value Host::apply(Name function, std::span<const Value> args) {
    // Libraries are asked first, so a global method hides a movie handler of the same name.
    for (auto& [name, library] : libraries) {
        const Method* method = library.FindMethod(function);
        if (method && method->isGlobal)
            return RunCall(library.SharedScript(), method->selector, args);
    }
    const auto found = handlers.find(function);
    if (found == handlers.end())
        throw ScriptError(HostErrMethodNotFound);
    // A copy, since a handler may replace itself.
    return Handler(found->second)(args);
}

Value Host::xtra(const std::string& name) {
    return Value(std::make_unique<XtraCell>(Load(name), InterfacePtr<IMoaMmXScript>()));
}

HWND Host::AppWindow() {
    if (!appWindow)
        appWindow.Reset(MakeWindow(L"Application"));
    return appWindow.Get();
}

HWND Host::StageWindow() {
    if (!stageWindow)
        stageWindow.Reset(MakeWindow(L"Stage"));
    return stageWindow.Get();
}

IHostCallback& Host::Callback() {
    return *callback;
}

void Host::CountAllocation(std::size_t size) {
    largestAllocation = std::max(largestAllocation, size);
    // Zero means that no failure is planned. After FailAllocation(3) the third call throws, and
    // later ones succeed because the count stays at zero.
    if (allocationsToFailure > 0 && --allocationsToFailure == 0)
        throw std::bad_alloc();
}

void Host::GetWindows(HWND& first, HWND& application) {
    first = StageWindow();
    application = AppWindow();
}

// The caller receives a reference and must release it.
void* Host::LendService(const GUID& interfaceId) {
    for (const auto& service : services) {
        if (void* lent = service->LendAs(interfaceId))
            return lent;
    }
    return nullptr;
}

}  // namespace standin
