#pragma once
// The last events of the trace, kept in memory for the status page, so that a page asking
// every two seconds never reads the as-run log from disk. Fed from any thread.

#include <QJsonObject>

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace remote {

class RecentEvents {
public:
    explicit RecentEvents(size_t capacity = 2000) : capacity_(capacity) {}

    void add(const QJsonObject& event);
    // The events kept whose time "t" starts with `day` ("yyyy-MM-dd"), oldest first.
    std::vector<QJsonObject> of(const QString& day) const;
    // Grows with every event added: what was read from `of` is current while it is unchanged.
    std::uint64_t generation() const;

private:
    const size_t capacity_;
    mutable std::mutex mutex_;
    std::deque<QJsonObject> events_;
    std::uint64_t generation_ = 0;
};

}  // namespace remote
