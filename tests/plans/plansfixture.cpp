/*
 * Gives each plan test its own copy of draft.dat in the services' program directory, opened
 * through a DM that the editor, scalar and planCell all rely on, so SetUp must run before any
 * helper. The editor is built lazily with fixed voices and answer hooks. The helpers read one SQL
 * value, drain the prompter's shown messages, and select a plan's grid cell by id and field.
 */
#include "plansfixture.h"

#include "common/paths.h"
#include "platform/store/statement.h"
#include "speaker/core/dataset.h"
#include "speaker/core/fieldcolumns.h"
#include "tests/support/services.h"

#include <QFile>
#include <QTableView>

PlansTest::PlansTest(const QDateTime& start) : clock(start) {
    testsupport::wireServices(services, dir.path(), clock, prompter, trace);
}

void PlansTest::SetUp() {
    ASSERT_TRUE(QFile::copy(QStringLiteral(SPEAKER_PROGRAM_DIR "/draft.dat"),
                            services.programFile(QStringLiteral("draft.dat"))));
    dm = core::DM::create(services.programDir, prompter);
    ASSERT_TRUE(dm);
}

plans::Tfschreader& PlansTest::editor() {
    // The editor is built once per test on first use, so a test can change the database or ini
    // file before the editor reads them.
    if (!editor_) {
        plans::Tfschreader::Hooks hooks;
        hooks.voices = {QStringLiteral("女声 国语 - Voice A"),
                        QStringLiteral("男声 国语 - Voice B")};
        hooks.mainVoiceIndex = [] { return 1; };
        // These answers are read when the hook runs, not when the editor is built, so a test may
        // set them later.
        hooks.askRate = [this] { return rateAnswer; };
        hooks.askVolume = [this] { return volumeAnswer; };
        editor_ = std::make_unique<plans::Tfschreader>(services, *dm, hooks);
        editor_->show();
    }
    return *editor_;
}

QVariant PlansTest::scalar(const QString& sql) {
    platform::Statement st(dm->conn1(), sql);
    EXPECT_TRUE(st.ok()) << st.errorText().toStdString();
    // A query that returns no row gives an empty QVariant.
    return st.step() == platform::StepResult::Row ? st.value(0) : QVariant();
}

QStringList PlansTest::messages() {
    QStringList texts;
    for (const auto& box : prompter.shown()) texts << box.text;
    // Clearing makes each call return only the messages shown since the previous call.
    prompter.clearShown();
    return texts;
}

QModelIndex PlansTest::planCell(int id, const QString& field) {
    core::FieldColumns* model = editor().plansModel();
    core::Dataset& q = dm->Q_draft();
    // Locating the id gives the dataset row; making that cell current in the editor's grid also
    // moves Q_draft there.
    EXPECT_TRUE(q.locate(QStringLiteral("id"), id));
    const QModelIndex index = model->index(q.row(), model->columnOf(field));
    editor().DBGridEh1->setCurrentIndex(index);
    return index;
}
