/*
 * Lets the user pick one of eight date and time formats for the "%Date%" token, captioning each
 * radio button with the current moment rendered in that format. The owner is reached only through
 * `Hooks`: `current` supplies the format in force, `setCurrent` changes it for this run, and
 * `insert` puts text at the editor's caret. Each showing rebuilds the captions and checks the
 * current format. A click makes a format current at once, 设为默认 also writes it to the preferences,
 * and every way of closing passes the checked format to `setCurrent` through `done`.
 */
#include "speaker/speechsettings/fdateformat.h"

#include "platform/clock/clock.h"
#include "speaker/core/preferences.h"
#include "speaker/core/prefkeys.h"
#include "speaker/core/services.h"
#include "speaker/speech/markup.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace speechsettings {

Tfdateformat::Tfdateformat(core::Services& services, Hooks hooks, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint),
      services_(services),
      hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("fdateformat"));
    setWindowTitle(QStringLiteral("选择动态日期时间格式"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("输入%Date%系统会读出当前时间")));
    auto* group = new QGroupBox(QStringLiteral("选择日期格式"), this);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    auto* groupLayout = new QVBoxLayout(group);
    auto* buttons = new QButtonGroup(this);
    // Button ids run from 1 to 8, one above the array index, so an id is the format number handed
    // to `formatDate` and `setCurrent`.
    for (int i = 0; i < 8; ++i) {
        options[i] = new QRadioButton(group);
        options[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        buttons->addButton(options[i], i + 1);
        groupLayout->addWidget(options[i]);
    }
    // Choosing an option makes it current at once, for this run.
    connect(buttons, &QButtonGroup::idClicked, this, [this](int id) {
        if (hooks_.setCurrent) hooks_.setCurrent(id);
    });
    layout->addWidget(group);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(Label2);
    auto* row = new QHBoxLayout;
    const std::pair<const char*, QString> names[] = {{"BitBtn1", QStringLiteral("设为默认")},
                                                     {"BitBtn2", QStringLiteral("&I.插       入")},
                                                     {"BitBtn3", QStringLiteral("&E.退       出")}};
    void (Tfdateformat::*handlers[])() = {&Tfdateformat::BitBtn1Click, &Tfdateformat::BitBtn2Click,
                                          &Tfdateformat::BitBtn3Click};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(names[i].second, this);
        b->setObjectName(QString::fromLatin1(names[i].first));
        connect(b, &QPushButton::clicked, this, handlers[i]);
        // Enter inserts the chosen format, the dialog's purpose.
        b->setAutoDefault(false);
        // Autodefault is off on all three buttons, so focus moving between them never changes
        // which one Enter presses; only 插入 (index 1) is the default.
        b->setDefault(i == 1);
        row->addWidget(b);
    }
    layout->addLayout(row);
}

// Captions are rebuilt on every showing, so they show the date and time at the moment the dialog
// opens.
void Tfdateformat::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void Tfdateformat::FormShow() {
    const QDateTime now = services_.clock->now();
    for (int i = 0; i < 8; ++i)
        options[i]->setText(speech::formatDate(now, i + 1).value_or(QString()));
    const int current = hooks_.current ? hooks_.current() : 1;
    // A current format outside 1..8 checks nothing, leaving the buttons as they were.
    if (current >= 1 && current <= 8) options[current - 1]->setChecked(true);
    showDefault();
}

void Tfdateformat::showDefault() {
    const core::Preferences prefs = services_.preferences();
    const int saved = prefs.readInt(core::pref::Datetimetype);
    // When the saved number gives no text, the text of format 1 is shown instead.
    Label2->setText(
        QStringLiteral("默认格式是：") +
        speech::formatDate(services_.clock->now(), saved)
            .value_or(speech::formatDate(services_.clock->now(), 1).value_or(QString())));
}

int Tfdateformat::chosen() const {
    for (int i = 0; i < 8; ++i)
        if (options[i]->isChecked()) return i + 1;
    return hooks_.current ? hooks_.current() : 1;
}

void Tfdateformat::BitBtn1Click() {
    // Saving as default also makes the format current, then rewrites the default line from the
    // stored preference.
    if (hooks_.setCurrent) hooks_.setCurrent(chosen());
    core::Preferences prefs = services_.preferences();
    prefs.writeInt(core::pref::Datetimetype, chosen());
    showDefault();
}

void Tfdateformat::BitBtn2Click() {
    // The token itself is inserted, not a formatted date; the dialog's label says it is read out
    // as the current time.
    if (hooks_.insert) hooks_.insert(QStringLiteral("%Date%"));
}

void Tfdateformat::BitBtn3Click() {
    close();
}

void Tfdateformat::done(int result) {
    // Every close path ends here, so Esc or the title bar still keeps the checked format in force.
    if (hooks_.setCurrent) hooks_.setCurrent(chosen());
    QDialog::done(result);
}

}  // namespace speechsettings

#include "moc_fdateformat.cpp"
