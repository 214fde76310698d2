/*
 * Checks the program password kept as Pwd in setinfo.ini. The Tf_password dialog must accept only
 * the exact stored text, including case and blanks, and must start over each time it is shown. The
 * exit box uses the same dialog with its own button texts, and a different label when no password
 * is set. changePassword is run through a table of cases, each showing exactly one message; some
 * cases first set a password through changePassword with an empty old text.
 */
#include "appfixture.h"

#include "speaker/app/mainwindow.h"
#include "speaker/services/password.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using PasswordTest = AppTest;

// The four wrong texts are lower case, a trailing blank, a leading blank and empty. Each must keep
// the dialog open, show the error label, clear the edit and beep, which is why four beeps are
// expected afterwards.
TEST_F(PasswordTest, DialogRejectsUntilTheStoredTextIsTypedExactly) {
    writeIni(QStringLiteral("[System]\nPwd=Secret\n"));
    services::Tf_password dialog(services);
    dialog.show();
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("请输入程序密码"));  // a password is set
    for (const char* wrong : {"secret", "Secret ", " Secret", ""}) {
        dialog.Edit1->setText(QString::fromUtf8(wrong));
        dialog.Button1->click();
        EXPECT_FALSE(dialog.pwdok) << wrong;
        EXPECT_TRUE(dialog.isVisible()) << wrong;
        EXPECT_EQ(dialog.Label1->text(), QStringLiteral("密码错误 !!!"));
        EXPECT_TRUE(dialog.Edit1->text().isEmpty());
    }
    EXPECT_EQ(beeps.size(), 4u);
    dialog.Edit1->setText(QStringLiteral("Secret"));
    dialog.Button1->click();
    EXPECT_TRUE(dialog.pwdok);
    EXPECT_FALSE(dialog.isVisible());
    // Showing it again starts over; the hint of an empty password is not shown while one is set.
    dialog.show();
    EXPECT_FALSE(dialog.pwdok);
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("请输入程序密码"));
    EXPECT_EQ(dialog.Button2->text(), QStringLiteral("取消"));
    dialog.Button2->click();
    EXPECT_FALSE(dialog.pwdok);
}

// The script records the label and both button texts each time the exit box appears, then cancels
// it. The first close runs with no password set and the second after one is set, so the two
// records differ only in the label.
TEST_F(PasswordTest, TheExitBoxNamesWhatItsButtonsDo) {
    std::vector<QString> seen;
    prompter.setDialogScript(QStringLiteral("f_password"), [&seen](QDialog& d) {
        auto& dialog = static_cast<services::Tf_password&>(d);
        dialog.show();  // as the real box is shown
        seen.push_back(dialog.Label1->text() + QLatin1Char('|') + dialog.Button1->text() +
                       QLatin1Char('|') + dialog.Button2->text());
        dialog.Button2->click();
        return int(QDialog::Rejected);
    });
    installDatabase();
    start();
    app::Tf_speaker& speaker = *windows->f_speaker;
    speaker.SB_closeClick();
    // The empty old text is accepted here because no password is stored yet.
    services::changePassword(services, QString(), QStringLiteral("Secret"),
                             QStringLiteral("Secret"));
    speaker.SB_closeClick();
    EXPECT_TRUE(trace.events(QStringLiteral("exit")).empty());  // 取消 kept the program running
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], QStringLiteral("初始密码为空|确定退出|取消"));
    EXPECT_EQ(seen[1], QStringLiteral("请输入程序密码|确定退出|取消"));
}

// Nothing is written to the ini first, so the empty edit matches and returnPressed sets pwdok just
// as the confirm button would.
TEST_F(PasswordTest, EnterInTheBoxConfirms) {
    services::Tf_password dialog(services);
    dialog.show();
    QMetaObject::invokeMethod(dialog.Edit1, "returnPressed");
    EXPECT_TRUE(dialog.pwdok);
}

