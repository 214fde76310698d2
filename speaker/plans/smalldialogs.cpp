/*
 * Small modal dialogs for the plan commands. TFfindtxt asks for the text to search plan titles
 * with, and TValueDialog is one slider dialog that serves both the rate and the volume marks.
 * askValue runs a value dialog through the prompter and gives the slider value only when OK
 * accepted it. makeInsertRate and makeInsertVoice build the two configured value dialogs. Both
 * dialog types stay on top of other windows and pair OK with a cancel button from
 * controls::closeButton.
 */
#include "speaker/plans/smalldialogs.h"

#include "controls/smallwidgets.h"
#include "platform/prompter/prompter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace plans {

TFfindtxt::TFfindtxt(platform::Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter) {
    setObjectName(QStringLiteral("Ffindtxt"));
    setWindowTitle(QStringLiteral("定时主题内容"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("输入待查主题内容："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // As the default button, OK is triggered by Enter in Edit1.
    Button1->setDefault(true);
    Button1->setAutoDefault(true);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(controls::closeButton(this, QStringLiteral("取消")));
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TFfindtxt::Button1Click);
}

void TFfindtxt::Button1Click() {
    // The trimmed text is written back so text() returns it without outer spaces; a blank entry
    // warns and keeps the dialog open.
    Edit1->setText(Edit1->text().trimmed());
    if (Edit1->text().isEmpty()) {
        prompter_.showwarning(QStringLiteral("请输入要查内容!"));
        return;
    }
    accept();
}

QString TFfindtxt::text() const {
    return Edit1->text();
}

TValueDialog::TValueDialog(const QString& objectName, const QString& caption, const QString& label,
                           int min, int max, int initial, QWidget* parent)
    : QDialog(parent) {
    setObjectName(objectName);
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(label, this);
    title->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(title);
    auto* row = new QHBoxLayout;
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(min, max);
    TrackBar1->setMinimumWidth(220);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setMinimumWidth(30);
    row->addWidget(TrackBar1, 1);
    row->addWidget(Label2);
    layout->addLayout(row);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(controls::closeButton(this, QStringLiteral("取消")));  // inserts nothing
    layout->addLayout(buttons);
    // Label2 follows every slider move with the number.
    connect(TrackBar1, &QSlider::valueChanged, Label2,
            [this](int v) { Label2->setText(QString::number(v)); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    // The slider clamps the initial value into min..max.
    TrackBar1->setValue(initial);
    // Set directly because valueChanged is not emitted when the value does not change; e.g. the
    // rate dialog's slider is already 0 after setRange(-10, 15), so the label would otherwise stay
    // blank.
    Label2->setText(QString::number(TrackBar1->value()));
}

int TValueDialog::value() const {
    return TrackBar1->value();
}
void TValueDialog::setValue(int value) {
    TrackBar1->setValue(value);
}

std::optional<int> askValue(platform::Prompter& prompter, QDialog* dialog) {
    auto* values = qobject_cast<TValueDialog*>(dialog);
    // Anything other than a TValueDialog, or a dialog closed without OK, gives nullopt.
    if (!values || prompter.exec(*values) != QDialog::Accepted) return std::nullopt;
    return values->value();
}

std::unique_ptr<TValueDialog> makeInsertRate() {
    // Rate marks range from -10 to 15 and start at 0.
    return std::make_unique<TValueDialog>(QStringLiteral("Finsertrate"), QStringLiteral("插入语速"),
                                          QStringLiteral("选择语速"), -10, 15, 0);
}

std::unique_ptr<TValueDialog> makeInsertVoice() {
    // Volume marks range from 0 to 100 and start at 95.
    return std::make_unique<TValueDialog>(QStringLiteral("Finsertvoice"),
                                          QStringLiteral("插入音量"), QStringLiteral("音量"), 0,
                                          100, 95);
}

}  // namespace plans

#include "moc_smalldialogs.cpp"
