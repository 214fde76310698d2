#pragma once
// A time-of-day box ("HH:mm:ss") that takes a whole typed time. Typing over a selection (the
// whole box, or one part after a double click) collects what is typed and sets the time it
// names: "02:29:30", "2:29:30", "022930", "8:00", "0800" or "8". One or two digits over one
// selected part set only that part, as the plain box does. A text that names no time is
// refused visibly (the box turns red and says why, the time stays as it was), never changed
// into another time. Typing without a selection works as in the plain box.

#include <QString>
#include <QTime>
#include <QTimeEdit>

#include <optional>

namespace controls {

// The time a typed text names: up to three parts of one or two digits with ":" (or "：")
// between them, or 1 to 6 digits (h, hh, hmm, hhmm, hmmss, hhmmss); nothing when none.
std::optional<QTime> parseTypedTime(const QString& typed);

class TimeField : public QTimeEdit {
    Q_OBJECT
public:
    explicit TimeField(QWidget* parent = nullptr);
    explicit TimeField(const QTime& time, QWidget* parent = nullptr);

    // What the last refusal said (empty once a time was taken).
    const QString& refusal() const { return refusal_; }
    // What has been typed and not yet taken (empty when nothing is collected).
    const QString& typed() const { return typed_; }

signals:
    void refused(const QString& why);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showTyped();
    // Takes what was typed; false when it was refused.
    bool take();
    void refuse(const QString& why);
    void clearRefusal();

    QString typed_;
    bool collecting_ = false;
    // The part that was selected alone when typing began (NoSection: the whole box or more).
    Section onePart_ = NoSection;
    QString refusal_;
};

}  // namespace controls
