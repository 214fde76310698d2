// What a new user meets first: Qt's own texts in Chinese, windows that fit a small screen.
#include "appfixture.h"

#include "platform/speech/speechengine.h"

#include "common/qttranslations.h"
#include "platform/system/desktopopen.h"
#include "speaker/app/aboutwindow.h"
#include "speaker/app/mainwindow.h"
#include "speaker/broadcast/holidays.h"
#include "speaker/core/dataset.h"
#include "speaker/core/dm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QThreadPool>
#include <QTimeEdit>
#include <QToolButton>

namespace {
// What a window may take of the smallest screens in use: a 1024x600 netbook or projector PC
// with a 32-pixel panel, less a title bar (under Wayland drawn by the program itself). A
// Wayland compositor refuses a maximised window larger than its work area.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 600 - 32 - 30;
}  // namespace

TEST(QtTranslationsTest, StandardDialogsAndButtonsSpeakChinese) {
    const common::QtTranslations translations;
    ASSERT_TRUE(translations.loaded());

    QFileDialog files(nullptr, QStringLiteral("打开"));
    files.setOption(QFileDialog::DontUseNativeDialog);
    auto* box = files.findChild<QDialogButtonBox*>();
    ASSERT_TRUE(box);
    ASSERT_TRUE(box->button(QDialogButtonBox::Cancel));
    EXPECT_EQ(box->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));

    QMessageBox question(QMessageBox::Question, QStringLiteral("Confirm"), QStringLiteral("?"),
                         QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(question.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")))
        << question.button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(question.button(QMessageBox::No)->text().startsWith(QStringLiteral("否")));
    QMessageBox warning(QMessageBox::Warning, QStringLiteral("Warning"), QStringLiteral("!"),
                        QMessageBox::Ok);
    EXPECT_EQ(warning.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));

    // The file dialogs' type column: folders and unknown files in Chinese too.
    const QFileIconProvider icons;
    EXPECT_EQ(icons.type(QFileInfo(QDir::tempPath())), QStringLiteral("文件夹"));
    EXPECT_NE(QMimeDatabase().mimeTypeForName(QStringLiteral("application/octet-stream")).comment(),
              QStringLiteral("unknown"));
}

using WindowSizeTest = AppTest;

TEST_F(WindowSizeTest, EveryWindowFitsASmallScreen) {
    installDatabase();
    auto& w = start();
    for (QWidget* window : w.all()) {
        SCOPED_TRACE(window->objectName().toStdString());
        const bool isMain = window == w.f_speaker.get();
        if (!isMain) window->show();
        QApplication::processEvents();
        EXPECT_LE(window->minimumSizeHint().width(), kScreenWidth);
        EXPECT_LE(window->minimumSizeHint().height(), kScreenHeight);
        EXPECT_LE(window->minimumWidth(), kScreenWidth);
        EXPECT_LE(window->minimumHeight(), kScreenHeight);
        if (!isMain) {
            EXPECT_LE(window->width(), kScreenWidth);
            EXPECT_LE(window->height(), kScreenHeight);
            window->hide();
        }
    }

    // The main window, maximised on that screen, shows every column of its grids.
    app::Tf_speaker* main = w.f_speaker.get();
    main->resize(kScreenWidth, kScreenHeight);
    for (int page = 0; page < main->RzPageControl1->count(); ++page) {
        main->RzPageControl1->setCurrentIndex(page);
        QApplication::processEvents();
        for (QTableView* grid : main->findChildren<QTableView*>()) {
            if (!grid->isVisible() || !grid->model() || grid->model()->columnCount() == 0) continue;
            SCOPED_TRACE(grid->objectName().toStdString());
            EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
        }
    }
}

using DialogKeysTest = AppTest;

