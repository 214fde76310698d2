/*
 * Builds a small dialog that appends one break mark, a name, a symbol and a delay in milliseconds,
 * to the dataset it is given. The add button checks the symbol, appends a row, fills its four
 * fields and posts it. On success it calls the optional `added` callback and leaves the dialog
 * open for further marks. On a failed post it cancels the row so the dataset does not stay in the
 * middle of an insert.
 */
#include "speaker/speechsettings/faddbiaodian.h"

#include "controls/smallwidgets.h"
#include "platform/prompter/prompter.h"
#include "speaker/core/dataset.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <limits>

namespace speechsettings {

TFaddbiaodian::TFaddbiaodian(core::Dataset& marks, platform::Prompter& prompter, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), marks_(marks), prompter_(prompter) {
    setObjectName(QStringLiteral("Faddbiaodian"));
    setWindowTitle(QStringLiteral("新增延时符号"));
    auto* form = new QFormLayout(this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // The spin box accepts the whole int range, so the widget itself limits the delay in no way;
    // it starts at 0.
    SpinEdit1->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    SpinEdit1->setValue(0);
    form->addRow(QStringLiteral("名称"), Edit1);
    form->addRow(QStringLiteral("符号"), Edit2);
    form->addRow(QStringLiteral("延时毫秒"), SpinEdit1);
    form->addRow(new QLabel(QStringLiteral("注意：不能添加单引号，否则会出错。")));
    auto* add = new QPushButton(QStringLiteral("新增"), this);
    add->setObjectName(QStringLiteral("BitBtn1"));
    // As the default button, Enter in any field adds the mark.
    add->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(controls::closeButton(this, QStringLiteral("关闭")));
    form->addRow(buttons);
    connect(add, &QPushButton::clicked, this, &TFaddbiaodian::BitBtn1Click);
}

void TFaddbiaodian::BitBtn1Click() {
    const QString symbol = Edit2->text();
    // An empty symbol is refused before anything touches the dataset.
    if (symbol.isEmpty()) {
        prompter_.showinfo(QStringLiteral("请输入标点符号!"));
        return;
    }
    // Any symbol containing ※ is refused, including longer ones, because ※ has its own pause
    // setting on the settings dialog.
    if (symbol.contains(QStringLiteral("※"))) {
        prompter_.showwarning(QStringLiteral("该符号为系统功能符号，不能添加!"));
        return;
    }
    // The dataset writes through bound parameters, so a quote in the symbol is stored as typed.
    if (!marks_.append()) return;
    marks_.setField(QStringLiteral("name"), Edit1->text());
    marks_.setField(QStringLiteral("descript"), symbol);
    marks_.setField(QStringLiteral("delaytime"), SpinEdit1->value());
    // A mark added here is always stored with `candelete` true.
    marks_.setField(QStringLiteral("candelete"), true);
    if (!marks_.post()) {
        // Dropping the unposted row keeps the dataset from holding a half-written record; `added`
        // is skipped.
        marks_.cancel();
        return;
    }
    if (added) added();
}

}  // namespace speechsettings

#include "moc_faddbiaodian.cpp"
