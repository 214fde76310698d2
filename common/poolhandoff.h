#pragma once
// A task given to Qt's thread pool is queued inside Qt behind futex-based locks, which the
// thread sanitizer cannot see, so it takes everything the task reads for a race with the thread
// that made it. Under the sanitizer these two calls show it the hand-off that really happens:
// the task is complete before handOff() and is read only after takeOver() on the same key. The
// tool keeps checking everything else. In other builds they do nothing.

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace common {

inline void handOff([[maybe_unused]] const void* key) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void*>(key));
#endif
}

inline void takeOver([[maybe_unused]] const void* key) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void*>(key));
#endif
}

}  // namespace common
