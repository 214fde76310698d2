/*
 * Builds the check dialog in code and runs the check. Button8 picks a folder through the prompter
 * and lists its files in DefaultListBox1 through the FolderList. Button9 probes each listed file
 * on the playback channel: failures go to Memo1, and the files that open are kept in checked_.
 * When a loudness library is set, those files are handed to it, and showWarnings turns its
 * measurements into lines in Memo2, redrawn each time it emits measured. Label1 carries the status
 * text throughout.
 */
#include "speaker/check/fcheckunplay.h"

#include "controls/smallwidgets.h"
#include "platform/prompter/prompter.h"
#include "speaker/bells/playbackchannel.h"
#include "speaker/core/loudness.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace check {
namespace {

// Gives a widget its object name, which findChild and style sheets can use, and returns the same
// pointer so creation and naming fit in one expression.
template <typename T>
T* named(T* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

}  // namespace

TFcheckunplay::TFcheckunplay(bells::PlaybackChannel& channel, platform::Prompter& prompter,
                             QWidget* parent)
    : QDialog(parent), channel_(channel), prompter_(prompter) {
    setObjectName(QStringLiteral("Fcheckunplay"));
    setWindowTitle(QStringLiteral("检查不能播放的音乐文件，以免播放时出错"));
    setModal(true);

    Panel1 = named(
        new QLabel(QStringLiteral("如果发现目录里有不能播放的文件请删除，以免播放时出错"), this),
        "Panel1");
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setMinimumHeight(32);
    Button8 = named(new QPushButton(QStringLiteral("选择音乐目录     "), this), "Button8");
    Button9 = named(new QPushButton(QStringLiteral("开始检查(*.WAV;*.MP3)   "), this), "Button9");
    // With auto-default off, focusing Button8 does not make it the default, so Enter keeps going
    // to Button9.
    Button8->setAutoDefault(false);
    Button9->setDefault(true);  // Enter starts the check
    Edit1 = named(new QLineEdit(this), "Edit1");
    Edit1->setReadOnly(true);
    DefaultListBox1 = named(new QListWidget(this), "DefaultListBox1");
    Memo1 = named(new QPlainTextEdit(this), "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo2 = named(new QPlainTextEdit(this), "Memo2");
    Memo2->setReadOnly(true);
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo2->setPlaceholderText(QStringLiteral("能播放但声音有问题的文件（静音、削波、太短）"));
    Memo2->setStyleSheet(QStringLiteral("QPlainTextEdit { color: #b35900; }"));
    Memo2->setMaximumHeight(110);
    // Starts as 39 spaces, so the label keeps its line height before any status; FormShow puts the
    // same blank back each time the dialog is shown.
    Label1 = named(new QLabel(QString(39, QLatin1Char(' ')), this), "Label1");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button8);
    buttons->addWidget(Button9);
    buttons->addWidget(Edit1, 1);
    layout->addLayout(buttons);
    auto* lists = new QHBoxLayout;
    lists->addWidget(DefaultListBox1, 1);
    lists->addWidget(Memo1, 2);
    layout->addLayout(lists);
    layout->addWidget(Memo2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label1, 1);
    bottom->addWidget(controls::closeButton(this, QStringLiteral("关闭")));
    layout->addLayout(bottom);
    resize(640, 420);

    connect(Button8, &QPushButton::clicked, this, &TFcheckunplay::Button8Click);
    connect(Button9, &QPushButton::clicked, this, &TFcheckunplay::Button9Click);

    // The list starts on the process's current directory, while Edit1 stays empty until the user
    // picks a folder; Button9Click reads that empty Edit1 as "no folder chosen yet".
    setFolder(QDir::currentPath());
}

// The base class runs first, then FormShow clears the status left by the previous check.
void TFcheckunplay::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFcheckunplay::FormShow() {
    Label1->setText(QString(39, QLatin1Char(' ')));
}

void TFcheckunplay::setFolder(const QString& folder) {
    folder_.setFolder(folder);
    folder_.showIn(DefaultListBox1);
}

void TFcheckunplay::Button8Click() {
    const QString chosen = prompter_.chooseFolder(QStringLiteral("选择音乐目录"), folder_.folder());
    // A cancelled folder dialog returns an empty string, and the folder stays as it was.
    if (chosen.isEmpty()) return;
    setFolder(chosen);
    Edit1->setText(chosen);
}

void TFcheckunplay::Button9Click() {
    // The folder may have changed since it was chosen; check what is there now.
    if (folder_.refresh()) folder_.showIn(DefaultListBox1);
    if (folder_.count() == 0) {
        // Nothing to check: said, so the button never seems dead.
        Label1->setText(Edit1->text().isEmpty()
                            ? QStringLiteral("请先点“选择音乐目录”选择要检查的目录")
                            : QStringLiteral("所选目录中没有 WAV 或 MP3 文件: ") +
                                  folder_.folder());
        return;
    }
    Memo1->clear();
    Memo2->clear();
    checked_.clear();
    // 41 spaces blank the status while the probes run.
    Label1->setText(QString(41, QLatin1Char(' ')));
    for (int i = 0; i < folder_.count(); ++i) {
        const QString path = folder_.path(i);
        Edit1->setText(path);
        // Keeps the window painting and the main window's timers running between probes.
        QCoreApplication::processEvents();
        // A file that the channel cannot open goes to Memo1; one that opens is kept for the
        // loudness warnings.
        if (channel_.probe(path)) {
            checked_ << path;
        } else {
            Memo1->appendPlainText(path);
        }
    }
    // Measurements may arrive later: showWarnings shows what is known now, and the measured
    // connection made in setLoudness adds the rest.
    if (loudness_) loudness_->measure(checked_);  // the warnings follow as they come in
    showWarnings();
    Label1->setText(Memo1->toPlainText().trimmed().isEmpty()
                        ? QStringLiteral("没有发现不能播放的音乐!")
                        : QStringLiteral("以下文件不能播放，请删除!"));
}

void TFcheckunplay::setLoudness(core::LoudnessLibrary* loudness) {
    loudness_ = loudness;
    // Passing null leaves the warnings off, since showWarnings returns early without a library.
    if (loudness_)
        connect(loudness_, &core::LoudnessLibrary::measured, this, &TFcheckunplay::showWarnings);
}

void TFcheckunplay::showWarnings() {
    if (!loudness_) return;
    QStringList lines;
    for (const QString& path : checked_) {
        const auto entry = loudness_->known(path);
        // Files without a measurement yet are skipped; one file can produce up to three lines.
        if (!entry) continue;
        const platform::LoudnessMeasure& m = entry->measure;
        if (m.tooShort()) lines << QStringLiteral("太短，无法测量响度: ") + path;
        if (m.silent()) lines << QStringLiteral("静音 (低于 −70 LUFS): ") + path;
        if (m.clipped()) lines << QStringLiteral("削波 (峰值高于 0 dBTP): ") + path;
    }
    const QString text = lines.join(u'\n');
    // The text is replaced only when it differs, so repeated measured signals do not reset Memo2's
    // scroll position.
    if (Memo2->toPlainText() != text) Memo2->setPlainText(text);
}

}  // namespace check

#include "moc_fcheckunplay.cpp"
