// This compiler has no __try, so the guard links a record into the thread's chain of exception
// handlers by hand. Handlers that a server has linked since come first and keep working.

#include "automation_bridge/base/guards.h"

#include <malloc.h>

#include <cstddef>

// Saves the registers that a callee must preserve, notes the stack pointer and calls the body.
// Returns true after the body, and false by way of ResumeAfterFault.
bool CallResumably(void (*body)(void*), void* context, void** stack) asm("CallResumably");

// Lets the handlers above the record clean up, then returns from the CallResumably that noted the
// stack. RtlUnwind preserves only the stack pointer.
[[noreturn]] void ResumeAfterFault(EXCEPTION_REGISTRATION_RECORD* record, EXCEPTION_RECORD* fault,
                                   void* stack) asm("ResumeAfterFault");

// The .cfi lines let a C++ exception of the body unwind through the routine.
asm(R"(
    .text
    .globl CallResumably
CallResumably:
    .cfi_startproc
    .irp register, ebp, ebx, esi, edi
    push %\register
    .cfi_adjust_cfa_offset 4
    .cfi_rel_offset %\register, 0
    .endr
    mov 28(%esp), %eax          # stack
    mov %esp, (%eax)
    push 24(%esp)               # context
    .cfi_adjust_cfa_offset 4
    call *24(%esp)              # body
    add $4, %esp
    .cfi_adjust_cfa_offset -4
    mov $1, %eax
.Lreturn:
    .irp register, edi, esi, ebx, ebp
    pop %\register
    .cfi_adjust_cfa_offset -4
    .cfi_restore %\register
    .endr
    ret
    .cfi_endproc

    .globl ResumeAfterFault
ResumeAfterFault:
    push $0
    push 12(%esp)               # fault
    push $.Lunwound
    push 16(%esp)               # record
    call _RtlUnwind@16
.Lunwound:
    mov 12(%esp), %esp          # stack
    cld                         # the faulting code may have left the direction flag set,
    fnclex                      # a floating-point exception pending
    emms                        # and numbers on the floating-point stack
    xor %eax, %eax
    jmp .Lreturn
)");

namespace {

// Is the first of the thread's exception handlers for as long as it lives.
class HandlerRecord : EXCEPTION_REGISTRATION_RECORD {
public:
    HandlerRecord() {
        Next = Thread().ExceptionList;
        Handler = OnException;
        Thread().ExceptionList = this;
    }
    HandlerRecord(const HandlerRecord&) = delete;
    HandlerRecord& operator=(const HandlerRecord&) = delete;
    ~HandlerRecord() { Thread().ExceptionList = Next; }

    void* stack = nullptr;
    DWORD seCode = 0;
    void* address = nullptr;

private:
    static volatile NT_TIB& Thread() {
        NT_TIB* self;
        asm("mov %%fs:%c1, %0" : "=r"(self) : "i"(offsetof(NT_TIB, Self)));
        return *self;
    }

    static EXCEPTION_DISPOSITION NTAPI OnException(EXCEPTION_RECORD* fault, void* frame, CONTEXT*,
                                                   void*) {
        if (IS_UNWINDING(fault->ExceptionFlags))
            return ExceptionContinueSearch;
        auto* record = static_cast<HandlerRecord*>(frame);
        record->seCode = fault->ExceptionCode;
        record->address = fault->ExceptionAddress;
        ResumeAfterFault(record, fault, record->stack);
    }
};

[[noreturn]] void TranslateStructuredException(DWORD seCode, const void* address) {
    // The overflow used up the stack's guard page; without a new one the next ends the process.
    if (seCode == EXCEPTION_STACK_OVERFLOW)
        _resetstkoflw();
    throw CSEException(seCode, address);
}

}  // namespace

void RunTranslated(void (*body)(void*), void* context) {
    DWORD seCode;
    void* address;
    {
        HandlerRecord record;
        if (CallResumably(body, context, &record.stack))
            return;
        seCode = record.seCode;
        address = record.address;
    }
    TranslateStructuredException(seCode, address);
}

bool HasStackToSpare() {
    constexpr std::ptrdiff_t Reserve = 64 * 1024;
    MEMORY_BASIC_INFORMATION stack{};
    VirtualQuery(&stack, &stack, sizeof stack);
    return reinterpret_cast<char*>(&stack) - static_cast<char*>(stack.AllocationBase) > Reserve;
}
