#pragma once
// Opening files that a user or a damaged installation may have replaced with something else.
// A named pipe (or a link to one) blocks open() until a writer comes, a device may never
// answer: such paths must fail at once instead of freezing the caller.

#include <QString>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace common {

// What a path names after its links are resolved.
enum class FileKind { Missing, Regular, Directory, Other };
FileKind fileKind(const QString& path);

// An owned file descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd();
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

enum class OpenFailure { None, Missing, NotRegular, Unreadable };

// Opens `path` for reading only when it is a regular file (links followed). The open itself
// never waits on a pipe or a device; reads on the descriptor block as usual.
UniqueFd openRegularForRead(const QString& path, OpenFailure* failure = nullptr);

// Opens `path` for appending, creating it with rw-r--r-- when missing, only when it is a
// regular file: a pipe in its place would swallow the lines (or block once full).
UniqueFd openRegularForAppend(const QString& path, OpenFailure* failure = nullptr);

// Runs `work` on a thread of its own and waits at most `limit` for its result: nullopt when
// it takes longer. An abandoned result is destroyed on that thread when it finally comes (the
// promise holds the last reference then), so an open that hangs (a network folder gone away)
// costs a parked thread, not the caller. The result travels through a future, a hand-off that
// the thread sanitizer follows.
template <typename T>
std::optional<T> runWithTimeLimit(std::function<T()> work, std::chrono::milliseconds limit) {
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> result = promise->get_future();
    std::thread([promise, work = std::move(work)] { promise->set_value(work()); }).detach();
    if (result.wait_for(limit) != std::future_status::ready) return std::nullopt;
    return result.get();
}

}  // namespace common
