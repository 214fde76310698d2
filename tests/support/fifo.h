#pragma once
// A named pipe for tests of code that must never block on one. If the code under test hangs
// in open() anyway, the watchdog opens the pipe's other end after a few seconds: the hung
// open returns, the test goes on and fails on fired() instead of hanging the whole run.

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

class FifoWatchdog {
public:
    explicit FifoWatchdog(QString path, std::chrono::milliseconds limit = std::chrono::seconds(5))
        : path_(std::move(path)) {
        made_ = ::mkfifo(QFile::encodeName(path_).constData(), 0644) == 0;
        thread_ = std::thread([this, limit] { watch(limit); });
    }
    ~FifoWatchdog() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    bool made() const { return made_; }
    // The code under test was still blocked on the pipe when the limit passed.
    bool fired() const { return fired_; }
    const QString& path() const { return path_; }

private:
    void watch(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        if (cv_.wait_for(lock, limit, [this] { return done_; })) return;
        // Release every reader that blocks on the pipe, until the test ends.
        while (!done_) {
            // Without a reader this fails at once (ENXIO); with one it releases it.
            const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                fired_ = true;
                ::close(fd);
            }
            cv_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; });
        }
    }

    QString path_;
    bool made_ = false;
    std::atomic<bool> fired_{false};
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace testsupport
