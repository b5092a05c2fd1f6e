#include "tests/automation_bridge/movie.h"

#include <array>

#include "host/interface_ptr.h"

// Makes freed BSTRs go back to the heap at once. No header declares it.
extern "C" void __cdecl SetOaNoCache();

namespace {

int HeapBlocksInUse() {
    constexpr DWORD MostHeaps = 64;
    std::array<HANDLE, MostHeaps> heaps{};
    const DWORD heapCount = GetProcessHeaps(MostHeaps, heaps.data());
    int blocks = 0;
    for (const HANDLE heap : std::span(heaps).first(std::min(heapCount, MostHeaps))) {
        HeapLock(heap);
        for (PROCESS_HEAP_ENTRY entry{}; HeapWalk(heap, &entry);)
            blocks += (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0;
        HeapUnlock(heap);
    }
    return blocks;
}

}  // namespace

WatchedServer::WatchedServer()
    : objectsBefore(server.liveObjects), typeReferencesBefore(ReferencesTo(*server.typeLibrary)) {
    SetOaNoCache();
}

// What one test has leaked is not held against the next.
WatchedServer::~WatchedServer() {
    static_cast<Script&>(server) = {};
    CHECK(server.liveObjects == objectsBefore);
    CHECK(ReferencesTo(*server.typeLibrary) == typeReferencesBefore);
}

void WatchedServer::fail(const std::string& operation, HRESULT code) const {
    server.before[operation] = [code] { return code; };
}

std::string WatchedServer::takeOperations() const {
    std::string all;
    for (const std::string& operation : std::exchange(server.operations, {}))
        all += (all.empty() ? "" : ", ") + operation;
    return all;
}

std::string WatchedServer::serverFile() {
    char name[MAX_PATH];
    return {name, GetModuleFileNameA(GetModuleHandleA("fixture_server.dll"), name, MAX_PATH)};
}

// What a test gave the server to run may refer to the test's variables, which are gone.
Movie::~Movie() {
    server.onInvoke = nullptr;
    server.before.clear();
    server.afterDestruction = nullptr;
}

Value Movie::create(const std::string& progId) const {
    const Value object = tamberlo.call("CreateObject", progId);
    REQUIRE_MESSAGE(object.kind() == HostValueObject, progId, ": ", object);
    return object;
}

Variant Movie::toCom(const Value& value, Value probe) const {
    Variant received;
    server.onInvoke = [&](const Invocation& invocation) {
        return VariantCopyInd(&received, &invocation.parameters.rgvarg[0]);
    };
    (probe.isVoid() ? create() : probe).call("Echo", value);
    server.onInvoke = nullptr;
    return received;
}

Value Movie::fromCom(Variant variant, Value probe) const {
    server.onInvoke = [&](const Invocation& invocation) {
        *invocation.result = variant.Detach();
        return S_OK;
    };
    const Value received = (probe.isVoid() ? create() : probe).call("Echo");
    server.onInvoke = nullptr;
    return received;
}

void Movie::checkLeavesNothing(const std::function<void()>& statement) {
    constexpr int Rounds = 20;
    const auto blocksAfter = [&](int rounds) {
        for (; rounds > 0; --rounds)
            statement();
        server.operations.clear();
        messages.clear();
        return HeapBlocksInUse();
    };
    // The first round fills the caches; a leak then costs at least a block in every round.
    const int before = blocksAfter(1);
    const int growth = blocksAfter(Rounds) - before;
    CHECK(growth < Rounds / 2);
}

std::ostream& operator<<(std::ostream& out, const Failure& failure) {
    return out << "0x" << std::hex << failure.code << std::dec << " \"" << failure.text << '"';
}

Failure FailureOf(const Value& wrapper) {
    const Failure failure{wrapper.get("LastErrorCode").integer(), wrapper.get("LastError").text()};
    CHECK(wrapper.get("Failed") == (failure != NoFailure));
    CHECK(wrapper.get("Succeeded") == (failure == NoFailure));
    return failure;
}

Failure SystemFailure(HRESULT code) {
    constexpr DWORD LongestText = 512;
    std::string text(LongestText, '\0');
    text.resize(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               code, 0, text.data(), LongestText, nullptr));
    text.erase(text.find_last_not_of("\r\n") + 1);
    return {code, text.empty() ? "Operation failed." : text};
}

bool IsCrash(const Failure& failure, std::string_view name) {
    constexpr std::string_view Start = "Exception: 0x";
    constexpr std::size_t AddressEnd = Start.size() + 2 * sizeof(void*);
    // A recorded text never ends with a line break.
    const std::string rest = name.empty() ? "" : "\n" + std::string(name);
    const std::string& text = failure.text;
    return failure.code == 0 && text.starts_with(Start) && text.size() >= AddressEnd &&
           text.find_first_not_of("0123456789abcdef", Start.size()) >= AddressEnd &&
           text.substr(AddressEnd) == rest;
}

Value Variable(Value content) {
    return ScriptObject({{"Value", std::move(content)}});
}

Value Named(const std::vector<std::pair<Name, Value>>& arguments) {
    const Value list = PropList();
    for (const auto& [name, value] : arguments)
        list.addProp(Symbol(name), value);
    return list;
}

ULONG ReferencesTo(IUnknown& object) {
    return InterfacePtr(&object).Detach()->Release();
}

bool ListsProperties(const Value& wrapper, const std::vector<Name>& own) {
    const Value names = List(Symbol("DebugMode"), Symbol("CodePage"));
    for (const Name name : own)
        names.append(Symbol(name));
    return wrapper.call("dbxPropList") == names;
}