namespace {
// One row of the change table. stored is the password set up before the call, and null skips that
// step. message is the single prompt expected, and storedAfter is what storedPassword must return
// afterwards.
struct ChangeCase {
    const char* stored;
    const char* oldText;
    const char* newText;
    const char* confirm;
    services::PasswordChange result;
    const char* message;
    const char* storedAfter;
};
}  // namespace

class PasswordChangeTest : public AppTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(PasswordChangeTest, ChangeFollowsTheRules) {
    const ChangeCase c = GetParam();
    if (c.stored) {
        // Starts from an empty ini so that the setup change, with its empty old text, matches no
        // password.
        writeIni(QString());
        ASSERT_EQ(services::changePassword(services, QString(), QString::fromUtf8(c.stored),
                                           QString::fromUtf8(c.stored)),
                  services::PasswordChange::Changed);
        // Drops the setup's own success message so that the count below sees only the message of
        // the case under test.
        prompter.clearShown();
    }
    EXPECT_EQ(services::changePassword(services, QString::fromUtf8(c.oldText),
                                       QString::fromUtf8(c.newText), QString::fromUtf8(c.confirm)),
              c.result);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(services::storedPassword(services), QString::fromUtf8(c.storedAfter));
}

using services::PasswordChange;
// The rows fix the rules. An old text with a trailing blank still matches but a different case
// does not. A new text with outer blanks passes against a confirmation without them, and is stored
// with its blanks. An empty new password is allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordChangeTest,
    ::testing::Values(
        ChangeCase{nullptr, "", "abc", "abc", PasswordChange::Changed, "密码修改成功!", "abc"},
        ChangeCase{"abc", "abc ", "xyz", "xyz", PasswordChange::Changed, "密码修改成功!", "xyz"},
        ChangeCase{"abc", "ABC", "xyz", "xyz", PasswordChange::WrongOld, "旧密码不对", "abc"},
        ChangeCase{"abc", "abc", "xyz", "xy", PasswordChange::Mismatch, "两次密码不同", "abc"},
        ChangeCase{"abc", "abc", " x y ", "x y", PasswordChange::Changed, "密码修改成功!", " x y "},
        ChangeCase{"abc", "abc", "", "", PasswordChange::Changed, "密码修改成功!", ""}));

// The confirmation "pw" is accepted for the new " pw ", yet the dialog then refuses "pw", because
// the blanks are stored and the dialog compares exactly.
TEST_F(PasswordTest, PasswordWithBlanksPassesOnlyWhenTypedWithThem) {
    writeIni(QString());
    ASSERT_EQ(
        services::changePassword(services, QString(), QStringLiteral(" pw "), QStringLiteral("pw")),
        services::PasswordChange::Changed);
    services::Tf_password dialog(services);
    dialog.show();
    dialog.Edit1->setText(QStringLiteral("pw"));
    dialog.Button1->click();
    EXPECT_FALSE(dialog.pwdok);
    dialog.Edit1->setText(QStringLiteral(" pw "));
    dialog.Button1->click();
    EXPECT_TRUE(dialog.pwdok);
}

// Making TabSheet3 the current page must empty all three password edits, whatever they held.
TEST_F(PasswordTest, SettingsTabClearsTheThreeBoxes) {
    installDatabase();
    auto& w = start();
    w.f_speaker->Edit1->setText(QStringLiteral("a"));
    w.f_speaker->Edit2->setText(QStringLiteral("b"));
    w.f_speaker->Edit3->setText(QStringLiteral("c"));
    w.f_speaker->RzPageControl1->setCurrentWidget(w.f_speaker->TabSheet3);
    EXPECT_TRUE(w.f_speaker->Edit1->text().isEmpty());
    EXPECT_TRUE(w.f_speaker->Edit2->text().isEmpty());
    EXPECT_TRUE(w.f_speaker->Edit3->text().isEmpty());
}