// Every dialog: Esc closes it, a visible button closes it, and Enter means the dialog's OK
// (none where Enter moves between the boxes or would start something by accident).
TEST_F(DialogKeysTest, EscAVisibleCloseButtonAndEnterAsOk) {
    struct Keys {
        const char* dialog;
        const char* closeButton;
        const char* enterButton;  // "" where Enter has no button of its own
    };
    const Keys table[] = {
        {"f_sch", "BitBtn2", "BitBtn1"},
        {"f_shutprompt", "Button1", "Button1"},
        {"f_about", "OKButton", "OKButton"},
        {"fschplaymp3", "Btn_close", "Btn_add"},
        {"fschreader", "Btn_close", "Btn_add"},
        {"f_password", "Button2", ""},
        {"faddholiday", "Btn_close", "BitBtn1"},
        {"freminder", "Btn_close", "BitBtn2"},
        {"Fscheduling", "Btn_close", ""},
        {"Fschedul_add", "Button2", "Button1"},
        {"fdateformat", "BitBtn3", "BitBtn2"},
        {"Fcycleread", "Btn_close", ""},
        {"Fdelaytime", "Btn_close", "BitBtn1"},
        {"Faddbiaodian", "Btn_close", "BitBtn1"},
        {"Fmodifytelltime", "Btn_close", "BtnSave"},
        {"Fcheckunplay", "Btn_close", "Button9"},
        {"Frecunit1", "Btn_close", ""},
        {"ftmptime", "BitBtn2", "btn_ok"},
        {"Finsertrate", "Btn_close", "Button1"},
        {"Ffindtxt", "Btn_close", "Button1"},
        {"Finsertvoice", "Btn_close", "Button1"},
        {"Fcalendar", "btnClose", ""},
        {"Fimportics", "btnCancel", "btnOk"},
    };
    installDatabase();
    auto& w = start();
    QSet<QString> covered;
    for (const Keys& k : table) {
        SCOPED_TRACE(k.dialog);
        QDialog* dialog = nullptr;
        for (QWidget* window : w.all())
            if (window->objectName() == QLatin1String(k.dialog))
                dialog = qobject_cast<QDialog*>(window);
        ASSERT_TRUE(dialog);
        covered.insert(dialog->objectName());

        dialog->show();
        QApplication::processEvents();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // As typed: to the focused control first, then up to the dialog.
        QApplication::sendEvent(dialog->focusWidget() ? dialog->focusWidget() : dialog, &esc);
        EXPECT_FALSE(dialog->isVisible()) << "Esc";

        dialog->show();
        QApplication::processEvents();
        auto* close = dialog->findChild<QPushButton*>(QLatin1String(k.closeButton));
        ASSERT_TRUE(close);
        EXPECT_TRUE(close->isVisible());
        close->click();
        QApplication::processEvents();
        EXPECT_FALSE(dialog->isVisible()) << "close button";

        dialog->show();
        QApplication::processEvents();
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
            if (!b->isVisible()) continue;
            EXPECT_EQ(b->isDefault(), b->objectName() == QLatin1String(k.enterButton))
                << b->objectName().toStdString();
        }
        dialog->hide();
    }
    // Tab walks from control to control: it leaves a grid instead of walking its cells.
    for (QWidget* window : w.all()) {
        for (QTableView* grid : window->findChildren<QTableView*>())
            EXPECT_FALSE(grid->tabKeyNavigation()) << grid->objectName().toStdString();
    }
    // A new dialog gets its row here.
    for (QWidget* window : w.all()) {
        if (!qobject_cast<QDialog*>(window)) continue;
        EXPECT_TRUE(covered.contains(window->objectName())) << window->objectName().toStdString();
    }
}

using DayNoteTest = AppTest;

