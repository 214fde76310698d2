#pragma once
// libsndfile keeps the outcome of a failed open in state of its own shared by the whole process
// (read back with sf_strerror(nullptr)), written by every open that fails. Opens, and the
// reading of that text, hold this lock so that they take turns. It is held only while the
// library looks at a file already opened, never while waiting for one to appear.

#include <mutex>

namespace common {

std::unique_lock<std::mutex> lockSndfileOpen();

}  // namespace common
