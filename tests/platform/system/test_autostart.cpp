/*
 * Tests the autostart entry helper: how a program path is escaped for the entry's Exec line, that
 * enabling writes a desktop entry into the given folder and disabling removes it (a second disable
 * still succeeds), and that the default folder follows XDG_CONFIG_HOME.
 */
#include "platform/system/autostart.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(AutostartTest, ExecArgumentsAreQuotedAndEscaped) {
    // Expected Exec text is written as C literals, so each "\\\\" stands for two backslashes in
    // the result: paths with a space, $, quote or backslash are wrapped in double quotes, while %
    // is only doubled.
    const struct {
        const char* arg;
        const char* exec;
    } cases[] = {
        {"/opt/quilla/speaker", "/opt/quilla/speaker"},
        {"/home/a b/speaker", "\"/home/a b/speaker\""},
        {"/opt/100%/speaker", "/opt/100%%/speaker"},
        {"/opt/$x/speaker", "\"/opt/\\\\$x/speaker\""},
        {"/opt/a\"b/speaker", "\"/opt/a\\\\\"b/speaker\""},
        {"/opt/a\\b/speaker", "\"/opt/a\\\\\\\\b/speaker\""},
        {"/opt/广播/speaker", "/opt/广播/speaker"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::Autostart::execArgument(QString::fromUtf8(c.arg)),
                  QString::fromUtf8(c.exec))
            << c.arg;
}

TEST(AutostartTest, EntryIsWrittenAndRemovedInItsFolder) {
    QTemporaryDir home;
    // The config folder does not exist yet, so enable must create it before writing.
    const platform::Autostart entry(home.path() + QStringLiteral("/config/autostart"),
                                    QStringLiteral("quilla-speaker.desktop"));
    EXPECT_FALSE(entry.exists());
    QString error;
    ASSERT_TRUE(entry.enable(QStringLiteral("/home/a b/speaker"), QStringLiteral("Quilla"), &error))
        << error.toStdString();
    EXPECT_TRUE(entry.exists());
    QFile f(entry.entryPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nName=Quilla\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/home/a b/speaker\"\n")));
    ASSERT_TRUE(entry.disable(&error));
    EXPECT_FALSE(entry.exists());
    EXPECT_TRUE(entry.disable(&error));  // nothing to remove is fine
}

TEST(AutostartTest, DefaultFolderFollowsXdgConfigHome) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/cfg");
    EXPECT_EQ(platform::Autostart::defaultDir(), QStringLiteral("/tmp/cfg/autostart"));
    // An empty value is treated like an unset one, falling back to the home folder's .config.
    qputenv("XDG_CONFIG_HOME", "");
    EXPECT_TRUE(platform::Autostart::defaultDir().endsWith(QStringLiteral("/.config/autostart")));
    // A null saved value means the variable was unset before, so it is removed rather than set to
    // empty.
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}

}  // namespace
