/*
 * Asks for and changes the program password. Tf_password compares the typed text with the password
 * read fresh from preferences at each confirm, and it sets pwdok and accepts only on a match.
 * askPassword resets pwdok, relabels the confirm button, shows the dialog through the prompter and
 * reads pwdok back. changePassword checks the old password and the confirmation before writing the
 * new one. typePassword drives the same dialog without a user.
 */
#include "speaker/services/password.h"

#include "platform/prompter/prompter.h"
#include "speaker/core/preferences.h"
#include "speaker/core/services.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace services {

Tf_password::Tf_password(core::Services& services, QWidget* parent)
    : QDialog(parent), services_(services) {
    setObjectName(QStringLiteral("f_password"));
    setWindowTitle(QStringLiteral("请输入密码"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    Label1 = new QLabel(QStringLiteral("初始密码为空"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(QStringLiteral("color: blue;"));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setToolTip(QStringLiteral("输完密码后按Enter"));

    Button1 = new QPushButton(QStringLiteral("确认"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // With autoDefault off on both buttons, neither becomes a default that Enter would press;
    // Enter reaches Button1Click only through returnPressed.
    Button1->setAutoDefault(false);
    // The box cancels the action it guards (leaving the program, too): it says so.
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, &Tf_password::Button1Click);
    // Cancel rejects without touching pwdok, so it stays false.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the box performs 确认.
    connect(Edit1, &QLineEdit::returnPressed, this, &Tf_password::Button1Click);
}

void Tf_password::showEvent(QShowEvent* event) {
    // The hint of a fresh installation, only while no password is set.
    Label1->setText(storedPassword(services_).isEmpty() ? QStringLiteral("初始密码为空")
                                                        : QStringLiteral("请输入程序密码"));
    // Reset at every showing so that an earlier success does not carry over.
    pwdok = false;
    Edit1->clear();
    Edit1->setFocus();
    QDialog::showEvent(event);
}

void Tf_password::keyPressEvent(QKeyEvent* event) {
    // Enter must not close the dialog through a default button: only a right password does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

void Tf_password::Button1Click() {
    // The comparison is exact and untrimmed. With no stored password, an empty entry matches.
    if (Edit1->text() != storedPassword(services_)) {
        // beep is optional in Services and is skipped when unset.
        if (services_.beep) services_.beep(440, 200);
        Label1->setText(QStringLiteral("密码错误 !!!"));
        Edit1->clear();
        Edit1->setFocus();
        return;
    }
    pwdok = true;
    accept();
}

bool askPassword(core::Services& services, Tf_password& dialog, const QString& confirmText) {
    dialog.pwdok = false;
    // The new label stays on the button after the call; each askPassword sets it again.
    dialog.Button1->setText(confirmText);
    // pwdok is read after the prompter returns; it stays false for a cancel or a close.
    services.prompter->exec(dialog);
    return dialog.pwdok;
}

QString storedPassword(const core::Services& services) {
    return services.preferences().readString(core::pref::Pwd);
}

PasswordChange changePassword(core::Services& services, const QString& oldText,
                              const QString& newText, const QString& confirmText) {
    core::Preferences prefs = services.preferences();
    // Only the typed old password is trimmed; the stored value is compared as it is.
    if (prefs.readString(core::pref::Pwd) != oldText.trimmed()) {
        services.prompter->showwarning(QStringLiteral("旧密码不对"));
        return PasswordChange::WrongOld;
    }
    if (confirmText.trimmed() != newText.trimmed()) {
        services.prompter->showwarning(QStringLiteral("两次密码不同"));
        return PasswordChange::Mismatch;
    }
    prefs.writeString(core::pref::Pwd, newText);
    // The change counts as NotSaved when tellSaved reports failure, even though the new value was
    // already written into prefs.
    if (!services.tellSaved(prefs, QStringLiteral("密码修改成功!")))
        return PasswordChange::NotSaved;
    return PasswordChange::Changed;
}

// show rather than exec keeps this synchronous. The click runs Button1Click; if the dialog is
// still visible, the password was wrong and Button2 rejects it. The return value is
// QDialog::result: 1 for accepted, 0 for rejected.
int typePassword(Tf_password& dialog, const QString& text) {
    dialog.show();
    dialog.Edit1->setText(text);
    dialog.Button1->click();
    if (dialog.isVisible()) dialog.Button2->click();
    return dialog.result();
}

}  // namespace services

#include "moc_password.cpp"
