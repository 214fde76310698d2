// Moments of the "hh:mm:ss" rule in zones with and without daylight saving time, and a
// change of time zone while the program runs, seen as a step of the time of day.
#include "platform/clock/clockwatch.h"
#include "platform/clock/moments.h"
#include "platform/clock/virtualclock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>

using platform::Timer;
using platform::VirtualClock;
namespace moments = platform::moments;

namespace {

// Sets the process's time zone for the life of the object.
class Zone {
public:
    explicit Zone(const char* name)
        : before_(qgetenv("TZ")), wasSet_(qEnvironmentVariableIsSet("TZ")) {
        set(name);
    }
    ~Zone() {
        if (wasSet_)
            qputenv("TZ", before_);
        else
            qunsetenv("TZ");
        tzset();
    }
    Zone(const Zone&) = delete;
    Zone& operator=(const Zone&) = delete;
    static void set(const char* name) {
        qputenv("TZ", name);
        tzset();
    }

private:
    QByteArray before_;
    bool wasSet_;
};

QDateTime local(const char* iso) {
    return QDateTime::fromMSecsSinceEpoch(
        QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toMSecsSinceEpoch());
}

QString isoOf(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms)
        .toOffsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc())
        .toString(Qt::ISODate);
}

}  // namespace

// The moment a rule that compares the time of day with a text can next change, as the local
// clock reads it: across a gap the clock jumps over, an hour it goes back over, and in a zone
// without daylight saving time. On a day of change no moment is later than the change.
TEST(Moments, FollowTheTextOfTheLocalClock) {
    struct Case {
        const char* zone;
        const char* now;
        const char* text;  // "" for the next date, "second" for the next second
        const char* expected;
    };
    const Case cases[] = {
        // Spring forward, Europe/Berlin: 02:00 CET reads 03:00 CEST.
        {"Europe/Berlin", "2027-03-28T01:30:00+01:00", "02:30:00", "2027-03-28T03:00:00+02:00"},
        {"Europe/Berlin", "2027-03-28T01:30:00+01:00", "03:10:00", "2027-03-28T03:00:00+02:00"},
        {"Europe/Berlin", "2027-03-28T03:00:00+02:00", "03:10:00", "2027-03-28T03:10:00+02:00"},
        {"Europe/Berlin", "2027-03-28T03:05:00+02:00", "02:30:00", "2027-03-29T00:00:00+02:00"},
        {"Europe/Berlin", "2027-03-28T01:59:59.500+01:00", "second", "2027-03-28T03:00:00+02:00"},
        {"Europe/Berlin", "2027-03-27T23:00:00+01:00", "", "2027-03-28T00:00:00+01:00"},
        {"Europe/Berlin", "2027-03-28T03:00:00+02:00", "", "2027-03-29T00:00:00+02:00"},
        // Fall back, Europe/Berlin: 03:00 CEST reads 02:00 CET; 02:00-02:59 come twice.
        {"Europe/Berlin", "2027-10-31T02:10:00+02:00", "02:30:00", "2027-10-31T02:30:00+02:00"},
        {"Europe/Berlin", "2027-10-31T02:40:00+02:00", "02:30:00", "2027-10-31T02:00:00+01:00"},
        {"Europe/Berlin", "2027-10-31T02:10:00+01:00", "02:30:00", "2027-10-31T02:30:00+01:00"},
        {"Europe/Berlin", "2027-10-31T02:40:00+01:00", "02:30:00", "2027-11-01T00:00:00+01:00"},
        {"Europe/Berlin", "2027-10-31T01:00:00+02:00", "08:00:00", "2027-10-31T02:00:00+01:00"},
        {"Europe/Berlin", "2027-10-31T02:00:00+01:00", "08:00:00", "2027-10-31T08:00:00+01:00"},
        // No daylight saving time.
        {"Asia/Shanghai", "2027-03-28T01:30:00+08:00", "02:30:00", "2027-03-28T02:30:00+08:00"},
        {"Asia/Shanghai", "2027-03-28T02:30:00.400+08:00", "02:30:00", "2027-03-28T02:30:01+08:00"},
        {"Asia/Shanghai", "2027-10-31T23:59:59.200+08:00", "23:59:59", "2027-11-01T00:00:00+08:00"},
        {"Asia/Shanghai", "2027-10-31T12:00:00+08:00", "", "2027-11-01T00:00:00+08:00"},
    };
    for (const Case& c : cases) {
        Zone zone(c.zone);
        const QDateTime now = local(c.now);
        const QString text = QString::fromLatin1(c.text);
        const qint64 moment = text.isEmpty() ? moments::nextDate(now)
                              : text == QLatin1String("second")
                                  ? moments::nextSecond(now)
                                  : moments::nextTextChange(now, text);
        EXPECT_EQ(isoOf(moment), QString::fromLatin1(c.expected))
            << c.zone << " " << c.now << " " << c.text;
    }
}

// A change of time zone is a step of the time of day: noticed within a second, it ends the
// rests until a time of day and changes the date when the new zone's date is another.
TEST(ClockWatch, AChangeOfTimeZoneIsAStepOfTheTimeOfDay) {
    struct Case {
        const char* name;
        QTime start;  // Asia/Shanghai, switched to Asia/Tokyo (one hour later) half a second on
        QTime rule;   // the time of day a resting rule acts at
        qint64 expectedActMs;  // after the start
        bool expectNewDate;
    };
    const Case cases[] = {
        {"a rule resting over the change", QTime(7, 30), QTime(8, 45), 15 * 60 * 1000, false},
        {"a change of date", QTime(23, 30), QTime(0, 45), 15 * 60 * 1000, true},
    };
    for (const Case& c : cases) {
        Zone zone("Asia/Shanghai");
        VirtualClock clock(QDateTime(QDate(2027, 5, 10), c.start));
        platform::ClockWatch watch(clock);
        std::vector<qint64> steps;
        std::optional<qint64> newDateAt, actedAt;
        QObject::connect(&watch, &platform::ClockWatch::jumped,
                         [&](qint64 ms) { steps.push_back(ms); });
        QObject::connect(&watch, &platform::ClockWatch::dateChanged,
                         [&] { newDateAt = clock.tickMs(); });
        Timer rule(clock, 1000);
        QObject::connect(&rule, &Timer::timeout, [&] {
            watch.check();
            const QDateTime now = clock.now();
            if (!actedAt && now.date() == watch.today() && now.time() >= c.rule &&
                (c.rule >= c.start || now.date() != QDate(2027, 5, 10))) {
                actedAt = clock.tickMs();
                return;
            }
            rule.restUntilWall(moments::nextTimeOfDay(now, c.rule));
        });
        rule.start();
        clock.advance(1500);
        Zone::set("Asia/Tokyo");
        clock.advance(3 * 3600 * 1000);
        EXPECT_EQ(steps, std::vector<qint64>{3600 * 1000}) << c.name;
        ASSERT_TRUE(actedAt.has_value()) << c.name;
        EXPECT_NEAR(*actedAt, c.expectedActMs, 1000) << c.name;
        if (c.expectNewDate) {
            ASSERT_TRUE(newDateAt.has_value()) << c.name;
            EXPECT_LE(*newDateAt, 2500) << c.name;  // within a second of the change
        } else {
            EXPECT_FALSE(newDateAt.has_value()) << c.name;
        }
    }
}
