/*
 * Drives the program's widgets and commands as a user would. runSteps passes each Step to runStep,
 * which looks the name up through findTarget and then clicks (perform) or sets a value (assign).
 * The resulting event fields go to the caller's record callback. assign picks its behaviour from
 * the widget's class, trying the more specific classes first.
 */
#include "sim/actions.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

namespace sim {

namespace {
// The window's own name wins, then a child widget, then an action, searching all descendants; a
// widget shadows an action of the same name.
QObject* findIn(QWidget* window, const QString& name) {
    if (window->objectName() == name) return window;
    if (auto* w = window->findChild<QWidget*>(name)) return w;
    if (auto* a = window->findChild<QAction*>(name)) return a;
    return nullptr;
}

// Case and surrounding blanks are ignored; "-1" also counts as true, everything else, "0"
// included, is false.
bool truthy(const QString& v) {
    const QString t = v.trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes") ||
           t == QLatin1String("on") || t == QLatin1String("-1");
}

// A list or grid takes "ROW" (the row that becomes current, as a click on it makes it) or
// "ROW,COLUMN=VALUE" (that cell becomes current and takes VALUE: a check cell is ticked or
// cleared, another cell gets the text, as a person's edit does).
bool assignItem(QAbstractItemView& view, const QString& value) {
    // Only digits match ROW and COLUMN, so negative numbers never reach model.index; VALUE is kept
    // untrimmed.
    QAbstractItemModel& model = *view.model();
    static const QRegularExpression cell(QStringLiteral("^\\s*(\\d+)\\s*,\\s*(\\d+)\\s*=(.*)$"));
    if (const auto m = cell.match(value); m.hasMatch()) {
        const QModelIndex index = model.index(m.captured(1).toInt(), m.captured(2).toInt());
        if (!index.isValid()) return false;
        // The cell becomes current before its value changes, as a click precedes an edit; "2,1=on"
        // on a checkable cell ticks it.
        view.setCurrentIndex(index);
        if (model.flags(index) & Qt::ItemIsUserCheckable)
            return model.setData(index, truthy(m.captured(3)) ? Qt::Checked : Qt::Unchecked,
                                 Qt::CheckStateRole);
        return model.setData(index, m.captured(3), Qt::EditRole);
    }
    bool isInt = false;
    const int row = value.trimmed().toInt(&isInt);
    // A bare row selects column 0.
    if (!isInt || row < 0 || row >= model.rowCount()) return false;
    view.setCurrentIndex(model.index(row, 0));
    return true;
}
}  // namespace

QObject* findTarget(const QString& name) {
    // A name starting with a dot is not split and is searched as a whole.
    const int dot = name.indexOf(QLatin1Char('.'));
    const auto windows = QApplication::topLevelWidgets();
    if (dot > 0) {
        const QString windowName = name.left(dot);
        for (QWidget* w : windows)
            if (w->objectName() == windowName) return findIn(w, name.mid(dot + 1));
        return nullptr;
    }
    // The main window first, then the other windows, then anything else on screen.
    for (QWidget* w : windows)
        if (w->objectName() == QLatin1String("f_speaker"))
            if (QObject* o = findIn(w, name)) return o;
    for (QWidget* w : windows)
        if (QObject* o = findIn(w, name)) return o;
    return nullptr;
}

bool perform(QObject* target) {
    // Buttons are tried before actions, then top-level windows; any other widget cannot be
    // performed.
    if (auto* b = qobject_cast<QAbstractButton*>(target)) {
        b->click();
        return true;
    }
    if (auto* a = qobject_cast<QAction*>(target)) {
        a->trigger();
        return true;
    }
    if (auto* w = qobject_cast<QWidget*>(target); w && w->isWindow()) {
        w->show();
        return true;
    }
    return false;
}

// As a person types over the whole text: the text counts as changed.
void typeOver(QTextDocument* document, const QString& value) {
    QTextCursor c(document);
    c.select(QTextCursor::Document);
    c.insertText(value);
}

bool assign(QObject* target, const QString& value) {
    bool isInt = false;
    // Parsed once; only the numeric widgets use it.
    const int number = value.trimmed().toInt(&isInt);
    if (auto* e = qobject_cast<QLineEdit*>(target)) {
        e->setText(value);
    } else if (auto* t = qobject_cast<QTextEdit*>(target)) {
        typeOver(t->document(), value);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(target)) {
        typeOver(p->document(), value);
    } else if (auto* te = qobject_cast<QDateTimeEdit*>(target);
               te && QDate::fromString(value.trimmed(), QStringLiteral("yyyy-MM-dd")).isValid()) {
        te->setDate(QDate::fromString(value.trimmed(), QStringLiteral("yyyy-MM-dd")));
    } else if (auto* te = qobject_cast<QDateTimeEdit*>(target)) {
        QTime time = QTime::fromString(value.trimmed(), QStringLiteral("HH:mm:ss"));
        if (!time.isValid()) time = QTime::fromString(value.trimmed(), QStringLiteral("HH:mm"));
        if (!time.isValid()) return false;
        te->setTime(time);
    } else if (auto* s = qobject_cast<QSpinBox*>(target)) {
        if (!isInt) return false;
        s->setValue(number);
    } else if (auto* sl = qobject_cast<QAbstractSlider*>(target)) {
        if (!isInt) return false;
        sl->setValue(number);
    } else if (auto* c = qobject_cast<QComboBox*>(target)) {
        // Text first, then index, then free text: with items "5" and "10", the value "10" selects
        // index 1 rather than index 10.
        const int byText = c->findText(value);
        if (byText >= 0)
            c->setCurrentIndex(byText);
        else if (isInt && number < c->count())
            c->setCurrentIndex(number);
        else if (c->isEditable())
            c->setEditText(value);
        else
            return false;
    } else if (auto* tabs = qobject_cast<QTabWidget*>(target)) {
        if (!isInt || number < 0 || number >= tabs->count()) return false;
        tabs->setCurrentIndex(number);
    } else if (auto* view = qobject_cast<QAbstractItemView*>(target); view && view->model()) {
        return assignItem(*view, value);
    } else if (auto* b = qobject_cast<QAbstractButton*>(target); b && b->isCheckable()) {
        b->setChecked(truthy(value));
    } else if (auto* a = qobject_cast<QAction*>(target); a && a->isCheckable()) {
        a->setChecked(truthy(value));
    } else if (auto* view = qobject_cast<QAbstractItemView*>(target); view && view->model()) {
        // A list or grid: the row to act on.
        if (!isInt || number < 0 || number >= view->model()->rowCount()) return false;
        view->setCurrentIndex(view->model()->index(number, 0));
    } else {
        return false;
    }
    return true;
}

std::optional<Step> setStep(const QString& text) {
    const int eq = text.indexOf(QLatin1Char('='));
    // No '=' or an empty name is rejected; the value may be empty.
    if (eq <= 0) return std::nullopt;
    return Step{true, text.left(eq), text.mid(eq + 1)};
}

QJsonObject runStep(const Step& step) {
    QObject* target = findTarget(step.name);
    // False both when nothing has the name and when the target cannot take the action.
    const bool ok = target && (step.set ? assign(target, step.value) : perform(target));
    return {{QStringLiteral("name"), step.name},
            {QStringLiteral("value"), step.value},
            {QStringLiteral("error"), ok ? QString() : QStringLiteral("unknown")}};
}

int runSteps(const std::vector<Step>& steps,
             const std::function<void(const QString& ev, const QJsonObject& fields)>& record,
             const std::function<void()>& afterEach) {
    int status = 0;
    for (const Step& step : steps) {
        const QJsonObject fields = runStep(step);
        record(step.event(), fields);
        // Once set, status stays 1; later steps still run.
        if (!fields.value(QStringLiteral("error")).toString().isEmpty()) status = 1;
        if (afterEach) afterEach();
    }
    return status;
}

void showFixedCentred(QWidget& window) {
    // Never smaller than the window's current size or its size hint.
    window.setFixedSize(window.sizeHint().expandedTo(window.size()));
    if (const QScreen* screen = window.screen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
}

}  // namespace sim
