#pragma once
// A rehearsal run inside the test: its trace, event by event.

#include "sim/options.h"
#include "sim/rehearsal.h"

#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace testsupport {

// The events of a rehearsal with the options `args`, in order; expects the options to be
// accepted and the rehearsal to end with exit code 0.
inline std::vector<QJsonObject> rehearsalEvents(const QStringList& args) {
    QString error;
    const auto options = sim::parseOptions(args, &error);
    EXPECT_TRUE(options) << error.toStdString();
    std::vector<QJsonObject> events;
    if (options) {
        EXPECT_EQ(sim::rehearse(*options, [&](const QJsonObject& e) { events.push_back(e); }), 0);
    }
    return events;
}

}  // namespace testsupport
