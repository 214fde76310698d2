// The time box takes a whole typed time over a selection, with or without colons, and refuses
// visibly what names no time.
#include "controls/timefield.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using controls::TimeField;

// Types `keys` into `field` as key presses; "\n" is Return, "\b" Backspace.
void type(TimeField& field, const QString& keys) {
    for (QChar c : keys) {
        // Return and Backspace are sent as keys with no text. Every other character is sent with
        // its own code as the key and itself as the text.
        const int key = c == QLatin1Char('\n')   ? Qt::Key_Return
                        : c == QLatin1Char('\b') ? Qt::Key_Backspace
                                                 : int(c.unicode());
        const QString text =
            c == QLatin1Char('\n') || c == QLatin1Char('\b') ? QString() : QString(c);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&field, &press);
    }
}

// parseTypedTime takes colon forms with a one- or two-digit hour, and full-width colons. It also
// takes 6, 5, 4, 3 and 1 digits, read as H, HH, HMM, HHMM, HMMSS or HHMMSS; "800" is 8:00 and
// "80000" is 8:00:00. It refuses hour 24, minute 60, seven digits, an empty part between colons,
// letters and four parts.
TEST(TimeField, TypedTextsAndTheTimesTheyName) {
    struct Case {
        const char* typed;
        QTime time;  // invalid: no time
    };
    const Case cases[] = {
        {"02:29:30", QTime(2, 29, 30)},
        {"2:29:30", QTime(2, 29, 30)},
        {"022930", QTime(2, 29, 30)},
        {"8:00", QTime(8, 0)},
        {"0800", QTime(8, 0)},
        {"800", QTime(8, 0)},
        {"8", QTime(8, 0)},
        {"23：59：59", QTime(23, 59, 59)},
        {"80000", QTime(8, 0)},
        {"24:00:00", QTime()},
        {"12:60", QTime()},
        {"1234567", QTime()},
        {"8::00", QTime()},
        {"", QTime()},
        {"a8", QTime()},
        {"1:2:3:4", QTime()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // An empty optional means the text names no time; only then may the case's QTime be
        // invalid.
        const auto t = controls::parseTypedTime(QString::fromUtf8(c.typed));
        EXPECT_EQ(t.has_value(), c.time.isValid());
        if (t) {
            EXPECT_EQ(*t, c.time);
        }
    }
}

// A whole time typed over the full selection or over the hour is taken as it stands. A lone number
// with Enter changes only the selected section, so 7 over the hour gives 07:29:30. A refused entry
// keeps 03:29:30 and reports why through the refused signal and refusal.
TEST(TimeField, AWholeTimeTypedOverASelectionIsTheTimeTaken) {
    enum class Select { All, Hour, Minute };
    struct Case {
        const char* name;
        Select select;
        const char* keys;
        QTime expected;
        bool refused;
    };
    const QTime start(3, 29, 30);
    const Case cases[] = {
        {"whole time over all", Select::All, "02:29:30", QTime(2, 29, 30), false},
        {"eight o'clock over all", Select::All, "08:00:00", QTime(8, 0), false},
        {"digits only", Select::All, "022930", QTime(2, 29, 30), false},
        {"short with Enter", Select::All, "8:15\n", QTime(8, 15), false},
        {"whole time over the hour", Select::Hour, "02:33:30", QTime(2, 33, 30), false},
        {"the hour alone", Select::Hour, "7\n", QTime(7, 29, 30), false},
        {"the minutes alone", Select::Minute, "45\n", QTime(3, 45, 30), false},
        {"corrected with Backspace", Select::All, "09\b8:00:00", QTime(8, 0), false},
        {"no such hour", Select::All, "25:00:00", start, true},
        {"no such hour alone", Select::Hour, "99\n", start, true},
        {"no such minute", Select::All, "12:99:00", start, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh field at 03:29:30.
        TimeField field(start);
        QString refusedWith;
        QObject::connect(&field, &TimeField::refused,
                         [&refusedWith](const QString& why) { refusedWith = why; });
        // The field is shown so that selection and key events act on it as they would on screen.
        field.show();
        if (c.select == Select::All)
            field.selectAll();
        else
            field.setSelectedSection(c.select == Select::Hour ? QDateTimeEdit::HourSection
                                                              : QDateTimeEdit::MinuteSection);
        type(field, QString::fromUtf8(c.keys));
        EXPECT_EQ(field.time(), c.expected) << field.time().toString().toStdString();
        EXPECT_EQ(!refusedWith.isEmpty(), c.refused);
        EXPECT_EQ(!field.refusal().isEmpty(), c.refused);
        // A refusal is seen: the box says why and shows the time it kept.
        if (c.refused) {
            EXPECT_EQ(field.toolTip(), field.refusal());
            EXPECT_FALSE(field.styleSheet().isEmpty());
        }
        // Afterwards the box shows exactly the kept time, and nothing typed is left pending.
        EXPECT_EQ(field.text(), c.expected.toString(QStringLiteral("HH:mm:ss")));
        EXPECT_TRUE(field.typed().isEmpty());
    }
}

// A refusal leaves its text and style in place until a time is taken, and taking one clears both.
TEST(TimeField, ATakenTimeClearsTheRefusal) {
    TimeField field(QTime(10, 0));
    field.show();
    field.selectAll();
    // Hour 77 does not exist, so the field refuses it.
    type(field, QStringLiteral("77\n"));
    ASSERT_FALSE(field.refusal().isEmpty());
    field.selectAll();
    type(field, QStringLiteral("11:00:00"));
    EXPECT_EQ(field.time(), QTime(11, 0));
    EXPECT_TRUE(field.refusal().isEmpty());
    EXPECT_TRUE(field.styleSheet().isEmpty());
}

}  // namespace
