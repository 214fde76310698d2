#pragma once
// Volumes as the tables store them. A damaged or hand-edited table can hold any number; a
// volume is a percentage, so it is cut to 0..100 where it is read, and what plays (and what
// the trace shows) is the cut value.

#include <QVariant>

#include <algorithm>
#include <cmath>
#include <optional>

namespace core {

inline constexpr int kMinVolume = 0;
inline constexpr int kMaxVolume = 100;

// The stored volume cut to kMinVolume..kMaxVolume; nullopt when it is no number at all.
inline std::optional<int> storedVolume(const QVariant& stored) {
    if (!stored.isValid() || stored.isNull()) return std::nullopt;
    bool ok = false;
    const double value = stored.toString().trimmed().toDouble(&ok);
    if (!ok || std::isnan(value)) return std::nullopt;
    return int(std::clamp(value, double(kMinVolume), double(kMaxVolume)));
}

}  // namespace core