TEST_F(DayNoteTest, ADateWithoutBroadcastsSaysSoBesideTheDateAndInTheStatusBar) {
    installDatabase();
    auto& w = start();
    auto* strip = w.f_speaker->findChild<QLabel*>(QStringLiteral("DayNote"));
    auto* bar = w.f_speaker->findChild<QLabel*>(QStringLiteral("StatusDayNote"));
    ASSERT_TRUE(strip && bar);
    EXPECT_TRUE(strip->text().isEmpty());

    struct Case {
        bool text, music;
        const char* note;
    };
    const Case cases[] = {{true, false, "今日不播音"},
                          {false, true, "今日不播铃声"},
                          {true, true, "今日不播音，今日不播铃声"}};
    core::Dataset& holidays = w.DM->Q_holiday();
    for (const Case& c : cases) {
        // Each case replaces today's row (the first row of a day decides).
        for (int r = holidays.recordCount() - 1; r >= 0; --r)
            if (broadcast::holidayDate(holidays.value(
                    r, holidays.fieldIndex(QStringLiteral("date")))) == clock.now().date()) {
                ASSERT_TRUE(holidays.moveTo(r));
                ASSERT_TRUE(holidays.remove());
            }
        ASSERT_TRUE(holidays.append());
        holidays.setField(QStringLiteral("date"), clock.now().date().toString(Qt::ISODate));
        holidays.setField(QStringLiteral("txt"), c.text);
        holidays.setField(QStringLiteral("mp3"), c.music);
        ASSERT_TRUE(holidays.post());
        EXPECT_EQ(strip->text(), QString::fromUtf8(c.note));
        EXPECT_EQ(bar->text(), QString::fromUtf8(c.note));
    }
}

using HelpTest = AppTest;

// The desktop's opener as the program uses it, over programs of the test's own on the PATH:
// whenever it cannot show the help, the help shows in a window of ours and the status bar
// says why.
TEST_F(HelpTest, WhenTheDesktopCannotShowItTheHelpShowsInAWindowOfOurOwn) {
    struct Case {
        const char* name;
        const char* xdgMime;  // the script of xdg-mime, or nullptr: no opener at all
        const char* xdgOpen;
        bool ownWindow;
        const char* why;  // part of the status text
    };
    const Case cases[] = {
        {"no opener", nullptr, nullptr, true, "xdg-open"},
        {"no browser registered", "exit 0", "echo \"$1\" > opened", true, "text/html"},
        {"the opener fails", "echo browser.desktop", "echo 'no method available' >&2; exit 3", true,
         "退出码 3"},
        {"a browser shows it", "echo browser.desktop", "echo \"$1\" > opened", false, ""},
    };
    installDatabase();
    const QString help = services.programFile(QStringLiteral("speaker.html"));
    QFile file(help);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><body><h1>使用说明</h1></body></html>");
    file.close();
    services.openUrl = [](const QUrl& url, std::function<void(const QString&)> failed) {
        platform::openWithDesktop(url, QCoreApplication::instance(),
                                  [failed](bool opened, const QString& why) {
                                      if (!opened) failed(why);
                                  });
    };
    auto& w = start();
    const QByteArray savedPath = qgetenv("PATH");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir bin;
        auto script = [&bin](const char* name, const char* body) {
            QFile f(bin.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\ncd '" + QFile::encodeName(bin.path()) + "'\n" + body + "\n");
            f.close();
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        };
        if (c.xdgMime) {
            script("xdg-mime", c.xdgMime);
            script("xdg-open", c.xdgOpen);
        }
        qputenv("PATH", QFile::encodeName(bin.path()));
        w.f_speaker->setStatusText(3, QString());
        w.f_speaker->N31Click();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        qputenv("PATH", savedPath);

        auto* window = w.f_speaker->findChild<QDialog*>(QStringLiteral("f_help"));
        EXPECT_EQ(window && window->isVisible(), c.ownWindow);
        if (c.ownWindow && window) {
            auto* browser = window->findChild<QTextBrowser*>();
            ASSERT_TRUE(browser);
            EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("使用说明")));
            EXPECT_TRUE(w.f_speaker->statusText(3).contains(QString::fromUtf8(c.why)))
                << w.f_speaker->statusText(3).toStdString();
            window->close();
        }
        QFile opened(bin.filePath(QStringLiteral("opened")));
        // The opener is never tried without a registered browser.
        EXPECT_EQ(opened.exists(), !c.ownWindow);
        if (opened.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(QString::fromUtf8(opened.readAll()).trimmed(), help);
        }
    }
}

