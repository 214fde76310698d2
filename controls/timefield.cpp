/*
 * Turns QTimeEdit into a box that collects typed characters itself instead of editing sections in
 * place. keyPressEvent starts collecting when a digit or colon is typed over selected text,
 * appends each character to typed_ and shows it through showTyped(). take() ends the collection
 * when complete() sees a whole time, on Enter, on another key or on focus loss. It reads typed_
 * through the one-part rule or parseTypedTime(). A failed take() calls refuse(), and the box stays
 * marked until timeChanged or a later take() calls clearRefusal().
 */
#include "controls/timefield.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringList>
#include <QToolTip>

#include <algorithm>

namespace controls {

namespace {
const QString kFormat = QStringLiteral("HH:mm:ss");
const QString kHint = QStringLiteral("输入时间，如 08:00:00、8:00 或 080000");

bool isTimeChar(QChar c) {
    return c.isDigit() || c == QLatin1Char(':') || c == QChar(0xFF1A);  // "："
}

// A whole time of `parts` parts (hours, minutes[, seconds]) has been typed: nothing more
// can follow.
bool complete(const QString& typed, int parts) {
    // Without colons, a time is whole at two digits per part: with three parts "022930" is whole
    // and "0229" is not. With colons, all parts must be there and the last must have two digits:
    // "2:29:30" is whole, "2:29:3" is not.
    if (!typed.contains(QLatin1Char(':'))) return typed.size() == 2 * parts;
    const QStringList given = typed.split(QLatin1Char(':'));
    return given.size() == parts && given.back().size() == 2;
}
}  // namespace

std::optional<QTime> parseTypedTime(const QString& typed) {
    QString text = typed.trimmed();
    text.replace(QChar(0xFF1A), QLatin1Char(':'));
    int h = 0, m = 0, s = 0;
    auto number = [](const QString& part, int* out) {
        bool ok = false;
        *out = part.toInt(&ok);
        return ok && !part.isEmpty() && part.size() <= 2 &&
               std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); });
    };
    if (text.contains(QLatin1Char(':'))) {
        const QStringList parts = text.split(QLatin1Char(':'));
        // More than three parts, as in "1:2:3:4", is refused. number() takes only one or two plain
        // digits, so "8:" and "8:000" fail.
        if (parts.size() > 3 || !number(parts[0], &h)) return std::nullopt;
        if (!number(parts[1], &m) || (parts.size() == 3 && !number(parts[2], &s)))
            return std::nullopt;
    } else {
        if (text.isEmpty() || text.size() > 6 ||
            !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
            return std::nullopt;
        // The hour takes what the minutes and seconds leave: "800" is 8:00, "80000" 8:00:00.
        const int rest = text.size() > 4 ? 4 : text.size() > 2 ? 2 : 0;
        // Trace "123456": rest 4 gives h 12, m 34, s 56. "0800" leaves rest 2 and gives 08:00:00.
        h = text.left(text.size() - rest).toInt();
        if (rest >= 2) m = text.mid(text.size() - rest, 2).toInt();
        if (rest == 4) s = text.right(2).toInt();
    }
    // Ranges are checked only here, so "2460" parses to hour 24 and minute 60 and is refused.
    if (h > 23 || m > 59 || s > 59) return std::nullopt;
    return QTime(h, m, s);
}

TimeField::TimeField(QWidget* parent) : TimeField(QTime(0, 0), parent) {}

TimeField::TimeField(const QTime& time, QWidget* parent) : QTimeEdit(time, parent) {
    setDisplayFormat(kFormat);
    setToolTip(kHint);
    connect(this, &QTimeEdit::timeChanged, this, [this] { clearRefusal(); });
}

void TimeField::showTyped() {
    // Blocking the line edit's signals keeps the base box from reading the shown text as its own
    // edit.
    const QSignalBlocker block(lineEdit());
    lineEdit()->setText(collecting_ ? typed_ : textFromDateTime(dateTime()));
    // Selecting the whole shown time means the next digit typed starts a fresh collection.
    if (collecting_)
        lineEdit()->setCursorPosition(int(typed_.size()));
    else
        lineEdit()->selectAll();
}

