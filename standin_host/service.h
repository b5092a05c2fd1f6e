#pragma once

#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "host/application_services.h"
#include "standin_host/host.h"
#include "standin_host/ledger.h"
#include "standin_host/value.h"

// What the host's services have in common, and the functions that make them.
namespace standin {

// A host object whose references the ledger follows under `name`. The host owns the object.
template <class Interface>
class Service : public Interface, public AnyService {
public:
    explicit Service(const std::string& name) : references(Ledger::Get()[name]) {}

    HRESULT __stdcall QueryInterface(const GUID*, void** object) override {
        *object = nullptr;
        return HostErrNoInterface;
    }
    ULONG __stdcall AddRef() final {
        references.Lend();
        return references.Outstanding();
    }
    ULONG __stdcall Release() final {
        references.Return();
        return references.Outstanding();
    }

    // A reference that the library must release.
    Interface* Lend() {
        AddRef();
        return this;
    }

private:
    void* LendAs(const GUID& interfaceId) final {
        return interfaceId == Interface::Iid ? Lend() : nullptr;
    }

    Ledger::Account& references;
};

// Runs the operation of that name for a library, which gets a code and never an exception.
template <class Body>
HRESULT Serve(const char* operation, Body&& body) noexcept {
    try {
        if (Host::Current().Refuses(operation))
            return HostErrGeneric;
        body();
        return S_OK;
    } catch (const ScriptError& error) {
        return error.code;
    } catch (const std::bad_alloc&) {
        return HostErrOutOfMemory;
    } catch (const std::exception& error) {
        Ledger::Get().Fault(std::string(operation) + ": " + error.what());
    } catch (...) {
        Ledger::Get().Fault(std::string(operation) + ": an exception");
    }
    return HostErrException;
}

// The same for an operation that allocates a value and lends it to the library.
template <class Maker>
HRESULT ServeNew(const char* operation, HostValue* out, Maker&& make) noexcept {
    return Serve(operation, [&] {
        Host::Current().CountAllocation();
        *out = make().Lend();
    });
}

// Copies as much as fits, and a terminator.
inline void CopyInto(std::string_view text, char* buffer, std::int32_t size) {
    if (size > 0)
        buffer[text.copy(buffer, size - 1)] = '\0';
}

using Services = std::vector<std::unique_ptr<AnyService>>;

void AddValueServices(Services& services);
void AddMemoryServices(Services& services);
void AddMediaServices(Services& services);
void AddMovieServices(Services& services);

// A handle for the library to dispose of, and the bytes of one that it hands over.
HostHandle LendHandle(std::string_view bytes);
std::string TakeOverHandle(HostHandle handle);

}  // namespace standin
