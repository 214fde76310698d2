/*
 * Connects the text page's toolbar buttons and context menu to reading commands. Reading from the
 * caret goes to a Reader worker, and a line or a selection is spoken once straight on the shared
 * engine. Loops are driven by a 300 ms timer that reruns the reader over the saved selection until
 * the pass count is reached. ReadingState flags link the parts: readbusy marks a pass in progress,
 * ttsactive tells Stop what to halt, and lastreadtick is where the interval is measured from.
 * Buttons switched off by a reading are remembered, so only those come back.
 */
#include "speaker/speech/manualreading.h"

#include "common/gbktext.h"
#include "platform/clock/clock.h"
#include "platform/prompter/prompter.h"
#include "platform/speech/speechengine.h"
#include "platform/trace/trace.h"
#include "speaker/core/preferences.h"
#include "speaker/core/services.h"
#include "speaker/speech/fcycleread.h"
#include "speaker/speech/memoeditor.h"
#include "speaker/speech/readers.h"
#include "speaker/speech/traditional.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

namespace speech {

namespace {
// The toolbar buttons a reading disables (Stop stays usable).
constexpr const char* kReadingButtons[] = {
    "SB_new",     "SB_open", "SB_save", "SB_outwav", "SB_music", "sb_jexu", "SB_repeat",
    "SB_repeat1", "SB_top",  "SB_bott", "SB_time",   "SB_read",  "sb_delay"};
// The loop's checks run on this period, so a pass starts up to about 300 ms after its interval has
// passed.
constexpr int kLoopTickMs = 300;
}  // namespace

ManualReading::ManualReading(core::Services& services, const Widgets& widgets, QObject* parent)
    : QObject(parent), services_(services), w_(widgets) {
    traditional_ = std::make_shared<Traditional>();
    // The editor is given btn_enable as its callback, the same restore the Stop command uses.
    editor_ = std::make_unique<MemoEditor>(w_.memo, w_.textPageActive, [this] { btn_enable(); });
    reader_ =
        std::make_unique<Reader>(*services_.clock, *services_.speech, services_.trace, *editor_);
    // The reader asks for its settings through settings(), which reads the preferences anew each
    // time it is called.
    reader_->setSettingsSource([this] { return settings(); });
    selectvoice = [this](int index) { services_.speech->selectVoice(index); };

    readcycled = new platform::Timer(*services_.clock, kLoopTickMs, this);
    readcycled->setObjectName(QStringLiteral("readcycled"));
    connect(readcycled, &platform::Timer::timeout, this, &ManualReading::readcycledTimer);

    const core::Preferences prefs = services_.preferences();
    // Start-up values, used by a loop started without a dialog until loopWholeText or the dialog
    // replaces them.
    looptimes = prefs.readInt(core::pref::Readtimes);
    loopinterval = prefs.readInt(core::pref::Intervaltime);

    const std::pair<const char*, void (ManualReading::*)()> commands[] = {
        {"sb_jexu", &ManualReading::sb_jexuClick},
        {"SB_read", &ManualReading::SB_readClick},
        {"SB_stop", &ManualReading::SB_stopClick},
        {"SB_repeat1", &ManualReading::SB_repeat1Click},
        {"SB_repeat", &ManualReading::SB_repeatClick}};
    // A command whose button is not in the toolbar is skipped; a button that is found is enabled
    // and connected.
    for (const auto& [name, handler] : commands) {
        if (QToolButton* b = button(name)) {
            b->setEnabled(true);
            connect(b, &QToolButton::clicked, this, handler);
        }
    }
    buildContextMenu();
    w_.memo->installEventFilter(this);
    w_.memo->viewport()->installEventFilter(this);
}

ManualReading::~ManualReading() {
    readcycled->stop();
    // The workers end before the editor view they use goes.
    reader_.reset();
    editor_.reset();
}

void ManualReading::setLoopDialog(TFcycleread* dialog) {
    loopDialog_ = dialog;
}

QToolButton* ManualReading::button(const char* name) const {
    return w_.toolbar ? w_.toolbar->findChild<QToolButton*>(QString::fromLatin1(name)) : nullptr;
}

void ManualReading::buildContextMenu() {
    menu_ = new QMenu(w_.memo);
    menu_->setObjectName(QStringLiteral("PopupMenu1"));
    const std::pair<const char*, std::pair<const char*, void (ManualReading::*)()>> items[] = {
        {"N1", {"从此处开始朗读 (&M)", &ManualReading::SB_readClick}},
        {"N41", {"从上次位置朗读 (&R)", &ManualReading::N41Click}},
        {"N3", {"记录书签位置   (&B)", &ManualReading::N3Click}},
        {"L1", {"朗读当前行     (&L)", &ManualReading::L1Click}},
        {"N2", {"朗读所选范围   (&S)", &ManualReading::N2Click}},
        {"N36", {"范围循环朗读   (&W)", &ManualReading::N36Click}},
        {"T1", {"全文循环朗读   (&T)", &ManualReading::T1Click}}};
    for (const auto& [name, item] : items) {
        QAction* a = menu_->addAction(QString::fromUtf8(item.first));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, item.second);
    }
    w_.memo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w_.memo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_->popup(w_.memo->viewport()->mapToGlobal(at)); });
}

