#include "common/sndfilelock.h"

namespace common {

std::unique_lock<std::mutex> lockSndfileOpen() {
    static std::mutex mutex;  // guards the library's own global, which is one per process
    return std::unique_lock(mutex);
}

}  // namespace common
