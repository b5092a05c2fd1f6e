// The services for blocks and handles.

#include <unordered_map>

#include "standin_host/guarded_bytes.h"
#include "standin_host/service.h"

namespace standin {
namespace {

// Memory that is lent out, known by its address.
class LentMemory {
public:
    explicit LentMemory(const std::string& name) : name(name), account(Ledger::Get()[name]) {}

    std::span<char> Lend(std::size_t size) {
        Host::Current().CountAllocation(size);
        GuardedBytes memory(size, Host::Current().profile.strict);
        const std::span<char> bytes = memory.Bytes();
        // The span was taken before the move and is still used as the key and the result, so
        // moving GuardedBytes must leave its memory where it is.
        lent.emplace(bytes.data(), Loan{std::move(memory)});
        account.Lend();
        return bytes;
    }

    // The locks are counted for handles alone; for blocks the count stays at 0.
    struct Loan {
        GuardedBytes memory;
        int locks = 0;
    };

    // An address that is not lent out throws, and so becomes a fault in the ledger.
    Loan& operator[](const void* address) {
        const auto found = lent.find(address);
        return found != lent.end() ? found->second
                                   : throw std::logic_error("not one of the " + name + " lent out");
    }

    // An unknown address throws before anything changes. A locked one is reported but still taken
    // back, and erasing the loan destroys its memory, so no pointer to it may be used after this.
    void TakeBack(const void* address) {
        if ((*this)[address].locks > 0)
            Ledger::Get().Fault("one of the " + name + " given back while locked");
        lent.erase(address);
        account.Return();
    }

private:
    std::string name;
    Ledger::Account& account;
    std::unordered_map<const void*, Loan> lent;
};

class Allocator final : public Service<IHostAllocator> {
public:
    Allocator() : Service("IHostAllocator") {}

    void* __stdcall AllocBlock(std::uint32_t size) override {
        void* block = nullptr;
        // The block is set only once the loan has succeeded, so a failure gives null.
        Serve(__func__, [&] { block = blocks.Lend(size).data(); });
        return block;
    }
    void __stdcall FreeBlock(void* block) override {
        // Null gets no special treatment: it is looked up like any other address.
        Serve(__func__, [&] { blocks.TakeBack(block); });
    }

private:
    LentMemory blocks{"blocks"};
};

// A handle is the complement of its memory's address, so that it is no pointer to anything.
class Handles final : public Service<IHostHandles> {
public:
    Handles() : Service("IHostHandles") {}

    HostHandle __stdcall HandleNew(std::uint32_t size) override { return New(__func__, size); }
    HostHandle __stdcall HandleNewAlt(std::uint32_t size) override { return New(__func__, size); }
    void __stdcall HandleDispose(HostHandle handle) override {
        Serve(__func__, [&] { handles.TakeBack(Complement(handle)); });
    }
    std::uint32_t __stdcall HandleSize(HostHandle handle) override {
        std::uint32_t size = 0;
        // A handle that is not lent out gives size 0, besides the fault.
        Serve(__func__, [&] { size = handles[Complement(handle)].memory.Bytes().size(); });
        return size;
    }
    void* __stdcall HandleLock(HostHandle handle) override {
        // Locks nest: after two locks and one unlock the count is 1, and disposing of the handle
        // is still a fault. The memory does not move, so each lock gives the same address.
        const HRESULT code = Serve(__func__, [&] { ++handles[Complement(handle)].locks; });
        return code == S_OK ? Complement(handle) : nullptr;
    }
    void __stdcall HandleUnlock(HostHandle handle) override {
        Serve(__func__, [&] {
            if (--handles[Complement(handle)].locks < 0)
                throw std::logic_error("the handle is not locked");
        });
    }

    HostHandle LendCopy(std::string_view bytes) {
        char* memory = handles.Lend(bytes.size()).data();
        bytes.copy(memory, bytes.size());
        return static_cast<HostHandle>(Complement(memory));
    }
    // The bytes are copied out first, because taking the memory back destroys it. A handle that is
    // still locked is a fault here as well, but its bytes are returned.
    std::string TakeOver(HostHandle handle) {
        const std::span<char> memory = handles[Complement(handle)].memory.Bytes();
        std::string bytes(memory.data(), memory.size());
        handles.TakeBack(memory.data());
        return bytes;
    }

private:
    // The same function leads both ways, as a complement undoes itself: in 32 bits 0x00001000
    // becomes 0xFFFFEFFF and that becomes 0x00001000 again.
    static void* Complement(const void* address) {
        return reinterpret_cast<void*>(~reinterpret_cast<std::uintptr_t>(address));
    }

    // A failed loan gives a null handle and not the complement of a null address, since the
    // complement is taken only after lending.
    HostHandle New(const char* operation, std::uint32_t size) {
        void* handle = nullptr;
        Serve(operation, [&] { handle = Complement(handles.Lend(size).data()); });
        return static_cast<HostHandle>(handle);
    }

    LentMemory handles{"handles"};
};

// The cast is not checked. It holds as long as the service registered for IHostHandles is a
// Handles object, so a replacement must derive from it or change this too.
Handles& HostHandles() {
    return static_cast<Handles&>(Host::Current().ServiceFor<IHostHandles>());
}

}  // namespace

void AddMemoryServices(Services& services) {
    services.push_back(std::make_unique<Allocator>());
    services.push_back(std::make_unique<Handles>());
}

HostHandle LendHandle(std::string_view bytes) {
    return HostHandles().LendCopy(bytes);
}

std::string TakeOverHandle(HostHandle handle) {
    return HostHandles().TakeOver(handle);
}

}  // namespace standin
