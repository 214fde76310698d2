/*
 * Builds the voice notice: the notice text in a scroll area sized to the screen, one row per
 * language group, a 试听 button on each of the first three rows and a check box stored on close.
 * Each row's installed status is counted from the speech engine's voices. A sample is copied from
 * the linked resources to the temporary folder and played through the audio service. Only one
 * handle is held, and stopSample ends it before a new sample, on 停止, on close and in the
 * destructor.
 */
#include "speaker/speech/fttsinstall.h"

#include "controls/smallwidgets.h"
#include "platform/speech/speechengine.h"
#include "speaker/core/preferences.h"
#include "speaker/core/prefkeys.h"
#include "speaker/core/services.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

// The samples live in an object library linked into this one; naming it here keeps the linker
// from dropping it.
static void initVoiceResource() {
    Q_INIT_RESOURCE(voices);
}

namespace speech {

namespace {
struct Row {
    const char* caption;
    const char* language;  // prefix of the voices' language codes; empty: any other
    const char* sample;
};
// The first three rows are matched by language prefix and have a sample; the last row collects
// every other voice and has none.
constexpr Row kVoiceRows[] = {{"普通话 (Mandarin)      是否安装", "cmn", "mandarin.wav"},
                              {"粤语 (Cantonese)       是否安装", "yue", "cantonese.wav"},
                              {"英语 (English)         是否安装", "en", "english.wav"},
                              {"其他语言               已安装", "", nullptr}};

const char* const kNotice =
    "本系统没有自带语音库，朗读、报时和导出声音文件都使用电脑上安装的 espeak-ng 语音。"
    "下面列出本机已安装的语言，点\"试听\"可以听到该语言的效果。\n\n"
    "如果语音下拉框是空的，说明没有安装语音：请在终端运行 sudo apt install espeak-ng "
    "espeak-ng-data 后重新启动本程序。\n"
    "如果定时播音提示找不到语音，说明计划里选的语音在本机没有安装：请在播音计划中改选已安装的语音，"
    "或安装含有该语言的 Debian 软件包（espeak-ng-data 包含普通话、粤语、英语等一百多种语言）。";

// The first matching prefix wins: "yue" gives row 1, "en-us" row 2, and "fr" or an empty code the
// last row.
int rowOf(const QString& language) {
    for (int i = 0; i < TFttsinstall::kRows - 1; ++i)
        if (language.startsWith(QLatin1String(kVoiceRows[i].language))) return i;
    return TFttsinstall::kRows - 1;
}
}  // namespace

QString voiceSampleFile(int row) {
    // The last row and any index outside the table have no sample.
    if (row < 0 || row >= TFttsinstall::kRows - 1) return {};
    initVoiceResource();
    const QString name = QLatin1String(kVoiceRows[row].sample);
    const QString path = QDir::temp().filePath(name);
    // A file already in the temporary folder is used as it is and never rewritten.
    if (!QFile::exists(path)) {
        QFile::copy(QStringLiteral(":/voices/") + name, path);
        // A file copied out of the resources keeps their read-only flag; the owner gets write
        // access here.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return QFile::exists(path) ? path : QString();
}

TFttsinstall::TFttsinstall(core::Services& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), services_(services) {
    setObjectName(QStringLiteral("Fttsinstall"));
    setWindowTitle(QStringLiteral("使用须知"));
    // The dialog is deleted when closed, so the destructor's stopSample also runs then.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    text_ = new QLabel(QString::fromUtf8(kNotice));
    text_->setObjectName(QStringLiteral("Label1"));
    text_->setWordWrap(true);
    // Lines of about forty characters; below that the text scrolls instead of being cut.
    text_->setFixedWidth(text_->fontMetrics().horizontalAdvance(QString(40, QChar(0x4E2D))));
    textBox_ = new QScrollArea(this);
    textBox_->setObjectName(QStringLiteral("ScrollBox1"));
    textBox_->setFrameShape(QFrame::NoFrame);
    textBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textBox_->setWidgetResizable(true);
    textBox_->setWidget(text_);
    textBox_->setMinimumHeight(text_->fontMetrics().lineSpacing() * 4);
    layout->addWidget(textBox_, 1);

    // Zeroed first: without a speech engine every language row shows 否 and the last row 0. Counts
    // {2, 0, 1, 5} would show 是, 否, 是 and 5.
    int counts[kRows] = {};
    if (services_.speech)
        for (const platform::Voice& v : services_.speech->voices()) ++counts[rowOf(v.language)];
    auto* grid = new QGridLayout;
    for (int i = 0; i < kRows; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(kVoiceRows[i].caption), this), i, 0);
        installed[i] = new QLabel(this);
        installed[i]->setObjectName(QStringLiteral("Label%1").arg(i + 2));
        installed[i]->setText(i == kRows - 1  ? QString::number(counts[i])
                              : counts[i] > 0 ? QStringLiteral("是")
                                              : QStringLiteral("否"));
        grid->addWidget(installed[i], i, 1);
        // The last row ends after its count, so it gets no 试听 button and listen holds one entry
        // fewer.
        if (i == kRows - 1) break;
        listen[i] = new QPushButton(QStringLiteral("试听"), this);
        listen[i]->setObjectName(QStringLiteral("BitBtn%1").arg(i + 1));
        listen[i]->setToolTip(QStringLiteral("试听效果"));
        connect(listen[i], &QPushButton::clicked, this, [this, i] { play(i); });
        grid->addWidget(listen[i], i, 2);
    }
    layout->addLayout(grid);
    // Always in place beside 关闭, usable while a sample plays: a button that appeared would
    // push the explanation out of the window.
    BitBtn5 = new QPushButton(QStringLiteral("停止"), this);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    // Enabled only once a sample starts playing; 停止 disables it again.
    BitBtn5->setEnabled(false);
    connect(BitBtn5, &QPushButton::clicked, this, &TFttsinstall::BitBtn5Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn5);
    buttons->addWidget(controls::closeButton(this, QStringLiteral("关闭")));
    layout->addLayout(buttons);
    CheckBox1 = new QCheckBox(QStringLiteral("下次运行时不显示本画面"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    layout->addWidget(CheckBox1);
}

TFttsinstall::~TFttsinstall() {
    stopSample();
}

void TFttsinstall::showEvent(QShowEvent* event) {
    CheckBox1->setChecked(services_.preferences().readBool(core::pref::Tts_information));
    // Resized only for a show the program asks for, not one the window system sends when the
    // window is restored.
    if (!event->spontaneous()) fitToScreen();
    QDialog::showEvent(event);
}

void TFttsinstall::fitToScreen() {
    // As tall as the whole text needs, but never taller than the screen (less room for the
    // title bar): there the text scrolls.
    constexpr int kTitleBar = 40;
    const int scrollBar = textBox_->verticalScrollBar()->sizeHint().width();
    const int rest = layout()->sizeHint().height() - textBox_->sizeHint().height();
    // The window's height without the text box, plus the height the wrapped text needs at its
    // fixed width.
    const int wanted = rest + text_->heightForWidth(text_->minimumWidth());
    const QSize room = screen()->availableGeometry().size() - QSize(0, kTitleBar);
    // The width leaves room for the vertical scroll bar so scrolling text is never covered. A size
    // larger than the free screen area is cut to it.
    const QSize size(layout()->sizeHint().width() + scrollBar, wanted);
    resize(size.boundedTo(room));
}

void TFttsinstall::done(int result) {
    stopSample();
    core::Preferences prefs = services_.preferences();
    prefs.writeBool(core::pref::Tts_information, CheckBox1->isChecked());
    QDialog::done(result);
}

void TFttsinstall::stopSample() {
    if (sample_ && services_.audio) {
        services_.audio->stop(sample_);
        services_.audio->release(sample_);
    }
    sample_ = 0;
}

void TFttsinstall::play(int row) {
    const QString file = voiceSampleFile(row);
    stopSample();
    // With no file or no audio service, the previous sample has already stopped and nothing new
    // plays.
    if (file.isEmpty() || !services_.audio) return;
    sample_ = services_.audio->openFile(file);
    if (!sample_) return;
    services_.audio->setVolume(sample_, 0.8f);
    services_.audio->play(sample_);
    BitBtn5->setEnabled(true);
}

void TFttsinstall::BitBtn5Click() {
    stopSample();
    BitBtn5->setEnabled(false);
}

}  // namespace speech

#include "moc_fttsinstall.cpp"