ReadingSettings ManualReading::settings() {
    const core::Preferences prefs = services_.preferences();
    ReadingSettings s;
    s.starpause = clampPause(prefs.readInt(core::pref::Delay2));
    // A datetimetype hook, when set, wins over the stored preference.
    s.datetimetype = datetimetype ? datetimetype() : prefs.readInt(core::pref::Datetimetype);
    const Readers readers = getreader(prefs);
    for (int i = 0; i < 6; ++i) s.roleVoices[i] = readers.displayNames[i];
    // The function holds its own shared reference to the converter.
    s.toTraditional = [t = traditional_](const QString& text) { return t->convert(text); };
    return s;
}

bool ManualReading::eventFilter(QObject* watched, QEvent* event) {
    // The caret position in the status bar is refreshed after a key or mouse release; the event
    // itself is never consumed.
    if ((watched == w_.memo && event->type() == QEvent::KeyRelease) ||
        (watched == w_.memo->viewport() && event->type() == QEvent::MouseButtonRelease))
        showcaretpos();
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- helpers

bool ManualReading::voiceMissing() {
    // A chooser whose text is blank counts as no voice chosen: the warning is shown and the caller
    // stops.
    if (!w_.chooser->currentText().trimmed().isEmpty()) return false;
    services_.prompter->showwarning(QStringLiteral("请选择语音引擎!"));
    return true;
}

bool ManualReading::textBlank() const {
    return w_.memo->toPlainText().trimmed().isEmpty();
}

void ManualReading::selectChosenVoice() {
    if (selectvoice) selectvoice(w_.chooser->currentIndex());
}

void ManualReading::btn_disable() {
    for (const char* name : kReadingButtons) {
        QToolButton* b = button(name);
        // Only what was usable comes back at the end: commands not yet available stay off.
        if (b && b->isEnabled()) {
            b->setEnabled(false);
            disabledByReading_.insert(b);
        }
    }
}

void ManualReading::btn_enable() {
    // Exactly the recorded buttons come back and the record is emptied, so a second call changes
    // nothing.
    for (QToolButton* b : disabledByReading_) b->setEnabled(true);
    disabledByReading_.clear();
}

void ManualReading::showcaretpos() {
    const QTextCursor c = w_.memo->textCursor();
    const QTextBlock block = c.block();
    // In characters, as a person counts them (a Chinese character is one column, not two).
    const int column = c.positionInBlock() + 1;
    if (w_.setStatusText)
        w_.setStatusText(0, QStringLiteral(" %1:%2").arg(block.blockNumber() + 1).arg(column));
}

void ManualReading::gundong1() {
    if (textBlank()) return;
    selectChosenVoice();
    // Focus moves to the text only when no page hook is given or the text page is active.
    if (!w_.textPageActive || w_.textPageActive()) w_.memo->setFocus();
    reader_->ttsreading();
}

// ---------------------------------------------------------------- reading commands

void ManualReading::SB_readClick() {
    if (textBlank()) return;
    // Nothing after the caret would be read: a silent button would seem broken.
    if (w_.memo->toPlainText().mid(w_.memo->textCursor().position()).trimmed().isEmpty()) {
        if (w_.setStatusText) w_.setStatusText(3, QStringLiteral("已读到文末，从头朗读请按 从头"));
        return;
    }
    if (voiceMissing()) return;
    btn_disable();
    gundong1();
}

void ManualReading::sb_jexuClick() {
    QTextCursor c = w_.memo->textCursor();
    // The caret goes to the start, then the normal read path runs with all its checks.
    c.setPosition(0);
    w_.memo->setTextCursor(c);
    SB_readClick();
}

void ManualReading::N3Click() {
    const QTextCursor c = w_.memo->textCursor();
    core::Preferences prefs = services_.preferences();
    // Stored in bytes of the text measure, the unit older settings files hold.
    prefs.writeInt(core::pref::Lastposi, common::gbkOffset(w_.memo->toPlainText(), c.position()));
    bool ok = false;
    const QString shown = w_.statusText ? w_.statusText(0) : QString();
    const int line = shown.section(QLatin1Char(':'), 0, 0).trimmed().toInt(&ok);
    prefs.writeInt(core::pref::Line, ok ? line - 1 : c.blockNumber());
}

void ManualReading::N41Click() {
    if (voiceMissing()) return;
    const core::Preferences prefs = services_.preferences();
    const int stored = prefs.readInt(core::pref::Lastposi);
    // A stored 0 leaves the caret where it is.
    if (stored != 0) {
        QTextCursor c = w_.memo->textCursor();
        const QString text = w_.memo->toPlainText();
        c.setPosition(static_cast<int>(common::gbkIndex(text, stored)));
        w_.memo->setTextCursor(c);
    }
    gundong1();
}

void ManualReading::speakOnce(QString text) {
    // The text is converted first when readsTraditional accepts the chosen voice's name.
    if (readsTraditional(w_.chooser->currentText())) text = traditional_->convert(text);
    selectChosenVoice();
    platform::SpeechEngine& engine = *services_.speech;
    if (text.trimmed().isEmpty()) return;
    if (services_.trace)
        services_.trace->record(QStringLiteral("speech.say"),
                                {{QStringLiteral("text"), text},
                                 {QStringLiteral("rate"), engine.rate()},
                                 {QStringLiteral("volume"), engine.volume()}});
    // Spoken straight on the shared engine, with no reader worker involved.
    engine.speakAsync(text);
}

void ManualReading::L1Click() {
    if (voiceMissing()) return;
    // Ignored while a reading or loop pass is busy.
    if (state().readbusy) return;
    if (clearPlanPlaying) clearPlanPlaying();
    // The line shown in status panel 0; before anything was shown there, the caret's line.
    bool ok = false;
    const QString shown = w_.statusText ? w_.statusText(0) : QString();
    int line = shown.section(QLatin1Char(':'), 0, 0).trimmed().toInt(&ok) - 1;
    if (!ok) line = w_.memo->textCursor().blockNumber();
    const QTextBlock block = w_.memo->document()->findBlockByNumber(line);
    if (!block.isValid() || block.text().trimmed().isEmpty()) return;
    // Marks that the reader is not speaking, so Stop purges the engine instead of asking the
    // reader to stop.
    state().ttsactive = false;
    speakOnce(block.text());
}

void ManualReading::N2Click() {
    if (voiceMissing()) return;
    if (state().readbusy) return;
    const QTextCursor c = w_.memo->textCursor();
    // An empty selection gives an empty text, which speakOnce drops after selecting the voice.
    speakOnce(
        w_.memo->toPlainText().mid(c.selectionStart(), c.selectionEnd() - c.selectionStart()));
}

// ---------------------------------------------------------------- loops

void ManualReading::startLoop(bool wholeText, QToolButton* askFrom) {
    if (wholeText) {
        if (textBlank()) return;
        w_.memo->selectAll();
    } else {
        if (!w_.memo->textCursor().hasSelection()) {
            services_.prompter->showinfo(QStringLiteral("请选择所要朗读的内容!"));
            return;
        }
        if (textBlank()) return;
    }
    if (voiceMissing()) return;
    if (loopDialog_) {
        if (askFrom) {
            // The dialog opens at fixed offsets from the clicked button's left edge and the text
            // box's top, both taken in window coordinates.
            const QPoint at(askFrom->mapTo(askFrom->window(), QPoint(0, 0)).x() + 8,
                            w_.memo->mapTo(w_.memo->window(), QPoint(0, 0)).y() + 83);
            loopDialog_->move(w_.memo->window()->mapToGlobal(at));
            // Cancelling the dialog starts no loop. From the context menu the dialog is not shown
            // and its current values are used.
            if (services_.prompter->exec(*loopDialog_) != QDialog::Accepted) return;
        }
        looptimes = loopDialog_->readtimes();
        loopinterval = loopDialog_->intervaltime();
    }
    beginLoop();
}

void ManualReading::loopWholeText(int times, int intervalSeconds) {
    if (textBlank()) return;
    w_.memo->selectAll();
    looptimes = times;
    loopinterval = intervalSeconds;
    beginLoop();
}

void ManualReading::beginLoop() {
    ReadingState& s = state();
    // loopcount 0 with readbusy set is the state the timer's first branch waits for to start pass
    // 1.
    loopcount = 0;
    s.readbusy = true;
    s.readmode = 1;
    s.singleread = false;
    const QTextCursor c = w_.memo->textCursor();
    // The selection is saved so each later pass can set it again.
    savedselstart = c.selectionStart();
    savedsellength = c.selectionEnd() - c.selectionStart();
    if (clearPlanPlaying) clearPlanPlaying();
    readcycled->start();
}

void ManualReading::SB_repeatClick() {
    startLoop(false, button("SB_repeat"));
}
void ManualReading::N36Click() {
    startLoop(false, nullptr);
}
void ManualReading::SB_repeat1Click() {
    startLoop(true, button("SB_repeat1"));
}
void ManualReading::T1Click() {
    startLoop(true, nullptr);
}

void ManualReading::readcycledTimer() {
    ReadingState& s = state();
    if (loopcount == 0 && s.readbusy && loopcount <= looptimes) {
        btn_disable();
        loopcount = 1;
        selectChosenVoice();
        reader_->readtxt();
        return;
    }
    // With looptimes 3, the first tick after the third pass that finds readbusy clear sees
    // loopcount 3, stops the timer and restores the buttons.
    if (!s.readbusy && loopcount >= looptimes) {
        readcycled->stop();
        s.singleread = true;
        btn_enable();
        return;
    }
    // The interval runs on the monotonic tick, so midnight or a clock step changes nothing.
    if (!s.readbusy && loopcount > 0 && loopcount < looptimes &&
        services_.clock->tickMs() - s.lastreadtick >= qint64(loopinterval) * 1000) {
        // With an interval of 5, the next pass starts on the first tick at least 5000 ms after
        // lastreadtick.
        ++loopcount;
        QTextCursor c = w_.memo->textCursor();
        c.setPosition(savedselstart);
        c.setPosition(savedselstart + savedsellength, QTextCursor::KeepAnchor);
        w_.memo->setTextCursor(c);
        // Set before the reader starts, so the following ticks do not start another pass.
        s.readbusy = true;
        selectChosenVoice();
        reader_->readtxt();
    }
}

// ---------------------------------------------------------------- stop

bool ManualReading::active() {
    // A loop waiting between passes counts as active even with readbusy clear.
    return state().readbusy || readcycled->isActive();
}

void ManualReading::SB_stopClick() {
    ReadingState& s = state();
    btn_enable();
    // When ttsactive is set the reader is asked to stop; otherwise, as after L1Click, the engine
    // is purged.
    if (s.ttsactive)
        reader_->requestStop();
    else
        services_.speech->purge();
    readcycled->stop();
    s.singleread = true;
    // A loop stopped before its first pass has no worker to clear `readbusy`.
    if (!reader_->workerRunning()) s.readbusy = false;
    // The engine is reset in either case, after the timer has stopped, and the stop is traced.
    services_.speech->reset();
    if (services_.trace) services_.trace->record(QStringLiteral("reading.stop"));
}

}  // namespace speech

#include "moc_manualreading.cpp"
