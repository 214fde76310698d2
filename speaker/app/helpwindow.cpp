/*
 * A dialog holding a text browser and a close button. showFile loads an existing local file into
 * the browser as its source, so the browser resolves the file's relative links and pictures; a
 * missing file gets a plain message that names the path instead.
 */
#include "speaker/app/helpwindow.h"

#include "controls/smallwidgets.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace app {

Tf_help::Tf_help(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_help"));
    setWindowTitle(QStringLiteral("帮助"));
    resize(760, 560);
    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    // External links are passed to the desktop to open instead of replacing the help in this
    // browser.
    Browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Browser, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(controls::closeButton(this, QStringLiteral("关闭")));
    layout->addLayout(buttons);
}

void Tf_help::showFile(const QString& path) {
    if (QFileInfo::exists(path))
        Browser->setSource(QUrl::fromLocalFile(path));
    else
        Browser->setPlainText(QStringLiteral("找不到帮助文件：") + path);
}

}  // namespace app

#include "moc_helpwindow.cpp"