using ToolbarTest = AppTest;

TEST_F(ToolbarTest, EveryButtonHasAnIconALabelAndItsHint) {
    installDatabase();
    auto& w = start();
    auto* bar = w.f_speaker->findChild<QWidget*>(QStringLiteral("ToolBar1"));
    ASSERT_TRUE(bar);
    QSet<QString> labels;
    const auto buttons = bar->findChildren<QToolButton*>();
    ASSERT_GE(buttons.size(), 17);
    for (QToolButton* b : buttons) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_FALSE(b->icon().isNull());
        EXPECT_FALSE(b->toolTip().isEmpty());
        EXPECT_FALSE(b->text().isEmpty());
        EXPECT_FALSE(labels.contains(b->text()));
        labels.insert(b->text());
    }
    // The bell page's two triangles: the bell system's state and the channel's play.
    auto* state = w.f_speaker->findChild<QToolButton*>(QStringLiteral("ToolButton5"));
    auto* play = w.f_speaker->findChild<QToolButton*>(QStringLiteral("mp3_player"));
    ASSERT_TRUE(state && play);
    EXPECT_FALSE(state->text().isEmpty());
    EXPECT_EQ(play->text(), QStringLiteral("播放"));
    EXPECT_NE(state->text(), play->text());
}

class NotBuiltTest : public AppTest {
protected:
    void SetUp() override { services.speech = &engine; }  // the commands that speak need it
    void TearDown() override { windows.reset(); }         // before the engine they speak on
    platform::SpeechEngine engine;
};

// Every feature is built: no command or control still says it is not provided.
TEST_F(NotBuiltTest, NoCommandIsLeftNotProvided) {
    installDatabase();
    auto& w = start();
    const QString notBuilt = QStringLiteral("尚未提供");
    for (QWidget* window : w.all()) {
        for (QWidget* widget : window->findChildren<QWidget*>())
            EXPECT_FALSE(widget->toolTip().contains(notBuilt))
                << widget->objectName().toStdString();
        for (QAction* action : window->findChildren<QAction*>())
            EXPECT_FALSE(action->toolTip().contains(notBuilt))
                << action->objectName().toStdString();
    }
}

using AboutTest = AppTest;

// One version: the build's, which the package carries too.
TEST_F(AboutTest, AboutShowsTheVersionOfTheBuild) {
    installDatabase();
    auto& w = start();
    ASSERT_TRUE(w.f_about);
    EXPECT_EQ(w.f_about->versionLabel->text(), QStringLiteral("Quilla V" BUILD_VERSION));
}

using SettingsFeedbackTest = AppTest;

// The settings page's save buttons do what they say and say what they did.
TEST_F(SettingsFeedbackTest, SavedVolumeIsSetAtOnceAndTheShutdownSaveIsTold) {
    installDatabase();
    auto& w = start();
    app::Tf_speaker& speaker = *w.f_speaker;
    speaker.TrackBar5->setValue(80);
    speaker.saveSystemVolume();
    const auto volumes = trace.events(QStringLiteral("volume"));
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.back().value(QStringLiteral("percent")).toInt(), 80);

    auto* save = speaker.findChild<QToolButton*>(QStringLiteral("SpeedButton1"));
    ASSERT_TRUE(save);
    speaker.CheckBox5->setChecked(false);
    save->click();
    EXPECT_EQ(speaker.statusText(3), QStringLiteral("关机设定已保存：不定时关机"));
    speaker.CheckBox5->setChecked(true);
    speaker.TimeEdit1->setTime(QTime(22, 30));
    speaker.thistimes->setChecked(true);
    save->click();
    EXPECT_EQ(speaker.statusText(3), QStringLiteral("关机设定已保存：本次 22:30 关机"));
}
