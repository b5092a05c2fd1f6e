#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/extension_interfaces.h"
#include "host/interface_ptr.h"
#include "host/windows_handle.h"
#include "standin_host/instance.h"
#include "standin_host/registry.h"
#include "standin_host/value.h"

namespace standin {

struct Exports {
    decltype(&DllGetClassForm) getClassForm;
    decltype(&DllGetClassInfo) getClassInfo;
    decltype(&DllGetInterface) getInterface;
    decltype(&DllGetClassObject) getClassObject;
    decltype(&DllCanUnloadNow) canUnloadNow;
};

constexpr std::int32_t NewSelector = 0;

// One line of a registered method table.
struct Method {
    std::int32_t selector;
    bool isGlobal;  // takes no `me`
    std::string line;
};

// A built library, loaded and registered as the host does it. Failures throw.
class Library {
public:
    // Loads <name>.x32 from the folder into which the libraries are built.
    explicit Library(const std::string& name);
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    // A library that is still in use is a fault in the ledger.
    ~Library();

    HMODULE Module() const { return module.Get(); }
    const Exports& Exported() const { return exports; }
    // Without the entry that ends them.
    const std::vector<ClassInfoEntry>& Classes() const { return classes; }

    // Has the library register itself, as it did when it was loaded.
    std::vector<RegistryEntry> Register() const;
    const std::string& MethodTableText() const { return methodTableText; }
    const std::map<Name, Method>& Methods() const { return methods; }
    const Method* FindMethod(Name method) const;

    // An interface of a new instance of the class that offers it.
    template <class Interface>
    InterfacePtr<Interface> Create() const {
        InterfacePtr<Interface> object;
        ThrowIfScriptFailed(
            object.QueryFrom(*CreateInstance(exports, ClassOffering(Interface::Iid))));
        return object;
    }

    InterfacePtr<IMoaMmXScript> NewScript() const;
    // The instance behind global functions and xtra("Name"), made when it is first needed.
    IMoaMmXScript& SharedScript();
    void DropSharedScript() { sharedScript.Reset(); }

private:
    void ReadClasses();
    void ReadMethodTable();
    const GUID& ClassOffering(const GUID& interfaceId) const;

    std::string name;
    OwnedModule module;
    Exports exports{};
    std::vector<ClassInfoEntry> classes;
    std::string methodTableText;
    std::map<Name, Method> methods;
    InterfacePtr<IMoaMmXScript> sharedScript;
};

}  // namespace standin
