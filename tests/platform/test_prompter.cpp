/*
 * Tests two prompter helpers. filterIndexFor takes a ";;"-separated dialog filter and picks the
 * entry whose patterns match the path's last suffix, in any letter case. It falls back to entry 0
 * when nothing matches. A ScriptedPrompter answers every kind of file dialog from one queue, in
 * the order the answers were queued. With a trace attached, it records each dialog as a "file"
 * event with its kind, caption and chosen path.
 */
#include "platform/clock/virtualclock.h"
#include "platform/prompter/prompter.h"
#include "platform/trace/trace.h"

#include <gtest/gtest.h>

namespace {

TEST(Prompter, FilterFollowsTheExtension) {
    const QString filter = QStringLiteral("MP3文件(*.mp3);;WAV文件(*.wav);;Both (*.ogg *.FLAC)");
    const struct {
        const char* path;
        int index;
    } cases[] = {{"/t/a.wav", 1},  {"/t/a.WAV", 1}, {"/t/a.mp3", 0},    {"/t/report", 0},
                 {"/t/a.flac", 2}, {"/t/a.txt", 0}, {"/t/a.mp3.wav", 1}};
    // Traced: "/t/a.mp3.wav" is judged by "wav" alone and lands on entry 1; "/t/a.flac" meets
    // "*.FLAC" in entry 2; "/t/report", with no suffix, gets 0.
    for (const auto& c : cases)
        EXPECT_EQ(platform::filterIndexFor(filter, QString::fromUtf8(c.path)), c.index) << c.path;
}

TEST(Prompter, OneQueueAnswersEveryFileDialogInOrderAndRecordsIt) {
    platform::VirtualClock clock(QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
    platform::Trace trace(clock);
    trace.setKeep(true);
    platform::ScriptedPrompter prompter;
    prompter.setTrace(&trace);
    prompter.queueFile(QStringLiteral("/t/in.txt"));
    prompter.queueFile(QStringLiteral("/t/报告 一.wav"));
    prompter.queueFile(QStringLiteral("/t/dir"));

    EXPECT_EQ(prompter.chooseFile(QStringLiteral("打开"), QStringLiteral("*.txt"), {}),
              QStringLiteral("/t/in.txt"));
    const auto save =
        prompter.chooseSave(QStringLiteral("保存"),
                            QStringLiteral("MP3文件(*.mp3);;WAV文件(*.wav)"), QStringLiteral("x"));
    EXPECT_EQ(save.path, QStringLiteral("/t/报告 一.wav"));
    // The index comes from the answered path: its ".wav" suffix matches the second entry of the
    // save filter.
    EXPECT_EQ(save.filterIndex, 1);
    EXPECT_EQ(prompter.chooseFolder(QStringLiteral("目录"), {}), QStringLiteral("/t/dir"));
    // The three queued answers are used up, so this dialog gets none; it is still traced, as an
    // "open" with an empty path.
    EXPECT_TRUE(prompter.chooseFiles(QStringLiteral("空"), {}).isEmpty());  // cancelled

    const auto events = trace.events(QStringLiteral("file"));
    ASSERT_EQ(events.size(), 4u);
    const char* expected[][3] = {{"open", "打开", "/t/in.txt"},
                                 {"save", "保存", "/t/报告 一.wav"},
                                 {"folder", "目录", "/t/dir"},
                                 {"open", "空", ""}};
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i]["kind"].toString(), QString::fromUtf8(expected[i][0]));
        EXPECT_EQ(events[i]["caption"].toString(), QString::fromUtf8(expected[i][1]));
        EXPECT_EQ(events[i]["path"].toString(), QString::fromUtf8(expected[i][2]));
    }
}

}  // namespace