void TimeField::refuse(const QString& why) {
    refusal_ = why;
    setStyleSheet(QStringLiteral("QTimeEdit { background: #ffd6d6; }"));
    setToolTip(why);
    QToolTip::showText(mapToGlobal(rect().bottomLeft()), why, this);
    emit refused(why);
}

void TimeField::clearRefusal() {
    // Returns early when nothing was refused, so each time change does not reset the style and
    // tooltip.
    if (refusal_.isEmpty()) return;
    refusal_.clear();
    setStyleSheet(QString());
    setToolTip(kHint);
    QToolTip::hideText();
}

bool TimeField::take() {
    collecting_ = false;
    // typed_ is copied and cleared first, so the refusal can still quote the text.
    const QString typed = typed_;
    typed_.clear();
    std::optional<QTime> t;
    bool ok = false;
    const int value = typed.toInt(&ok);
    // Only one or two plain digits over a single selected part take this path. "7" over the
    // minutes keeps the current hour and second and sets minute 7; "75" exceeds 59 and is refused.
    if (onePart_ != NoSection && ok && typed.size() <= 2) {
        // One part, as the plain box takes it.
        const QTime now = time();
        const int limit = onePart_ == HourSection ? 23 : 59;
        if (value <= limit) {
            t = onePart_ == HourSection     ? QTime(value, now.minute(), now.second())
                : onePart_ == MinuteSection ? QTime(now.hour(), value, now.second())
                                            : QTime(now.hour(), now.minute(), value);
        }
    } else {
        t = parseTypedTime(typed);
    }
    if (!t) {
        showTyped();
        refuse(QStringLiteral("“") + typed +
               QStringLiteral("”不是有效的时间，时间未改变。请输入如 08:00:00、8:00 或 080000"));
        return false;
    }
    // Needed as well as the timeChanged connection, since setTime() emits nothing when the same
    // time is typed again.
    clearRefusal();
    setTime(*t);
    showTyped();
    return true;
}

void TimeField::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool timeChar = text.size() == 1 && isTimeChar(text[0]);
    if (!collecting_) {
        if (!timeChar || !lineEdit()->hasSelectedText()) {
            QTimeEdit::keyPressEvent(event);
            return;
        }
        collecting_ = true;
        typed_.clear();
        const Section part = currentSection();
        onePart_ = lineEdit()->selectedText() == sectionText(part) ? part : NoSection;
    }
    if (timeChar) {
        typed_ += text[0] == QChar(0xFF1A) ? QLatin1Char(':') : text[0];
        showTyped();
        // Eight characters is the length of "HH:mm:ss", so take() runs then even when complete()
        // has not seen a whole time.
        if (complete(typed_, sectionCount()) || typed_.size() >= 8) take();
        event->accept();
        return;
    }
    switch (event->key()) {
        case Qt::Key_Backspace:
            typed_.chop(1);
            // Erasing the last character ends the collection, and showTyped() puts the current
            // time back.
            if (typed_.isEmpty()) collecting_ = false;
            showTyped();
            event->accept();
            return;
        case Qt::Key_Escape:
            collecting_ = false;
            typed_.clear();
            showTyped();
            event->accept();  // the dialog stays: only the typing is dropped
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            take();
            event->accept();  // a time taken by Enter does not also press the dialog's button
            return;
        default:
            // Any other key first takes the typed time. When that is refused the key is swallowed,
            // otherwise the plain box handles it.
            if (!take()) {
                event->accept();
                return;
            }
            QTimeEdit::keyPressEvent(event);
    }
}

void TimeField::focusOutEvent(QFocusEvent* event) {
    if (collecting_) take();
    QTimeEdit::focusOutEvent(event);
}

}  // namespace controls

#include "moc_timefield.cpp"
