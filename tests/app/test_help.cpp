// The help of the staged program folder: every link and picture resolves, every picture is a
// real PNG, every window of the program is named in it, and the program's own help window
// shows its pictures and follows its links.
#include "appfixture.h"

#include "speaker/app/helpwindow.h"
#include "speaker/app/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

namespace {

const QString kProgramDir = QStringLiteral(SPEAKER_PROGRAM_DIR);

// The files an installation carries, relative to the program folder.
QStringList helpFiles() {
    return QString::fromUtf8(SPEAKER_HELP_FILES).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

struct Reference {
    QString page;    // the page that names it, relative to the program folder
    QString target;  // as written
    bool picture = false;
};

std::vector<Reference> referencesOf(const QString& page) {
    static const QRegularExpression re(
        QStringLiteral("<(a|img|link)\\b[^>]*\\b(href|src)\\s*=\\s*\"([^\"]*)\""),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<Reference> out;
    auto it = re.globalMatch(readText(kProgramDir + QLatin1Char('/') + page));
    while (it.hasNext()) {
        const auto m = it.next();
        out.push_back({page, m.captured(3), m.captured(1).toLower() == QLatin1String("img")});
    }
    return out;
}

// The page's own text without its tags, for the names of the windows.
QString plainText(const QString& page) {
    QTextDocument doc;
    doc.setHtml(readText(kProgramDir + QLatin1Char('/') + page));
    return doc.toPlainText();
}

}  // namespace

TEST(HelpFilesTest, EveryLinkAndPictureResolvesToAFileOfTheHelp) {
    const QStringList files = helpFiles();
    ASSERT_TRUE(files.contains(QStringLiteral("speaker.html")));
    const QDir program(kProgramDir);
    QSet<QString> reached{QStringLiteral("speaker.html")};
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(QFileInfo(program.filePath(file)).isFile());
        if (!file.endsWith(QLatin1String(".html"))) continue;
        const std::vector<Reference> refs = referencesOf(file);
        EXPECT_FALSE(refs.empty());
        for (const Reference& ref : refs) {
            SCOPED_TRACE(ref.target.toStdString());
            const QUrl url(ref.target);
            ASSERT_TRUE(url.isRelative()) << "the help links only to its own files";
            const QString target = QDir::cleanPath(QFileInfo(file).path() + QLatin1Char('/') +
                                                   url.path(QUrl::FullyDecoded));
            EXPECT_TRUE(files.contains(target)) << "not carried: " << target.toStdString();
            ASSERT_TRUE(QFileInfo(program.filePath(target)).isFile());
            reached.insert(target);
            EXPECT_EQ(ref.picture, target.endsWith(QLatin1String(".png")));
            if (url.hasFragment()) {
                EXPECT_TRUE(readText(program.filePath(target))
                                .contains(QStringLiteral("id=\"%1\"").arg(url.fragment())));
            }
        }
    }
    // Nothing is carried that no page shows.
    for (const QString& file : files) EXPECT_TRUE(reached.contains(file)) << file.toStdString();
}

TEST(HelpFilesTest, EveryPictureIsAPngOfAPlausibleSize) {
    int pictures = 0;
    for (const QString& file : helpFiles()) {
        if (!file.endsWith(QLatin1String(".png"))) continue;
        SCOPED_TRACE(file.toStdString());
        ++pictures;
        QImageReader reader(kProgramDir + QLatin1Char('/') + file);
        EXPECT_EQ(reader.format(), QByteArray("png"));
        const QImage picture = reader.read();
        ASSERT_FALSE(picture.isNull()) << reader.errorString().toStdString();
        // A dialog at least, a 1024x768 screen at most.
        EXPECT_GE(picture.width(), 120);
        EXPECT_GE(picture.height(), 60);
        EXPECT_LE(picture.width(), 1024);
        EXPECT_LE(picture.height(), 768);
        // Drawn, not blank: more than a handful of colours.
        QSet<QRgb> colours;
        for (int y = 0; y < picture.height() && colours.size() < 16; y += 7)
            for (int x = 0; x < picture.width() && colours.size() < 16; x += 7)
                colours.insert(picture.pixel(x, y));
        EXPECT_GE(colours.size(), 16);
    }
    EXPECT_GT(pictures, 0);
}

using HelpNamesTest = AppTest;

// Every window a user can meet, by its caption, and the main window's pages and menus.
TEST_F(HelpNamesTest, TheHelpNamesEveryWindowOfTheProgram) {
    QString help;
    for (const QString& file : helpFiles())
        if (file.endsWith(QLatin1String(".html"))) help += plainText(file);
    ASSERT_FALSE(help.isEmpty());

    installDatabase();
    // The help in our own window.
    services.openUrl = [](const QUrl&, const std::function<void(const QString&)>& failed) {
        failed(QString());
    };
    auto& w = start();
    // The windows made when their command is first used.
    typeAtPasswordDialog(QString());
    for (const char* command : {"N_asrunlog", "N_preview", "N31", "N_shifttimes"}) {
        auto* action = w.f_speaker->findChild<QAction*>(QString::fromLatin1(command));
        ASSERT_TRUE(action) << command;
        action->trigger();
    }
    QSet<QWidget*> windows;
    for (QWidget* window : w.all()) windows.insert(window);
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(window)) windows.insert(window);
    int named = 0;
    for (QWidget* window : windows) {
        if (window == w.f_speaker.get()) continue;
        SCOPED_TRACE(window->objectName().toStdString());
        const QString caption = window->windowTitle();
        ASSERT_FALSE(caption.isEmpty());
        EXPECT_TRUE(help.contains(caption)) << caption.toStdString();
        ++named;
    }
    EXPECT_GE(named, int(w.all().size()) - 1);

    QTabWidget* pages = w.f_speaker->RzPageControl1;
    for (int i = 0; i < pages->count(); ++i)
        EXPECT_TRUE(help.contains(pages->tabText(i))) << pages->tabText(i).toStdString();
    for (QAction* menu : w.f_speaker->menuBar()->actions()) {
        const QString title = menu->text().section(QLatin1Char('('), 0, 0);
        EXPECT_TRUE(help.contains(title)) << title.toStdString();
    }
}

// The window of our own shows the pictures and follows a link to another page.
TEST(HelpWindowTest, ShowsThePicturesAndFollowsTheLinks) {
    app::Tf_help window;
    window.showFile(kProgramDir + QStringLiteral("/speaker.html"));
    window.show();
    QTextBrowser* browser = window.Browser;
    auto picturesOf = [browser] {
        int shown = 0;
        for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (!format.isImageFormat()) continue;
                const QVariant image = browser->loadResource(QTextDocument::ImageResource,
                                                             QUrl(format.toImageFormat().name()));
                EXPECT_FALSE(image.isNull()) << format.toImageFormat().name().toStdString();
                if (!image.isNull()) ++shown;
            }
        }
        return shown;
    };
    EXPECT_GT(picturesOf(), 0);

    // The first link by keyboard, as a user would follow it: into help/, whose pictures
    // resolve beside that page.
    auto press = [browser](int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(browser, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(browser, &up);
    };
    browser->setFocus();
    press(Qt::Key_Tab);
    ASSERT_TRUE(browser->textCursor().hasSelection());
    press(Qt::Key_Return);
    EXPECT_TRUE(browser->source().path().contains(QStringLiteral("/help/")))
        << browser->source().toString().toStdString();
    EXPECT_GT(picturesOf(), 0);
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("帮助首页")));
}
