// Preloaded into Wine's loader under QEMU 7, to make up for what is different there.

#define _GNU_SOURCE
#include <asm/ldt.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#define NEXT(function) ((__typeof__(&function))dlsym(RTLD_NEXT, #function))

// A new Windows process must start in the emulator too.
int execv(const char* program, char* const arguments[]) {
    const int is_loader = strcmp(program, "/usr/lib/wine/wine") == 0;
    return execve(is_loader ? getenv("EMULATED_WINE") : program, arguments, environ);
}

// Wine's server kills a process that is still there half a second after closing its socket, and on
// a busy machine an emulated one takes longer to end, so its exit code would be lost. A duplicate
// keeps the socket, the first on which Wine sends, open to the very end. This is sendmsg under
// the name that it has for programs with a 64-bit time_t.
ssize_t __sendmsg64(int socket, const struct msghdr* message, int flags) {
    static __typeof__(&__sendmsg64) next;
    if (!next) {
        next = NEXT(__sendmsg64);
        fcntl(socket, F_DUPFD_CLOEXEC, 0);
    }
    return next(socket, message, flags);
}

// QEMU takes MAP_FIXED_NOREPLACE for a mere hint. Wine keeps the stray mappings that result and
// then spends most of a minute probing around them at every start.
void* mmap64(void* wanted, size_t size, int protection, int flags, int file, off64_t offset) {
    static __typeof__(&mmap64) next;
    if (!next)
        next = NEXT(mmap64);
    void* mapped = next(wanted, size, protection, flags, file, offset);
    if (!(flags & MAP_FIXED_NOREPLACE) || mapped == wanted || mapped == MAP_FAILED)
        return mapped;
    munmap(mapped, size);
    errno = EEXIST;
    return MAP_FAILED;
}

// QEMU leaves the processor's trap number out of a signal, and Wine tells faults apart by it.

enum { DIVIDE_TRAP = 0, BREAKPOINT_TRAP = 3, OPCODE_TRAP = 6, PAGE_TRAP = 14 };

static const int trap_of_signal[] = {[SIGFPE] = DIVIDE_TRAP,
                                     [SIGTRAP] = BREAKPOINT_TRAP,
                                     [SIGILL] = OPCODE_TRAP,
                                     [SIGBUS] = PAGE_TRAP,
                                     [SIGSEGV] = PAGE_TRAP};
static void (*fault_handlers[NSIG])(int, siginfo_t*, void*);

static void on_fault(int signal, siginfo_t* info, void* context) {
    ((ucontext_t*)context)->uc_mcontext.gregs[REG_TRAPNO] = trap_of_signal[signal];
    fault_handlers[signal](signal, info, context);
}

int sigaction(int signal, const struct sigaction* action, struct sigaction* previous) {
    const int is_fault = signal == SIGFPE || signal == SIGTRAP || signal == SIGILL ||
                         signal == SIGBUS || signal == SIGSEGV;
    if (!is_fault || !action || !(action->sa_flags & SA_SIGINFO))
        return NEXT(sigaction)(signal, action, previous);
    struct sigaction wrapped = *action;
    fault_handlers[signal] = action->sa_sigaction;
    wrapped.sa_sigaction = on_fault;
    return NEXT(sigaction)(signal, &wrapped, previous);
}

// QEMU gives all threads one global descriptor table, so a thread that reloads %fs or %gs, as Wine
// does after every exception, finds itself with another thread's data. Each thread therefore gets
// entries of its own in the local table: %gs here, and %fs from Wine once the global table is full.

enum { LIBC_ENTRY = 6, FIRST_OWN_ENTRY = 2048, ANY_ENTRY = -1, WRITE_LDT = 0x11 };
enum { GLOBAL_SELECTOR = 3, LOCAL_SELECTOR = 7 };

static struct user_desc describe_thread(unsigned entry) {
    return (struct user_desc){.entry_number = entry,
                              .base_addr = pthread_self(),
                              .limit = 0xFFFFF,
                              .seg_32bit = 1,
                              .limit_in_pages = 1,
                              .useable = 1};
}

static void load_gs(unsigned selector) {
    __asm__ volatile("mov %0, %%gs" : : "r"(selector) : "memory");
}

static void take_local_entry(void) {
    static unsigned taken;
    const unsigned turn = __atomic_fetch_add(&taken, 1, __ATOMIC_RELAXED);
    const struct user_desc own =
        describe_thread(FIRST_OWN_ENTRY + turn % (LDT_ENTRIES - FIRST_OWN_ENTRY));
    syscall(SYS_modify_ldt, WRITE_LDT, &own, sizeof own);
    load_gs(own.entry_number << 3 | LOCAL_SELECTOR);
}

struct thread_start {
    void* (*routine)(void*);
    void* argument;
};

static void* start_thread(void* allocated) {
    take_local_entry();
    const struct thread_start start = *(struct thread_start*)allocated;
    free(allocated);
    return start.routine(start.argument);
}

// The C library sets a new thread up through the global entry that the creator's %gs names.
int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                   void* argument) {
    static pthread_mutex_t global_entry = PTHREAD_MUTEX_INITIALIZER;
    struct thread_start* start = malloc(sizeof *start);
    if (!start)
        return EAGAIN;
    *start = (struct thread_start){routine, argument};

    unsigned own_selector;
    __asm__("mov %%gs, %0" : "=r"(own_selector));
    struct user_desc creator = describe_thread(LIBC_ENTRY);
    pthread_mutex_lock(&global_entry);
    syscall(SYS_set_thread_area, &creator);
    load_gs(LIBC_ENTRY << 3 | GLOBAL_SELECTOR);
    const int error = NEXT(pthread_create)(thread, attributes, start_thread, start);
    load_gs(own_selector);
    pthread_mutex_unlock(&global_entry);

    if (error)
        free(start);
    return error;
}

__attribute__((constructor)) static void prepare_process(void) {
    // The machine's own programs could not load a 32-bit library.
    unsetenv("LD_PRELOAD");

    take_local_entry();
    struct user_desc filler;
    do
        filler = describe_thread(ANY_ENTRY);
    while (syscall(SYS_set_thread_area, &filler) == 0);
}
