#pragma once

#include <array>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "host/application_services.h"
#include "host/windows_handle.h"
#include "standin_host/library.h"
#include "standin_host/value.h"

namespace standin {

// Which host to play.
struct Profile {
    std::string product = "Director";
    std::string version = "11.5";
    std::string movieFolder = "C:\\";  // what "@" stands for; it ends with a separator
    std::int32_t imageRowAlignment = 4;
    std::int32_t stageWindowKind = 1;
    // Fills memory with patterns, watches its ends and lends copies of texts. Benchmarks do
    // without.
    bool strict = true;
};

class AnyService {
public:
    virtual ~AnyService() = default;
    // A reference for a library if this is the service with that ID, else null.
    virtual void* LendAs(const GUID& interfaceId) = 0;
};

// Plays the host for the libraries that it loads, and reaches them only as the real one would.
// There is one at a time. As with Value, what a script could do itself is in lower case.
class Host {
public:
    explicit Host(Profile profile = {});
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    ~Host();

    static Host& Current() { return *current; }

    Library& Load(const std::string& name);
    // Releases every object, unloads the libraries and returns what the ledger holds against them.
    std::vector<std::string> Close();

    // A global function of a loaded library, or a handler of the movie.
    template <class... Args>
    Value call(Name function, Args&&... args) {
        const std::array<Value, sizeof...(Args)> all{Value(std::forward<Args>(args))...};
        return apply(function, all);
    }
    Value apply(Name function, std::span<const Value> args);
    Value xtra(const std::string& name);
    // Gives the movie a handler.
    void on(Name handler, Handler body) { handlers[handler] = std::move(body); }

    // From now on the host does not have this service.
    template <class Interface>
    void Withhold() {
        withheld.push_back(Interface::Iid);
    }
    // The operation of that name ("OpenPixels") fails with HostErrGeneric until it is allowed.
    void Refuse(const std::string& operation) { refused.insert(operation); }
    void Allow(const std::string& operation) { refused.erase(operation); }
    // The n-th allocation from now fails: of a block, a handle, a counted value, a place in a list,
    // a borrowed text or a host object.
    void FailAllocation(int n) { allocationsToFailure = n; }
    // Calls that off, and tells whether it had happened.
    bool StopFailing() { return std::exchange(allocationsToFailure, 0) == 0; }

    HWND AppWindow();
    HWND StageWindow();

    // For the services, and for benchmarks that call them directly.

    template <class Interface>
    Interface& ServiceFor() {
        auto* service = static_cast<Interface*>(LendService(Interface::Iid));
        service->Release();
        return *service;
    }
    IHostCallback& Callback();
    bool Refuses(const char* operation) const {
        return !refused.empty() && refused.contains(operation);
    }
    // Throws std::bad_alloc when this is the allocation that is to fail.
    void CountAllocation(std::size_t size = 0);
    void GetWindows(HWND& first, HWND& application);

    Profile profile;
    std::vector<std::string> messages;  // the Message window
    std::size_t largestAllocation = 0;  // of the blocks and handles asked for

private:
    class CallbackService;
    void* LendService(const GUID& interfaceId);

    static inline Host* current = nullptr;
    std::vector<std::unique_ptr<AnyService>> services;
    std::unique_ptr<CallbackService> callback;
    std::map<std::string, Library> libraries;
    std::map<Name, Handler> handlers;
    std::vector<GUID> withheld;
    std::set<std::string, std::less<>> refused;
    int allocationsToFailure = 0;
    OwnedWindow appWindow;
    OwnedWindow stageWindow;
};

}  // namespace standin
