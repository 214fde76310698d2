#pragma once
// Opening files that a user or a damaged installation may have replaced with something else.
// A named pipe (or a link to one) blocks open() until a writer comes, a device may never
// answer: such paths must fail at once instead of freezing the caller.

#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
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

// Runs `work` on a thread of its own and waits at most `limit` for its result: nullopt when
// it takes longer. An abandoned result is destroyed on that thread when it finally comes, so
// an open that hangs (a network folder gone away) costs a parked thread, not the caller.
template <typename T>
std::optional<T> runWithTimeLimit(std::function<T()> work, std::chrono::milliseconds limit) {
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<T> result;
        bool abandoned = false;
    };
    auto state = std::make_shared<State>();
    std::thread([state, work = std::move(work)] {
        T value = work();
        const std::lock_guard lock(state->mutex);
        if (state->abandoned) return;  // `value` is released here, off the caller's thread
        state->result.emplace(std::move(value));
        state->done.notify_all();
    }).detach();
    std::unique_lock lock(state->mutex);
    if (!state->done.wait_for(lock, limit, [&] { return state->result.has_value(); })) {
        state->abandoned = true;
        return std::nullopt;
    }
    return std::move(state->result);
}

}  // namespace common
