/*
 * Keeps at most `capacity_` events in arrival order, dropping the oldest; every method takes one
 * mutex, and a counter bumped on each add tells readers whether a filtered copy is still current.
 */
#include "speaker/remote/recentevents.h"

#include <QString>

namespace remote {

void RecentEvents::add(const QJsonObject& event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
    if (events_.size() > capacity_) events_.pop_front();
    ++generation_;
}

std::vector<QJsonObject> RecentEvents::of(const QString& day) const {
    std::lock_guard lock(mutex_);
    std::vector<QJsonObject> out;
    for (const QJsonObject& e : events_)
        if (e.value(QLatin1String("t")).toString().startsWith(day)) out.push_back(e);
    return out;
}

std::uint64_t RecentEvents::generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

}  // namespace remote
