/*
 * Loads a library from its file, finds its exports and then learns from the library itself what it
 * offers: first its table of classes, then the method table that it registers. An instance is made
 * by looking up, in that first table, the class that offers the wanted interface. One script is
 * shared and kept until it is dropped or the library goes.
 */
#include "standin_host/library.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "host/method_table.h"
#include "standin_host/host.h"
#include "standin_host/ledger.h"

namespace standin {
namespace {

std::filesystem::path LibraryPath(const std::string& name) {
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    const auto folder = std::filesystem::path(program).parent_path() / XTRAS_FROM_PROGRAMS;
    return (folder / (name + ".x32")).lexically_normal();
}

template <class Function>
void FindExport(HMODULE module, const std::string& name, Function& function) {
    function =
        reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name.c_str())));
    if (!function)
        throw std::runtime_error(name + " is not exported");
}

}  // namespace

Library::Library(const std::string& name)
    : name(name), module(LoadLibraryW(LibraryPath(name).c_str())) {
    if (!module)
        throw std::runtime_error("cannot load " + LibraryPath(name).string());
    FindExport(Module(), "DllGetClassForm", exports.getClassForm);
    FindExport(Module(), "DllGetClassInfo", exports.getClassInfo);
    FindExport(Module(), "DllGetInterface", exports.getInterface);
    FindExport(Module(), "DllGetClassObject", exports.getClassObject);
    FindExport(Module(), "DllCanUnloadNow", exports.canUnloadNow);
    // The classes come first: reading the method table creates the registering object, whose class
    // is looked up among them.
    ReadClasses();
    ReadMethodTable();
}

Library::~Library() {
    // The shared script is an instance from this library, so it has to go before the library is
    // asked whether it can be unloaded.
    DropSharedScript();
    if (exports.canUnloadNow() != S_OK)
        Ledger::Get().Fault(name + " is still in use");
}

std::vector<RegistryEntry> Library::Register() const {
    return RunRegister(*Create<IMoaRegister>());
}

const Method* Library::FindMethod(Name method) const {
    const auto found = methods.find(method);
    return found == methods.end() ? nullptr : &found->second;
}

InterfacePtr<IMoaMmXScript> Library::NewScript() const {
    auto script = Create<IMoaMmXScript>();
    InterfacePtr<IXtraAttach> attach;
    // A script without this interface is used as it is; one that has it must attach without an
    // error.
    if (attach.QueryFrom(*script) == S_OK)
        ThrowIfScriptFailed(attach->AttachHost());
    return script;
}

IMoaMmXScript& Library::SharedScript() {
    if (!sharedScript)
        sharedScript = NewScript();
    return *sharedScript;
}

void Library::ReadClasses() {
    IHostAllocator& allocator = Host::Current().ServiceFor<IHostAllocator>();
    ClassInfoEntry* entries = nullptr;
    ThrowIfScriptFailed(exports.getClassInfo(&allocator, &entries));
    for (const ClassInfoEntry* entry = entries; entry->classId != GUID{}; ++entry)
        classes.push_back(*entry);
    allocator.FreeBlock(entries);
}

void Library::ReadMethodTable() {
    // The table is taken from the entry that was added last; a missing key throws.
    methodTableText = Register().back().values.at(MethodTableKey);
    std::istringstream lines(methodTableText);
    std::int32_t selector = 0;
    for (std::string line; std::getline(lines, line);) {
        if (!DeclaresMethod(line))
            continue;
        // In "* beep integer n" the name starts at 2 and the next space is at 6, which gives
        // "beep". Without a further space the name runs to the end of the line.
        const std::size_t start = line.find_first_not_of("*+ ");
        const Name method(line.substr(start, line.find(' ', start) - start));
        // Selectors number the declaring lines from 0. A repeated name keeps its first entry but
        // still uses up a number.
        methods.emplace(method, Method{selector++, line.starts_with('*'), line});
    }
}

const GUID& Library::ClassOffering(const GUID& interfaceId) const {
    const auto found = std::ranges::find_if(
        classes, [&](const ClassInfoEntry& entry) { return entry.interfaceId == interfaceId; });
    return found != classes.end() ? found->classId : throw ScriptError(HostErrNoInterface);
}

}  // namespace standin
