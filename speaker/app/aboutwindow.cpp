/*
 * Builds the about dialog: a version line, the total memory and the memory load, all read once
 * from the platform's memory status in the constructor, so the dialog shows the figures of the
 * moment it was built. OK accepts, and the fixed size constraint keeps the dialog at the size of
 * its contents.
 */
#include "speaker/app/aboutwindow.h"

#include "platform/system/meminfo.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

// Inserts a comma every three digits, counting from the right. For 1234567 the digits are 7 long:
// a comma goes in at 4 ("1234,567"), then at 1 ("1,234,567"); three digits or fewer get none.
QString memoryText(qint64 kb) {
    QString digits = QString::number(kb);
    for (int i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    return digits + QStringLiteral(" KB");
}

QString versionText() {
    // The build's version, the same as the package's.
    return QStringLiteral("Quilla V") + QStringLiteral(QUILLA_VERSION);
}

Tf_about::Tf_about(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_about"));
    setWindowTitle(QStringLiteral("Quilla"));
    const auto mem = platform::memoryStatus();
    versionLabel = new QLabel(versionText(), this);
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    memoryLabel = new QLabel(QStringLiteral("物理内存:") + memoryText(mem.totalKb), this);
    memoryLabel->setObjectName(QStringLiteral("memoryLabel"));
    loadLabel = new QLabel(
        QStringLiteral("使用内存:") + QString::number(mem.loadPercent) + QStringLiteral(" %"),
        this);
    loadLabel->setObjectName(QStringLiteral("loadLabel"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(versionLabel);
    layout->addWidget(memoryLabel);
    layout->addWidget(loadLabel);
    layout->addWidget(ok);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace app

#include "moc_aboutwindow.cpp"
