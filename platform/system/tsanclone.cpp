// Built into every program and test under ThreadSanitizer only (see the top CMakeLists.txt).
// Qt starts a child program with clone(CLONE_VM | CLONE_VFORK). The tool's clone interceptor
// handles that like a fork, but the child shares the parent's memory, so the child's half of
// that handling resets the state of the thread that started the program: from then on the
// tool no longer sees that thread's synchronisation, and every later hand-off through it (a
// future, a mutex, a queued call) is reported as a data race. Starting the child as a plain
// fork, with its own copy of memory, keeps the tool's view right; the child only sets up its
// descriptors and runs the program, and reports a failed start through a pipe, as before.

#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) noexcept {
    va_list rest;
    va_start(rest, arg);
    auto* parentTid = va_arg(rest, pid_t*);
    void* tls = va_arg(rest, void*);
    auto* childTid = va_arg(rest, pid_t*);
    va_end(rest);
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    // The next definition is the tool's interceptor, which then sees an ordinary fork.
    static const auto next = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    constexpr int kVfork = CLONE_VM | CLONE_VFORK;
    if ((flags & kVfork) == kVfork && (flags & CLONE_THREAD) == 0) flags &= ~kVfork;
    return next(fn, stack, flags, arg, parentTid, tls, childTid);
}
