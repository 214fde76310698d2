/*
 * Builds the converter window: a file list, two direction radio buttons, add, remove and start
 * buttons, a progress bar, a warning label for a missing encoder, and a read-only log.
 * Button3Click collects the list and hands it to the Converter member. The Converter's signals
 * append log lines, move the progress bar and, on finished, re-enable the controls; if a close was
 * requested during the batch, finished also closes the window. Changing direction empties the list
 * and the log, but not while a batch runs.
 */
#include "audioconv/form1.h"

#include "platform/prompter/prompter.h"
#include "platform/system/encoder.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace audioconv {

namespace {
// Sets the object name and returns the same widget, so creating and naming fit one expression.
template <typename W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The same text appears in the label and in the warning shown by Button3Click.
const char* const kNoEncoder =
    "没有找到MP3编码程序 lame，不能转换。请先安装：sudo apt install lame";
}  // namespace

TForm1::TForm1(platform::Prompter& prompter, platform::Trace* trace, QWidget* parent)
    : QWidget(parent), prompter_(prompter), converter_(trace) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("WAV文件与MP3文件互转"));
    auto* layout = new QVBoxLayout(this);

    auto* group = named(new QGroupBox(QStringLiteral("要转换的文件列表"), this), "GroupBox1");
    auto* groupRow = new QHBoxLayout(group);
    ListBox1 = named(new QListWidget(group), "ListBox1");
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setToolTip(QStringLiteral("拖动或按住Ctrl 多选"));
    groupRow->addWidget(ListBox1, 1);
    auto* buttons = new QVBoxLayout;
    RadioButton1 = named(new QRadioButton(QStringLiteral("WAV转MP3"), group), "RadioButton1");
    RadioButton2 = named(new QRadioButton(QStringLiteral("MP3转WAV"), group), "RadioButton2");
    // This is checked before the toggled connections exist, so setting the initial state does not
    // run clearAll.
    RadioButton1->setChecked(true);
    Button1 = named(new QPushButton(QStringLiteral("添加文件"), group), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("删除文件"), group), "Button2");
    Button3 = named(new QPushButton(QStringLiteral("开始转换"), group), "Button3");
    for (QWidget* w : {static_cast<QWidget*>(RadioButton1), static_cast<QWidget*>(RadioButton2),
                       static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button2),
                       static_cast<QWidget*>(Button3)})
        buttons->addWidget(w);
    buttons->addStretch(1);
    groupRow->addLayout(buttons);
    layout->addWidget(group, 1);

    ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
    // A 0..1 range at 0 shows an empty bar; a 0..0 range would make Qt show a busy indicator
    // instead.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);
    Label1 = named(new QLabel(QString::fromUtf8(kNoEncoder), this), "Label1");
    Label1->setStyleSheet(QStringLiteral("color: #b00000"));
    Label1->setWordWrap(true);
    // This reflects the encoder only at construction; Button3Click checks again on each start.
    Label1->setVisible(!platform::encoderAvailable());
    layout->addWidget(Label1);
    Memo1 = named(new QPlainTextEdit(this), "Memo1");
    Memo1->setReadOnly(true);
    layout->addWidget(Memo1, 1);
    resize(560, 420);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    // Toggled, not clicked: a direction set by a script empties the list too.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on) RadioButton1Click();
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on) RadioButton2Click();
    });
    connect(&converter_, &Converter::fileDone, this,
            [this](const FileResult& r) { Memo1->appendPlainText(logLine(r)); });
    connect(&converter_, &Converter::progress, this, [this](int done, int total) {
        // max(1, total) keeps the range from collapsing to 0..0.
        ProgressBar1->setRange(0, std::max(1, total));
        ProgressBar1->setValue(done);
    });
    connect(&converter_, &Converter::finished, this, [this] {
        setRunning(false);
        // By now pending_ is zero, so this close reaches closeEvent with busy() false and is
        // accepted.
        if (closeWhenDone_) close();
    });
}

Direction TForm1::direction() const {
    // Only the second button selects MP3 to WAV; any other state counts as WAV to MP3.
    return RadioButton2->isChecked() ? Direction::Mp3ToWav : Direction::WavToMp3;
}

void TForm1::Button1Click() {
    const bool toMp3 = direction() == Direction::WavToMp3;
    const QStringList files = prompter_.chooseFiles(
        QStringLiteral("添加文件"), toMp3 ? QStringLiteral("WAV Files(*.wav *.WAV)")
                                          : QStringLiteral("MP3 Files(*.MP3 *.mp3)"));
    if (files.isEmpty()) return;
    ListBox1->clear();  // the choice replaces the list
    ListBox1->addItems(files);
}

void TForm1::Button2Click() {
    // Walks backwards so that taking an item out does not shift the rows still to be checked;
    // takeItem hands the item over, hence the delete.
    for (int i = ListBox1->count() - 1; i >= 0; --i)
        if (ListBox1->item(i)->isSelected()) delete ListBox1->takeItem(i);
}

void TForm1::Button3Click() {
    if (converter_.busy()) return;
    const bool haveEncoder = platform::encoderAvailable();
    // Checking on each click lets the label follow an encoder installed or removed while the
    // window is open.
    Label1->setVisible(!haveEncoder);
    if (!haveEncoder) {
        prompter_.showwarning(QString::fromUtf8(kNoEncoder));
        return;
    }
    QStringList files;
    for (int i = 0; i < ListBox1->count(); ++i) files << ListBox1->item(i)->text();
    if (files.isEmpty()) return;
    // Controls are disabled before starting. Here the converter is not busy and the list is
    // non-empty, so start accepts the batch.
    setRunning(true);
    converter_.start(files, direction());
}

void TForm1::RadioButton1Click() {
    clearAll();
}
void TForm1::RadioButton2Click() {
    clearAll();
}

void TForm1::clearAll() {
    // The radio buttons are disabled during a batch, but a toggle set by a script can still get
    // here.
    if (converter_.busy()) return;
    ListBox1->clear();
    Memo1->clear();
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
}

// The list and log stay enabled; only the five controls that change or start a batch are switched.
void TForm1::setRunning(bool running) {
    for (QWidget* w : {static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button2),
                       static_cast<QWidget*>(Button3), static_cast<QWidget*>(RadioButton1),
                       static_cast<QWidget*>(RadioButton2)})
        w->setEnabled(!running);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The encoders run to their end without the window waiting for them; their files appear
    // only when complete, and the window closes then.
    if (converter_.busy()) {
        // The window is hidden and the close ignored; the finished handler calls close again once
        // the last result arrives.
        closeWhenDone_ = true;
        hide();
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace audioconv

#include "moc_form1.cpp"
