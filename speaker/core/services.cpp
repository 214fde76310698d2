#include "speaker/core/services.h"

#include <QRandomGenerator>

#include <algorithm>

namespace core {

int Services::randomIndex(int count) const {
    if (count <= 0) return 0;
    const int i = random ? random(count) : int(QRandomGenerator::global()->bounded(count));
    return std::clamp(i, 0, count - 1);
}

}  // namespace core
