// Known voices, display names and their way back to descriptions, the voice list, the
// reading roles and the voice controls of the text page.
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/gbktext.h"
#include "platform/speech/speechengine.h"
#include "platform/speech/voice.h"
#include "speaker/core/preferences.h"
#include "speaker/speech/readers.h"
#include "speaker/speech/voicepanel.h"
#include "speaker/speech/voices.h"
#include "tests/support/chinesetext.h"

using testsupport::q;

// Every row except the 18th (index 17, the bare "Chinese") is a label, two spaces, "=" and a voice
// name. Its label is 10 GBK bytes: in "女声 微软 " each Chinese character takes two bytes, so 4 + 1 +
// 4 + 1 = 10. The cases show that the name loses its trailing blanks ("Yaoyao " gives "Yaoyao").
// They also show that a row without "  =" gives itself as both label and name.
TEST(KnownVoices, ThirtyEightRowsWithTenByteLabelsExceptTheShortRow) {
    const auto rows = speech::knownvoices();
    ASSERT_EQ(rows.size(), 38u);
    struct Case {
        // Rows are indexed as number - 1, so number 1 reads rows[0].
        size_t number;  // 1-based, as listed
        const char16_t* row;
        const char16_t* label;
        const char16_t* name;
    };
    const Case cases[] = {
        {1, u"女声 微软  =Microsoft Lili", u"女声 微软 ", u"Microsoft Lili"},
        {6, u"女声 微软  =Yaoyao ", u"女声 微软 ", u"Yaoyao"},
        {12, u"女声 粤语  =Sin-Ji_Full_22kHz", u"女声 粤语 ", u"Sin-Ji_Full_22kHz"},
        {17, u"男声 微软  =Microsoft Simplified ", u"男声 微软 ", u"Microsoft Simplified"},
        {18, u"Chinese", u"Chinese", u"Chinese"},
        {38, u"女声 日语  =Kyoko", u"女声 日语 ", u"Kyoko"},
    };
    for (const Case& c : cases) {
        const QString row = q(rows[c.number - 1]);
        EXPECT_EQ(row, q(c.row)) << c.number;
        EXPECT_EQ(speech::knownVoiceLabel(row), q(c.label)) << c.number;
        EXPECT_EQ(speech::knownVoiceName(row), q(c.name)) << c.number;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        // Index 17 is row 18, "Chinese", whose label is 7 bytes and has no "  =".
        if (i == 17) continue;
        EXPECT_EQ(common::gbkLength(speech::knownVoiceLabel(q(rows[i]))), 10) << i + 1;
        EXPECT_TRUE(q(rows[i]).contains(QStringLiteral("  ="))) << i + 1;
    }
}

// displayName puts a known label and "- " in front of a matching description, and descriptionOf
// removes them again. A description with no known voice, such as "Mandarin (female)" or the empty
// string, passes through both calls unchanged.
TEST(KnownVoices, DisplayNamesAndTheirDescriptions) {
    struct Case {
        const char16_t* description;
        const char16_t* display;
    };
    const Case cases[] = {
        {u"VW Lily", u"女声 国语 - VW Lily"},
        {u"VW Hui", u"女声 国语 - VW Hui"},
        {u"Microsoft Simplified Chinese", u"男声 微软 - Microsoft Simplified Chinese"},
        {u"ScanSoft Sin-Ji_Full_22kHz", u"女声 粤语 - ScanSoft Sin-Ji_Full_22kHz"},
        {u"Hakka Chinese", u"Chinese   - Hakka Chinese"},  // the short label padded
        {u"Mandarin (female)", u"Mandarin (female)"},
        {u"vw lily", u"vw lily"},  // names match with their letter case
        {u"", u""},
    };
    for (const Case& c : cases) {
        const QString d = q(c.description), display = q(c.display);
        EXPECT_EQ(speech::displayName(d), display) << d.toStdString();
        EXPECT_EQ(speech::descriptionOf(display), d) << d.toStdString();
        EXPECT_EQ(speech::descriptionOf(d), d) << d.toStdString();  // safe on descriptions
        // Every labelled display name keeps the 12-byte prefix other readers drop.
        if (display != d) {
            // gbkIndex turns the byte offset 12 into a character index, because Chinese characters
            // count twice in bytes but once in a QString.
            EXPECT_EQ(display.sliced(common::gbkIndex(display, 12)), d) << d.toStdString();
        }
    }
    struct Stored {
        const char16_t* stored;
        const char16_t* description;
    };
    // The expected values show the following. A leading "Chinese- " is dropped. Blanks around a
    // plain description are trimmed. Leading blanks before a labelled name stop the label from
    // being removed, and only the outer blanks go. A prefix written without the space after "-" is
    // kept as is.
    const Stored stored[] = {
        {u"Chinese- Hakka Chinese", u"Hakka Chinese"},  // as an older file may hold it
        {u"  女声 国语 - VW Hui  ", u"  女声 国语 - VW Hui"},
        {u" VW Hui ", u"VW Hui"},
        {u"女声 国语 -VW Hui", u"女声 国语 -VW Hui"},
    };
    for (const Stored& s : stored)
        EXPECT_EQ(speech::descriptionOf(q(s.stored)), q(s.description).trimmed())
            << q(s.stored).toStdString();
}

// voicelist keeps the engine's order in both lists, so list index i names voices[i]. Only the
// descriptions with a known label change in displayNames.
TEST(KnownVoices, VoiceListFindsByDescriptionIgnoringCase) {
    const std::vector<platform::Voice> voices = {
        {QStringLiteral("a"), QStringLiteral("Mandarin (female)"), QStringLiteral("cmn"), {}},
        {QStringLiteral("b"), QStringLiteral("VW Hui"), QStringLiteral("cmn"), {}},
        {QStringLiteral("c"), QStringLiteral("Hakka Chinese"), QStringLiteral("hak"), {}},
    };
    const speech::VoiceList list = speech::voicelist(voices);
    EXPECT_EQ(list.descriptions,
              QStringList({QStringLiteral("Mandarin (female)"), QStringLiteral("VW Hui"),
                           QStringLiteral("Hakka Chinese")}));
    EXPECT_EQ(list.displayNames,
              QStringList({QStringLiteral("Mandarin (female)"), q(u"女声 国语 - VW Hui"),
                           q(u"Chinese   - Hakka Chinese")}));
    struct Case {
        const char* description;
        int index;
    };
    // The cases show how find matches. It ignores case, and surrounding blanks (" VW Hui " finds
    // 1). It gives -1 for a prefix ("VW"), for the empty string, and for any description not in
    // the list.
    for (const Case c : {Case{"vw hui", 1}, Case{"MANDARIN (FEMALE)", 0}, Case{" VW Hui ", 1},
                         Case{"VW", -1}, Case{"", -1}, Case{"Cantonese", -1}})
        EXPECT_EQ(list.find(QString::fromUtf8(c.description)), c.index) << c.description;
}

// A voice counts as Cantonese either by its display name or by its language. By name, the ScanSoft
// voice counts even without a label and even with "Sin-" missing. By language, "yue" counts whole
// or as a hyphenated part ("zh-yue", "yue-latn-jyutping").
TEST(Voices, TheCantoneseVoiceByNameOrByLanguage) {
    const struct {
        const char16_t* displayName;
        const char* language;
        bool cantonese;
    } cases[] = {
        {u"女声 粤语 - ScanSoft Sin-Ji_Full_22kHz", "", true},
        {u"ScanSoft Ji_Full_22kHz", "", true},
        {u"Cantonese (female)", "yue", true},
        {u"Cantonese (Jyutping)", "yue-latn-jyutping", true},
        {u"Chinese (Cantonese)", "zh-yue", true},
        {u"Mandarin (female)", "cmn", false},
        {u"Yuelu", "yuex", false},  // a language code that only begins with the letters
        {u"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(speech::isCantoneseVoice(q(c.displayName), QString::fromLatin1(c.language)),
                  c.cantonese)
            << c.language;
}

TEST(Readers, RolesResolveToDescriptionsWithTheirMenuCaptions) {
    // The preferences file lives in a temporary folder, so each run starts from an empty store.
    QTemporaryDir dir;
    core::Preferences prefs(dir.filePath(QStringLiteral("setinfo.ini")));
    prefs.writeString(core::pref::reader1, q(u"女声 国语 - VW Hui"));
    prefs.writeString(core::pref::reader3, QStringLiteral("Mandarin (female)"));
    prefs.writeString(core::pref::reader6, q(u"Chinese   - Hakka Chinese"));
    // getreader reads the six reader roles. Roles left unset (2, 4, 5) come back as empty strings.
    const speech::Readers r = speech::getreader(prefs);
    // roleVoices holds plain descriptions: the stored display prefix is removed, and a plain
    // description is kept as stored.
    const char16_t* voices[] = {u"VW Hui", u"", u"Mandarin (female)", u"", u"", u"Hakka Chinese"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r.roleVoices[i], q(voices[i])) << i + 1;
    // Each menu caption is "[角色&N]" with the 1-based role number, followed by the stored display
    // name. An unset role gets the bare tag.
    EXPECT_EQ(r.captions[0], q(u"[角色&1]女声 国语 - VW Hui"));
    EXPECT_EQ(r.captions[1], q(u"[角色&2]"));
    // displayNames keeps the padded label that roleVoices drops.
    EXPECT_EQ(r.displayNames[5], q(u"Chinese   - Hakka Chinese"));
}

namespace {

// These widgets stand in for the page's voice controls. They start disabled, with volume 95 and
// rate 1 in the range -10 to 15, so each test can tell whether the panel enabled them and pushed
// their values.
struct PanelWidgets {
    QComboBox chooser;
    QSlider volume{Qt::Horizontal};
    QSlider rate{Qt::Horizontal};
    QLabel volumeNumber, rateNumber;
    PanelWidgets() {
        volume.setRange(0, 100);
        volume.setValue(95);
        rate.setRange(-10, 15);
        rate.setValue(1);
        for (QWidget* w : {static_cast<QWidget*>(&chooser), static_cast<QWidget*>(&volume),
                           static_cast<QWidget*>(&rate)})
            w->setEnabled(false);
    }
    // The panel keeps raw pointers to these widgets. Every test therefore declares its
    // PanelWidgets before the panel, so the panel is destroyed first.
    speech::VoicePanel::Widgets widgets() {
        return {&chooser, &volume, &rate, &volumeNumber, &rateNumber};
    }
};

}  // namespace

TEST(VoicePanel, FillsTheChooserSelectsTheStoredVoiceAndDrivesTheEngine) {
    platform::SpeechEngine engine;
    // This test needs a real speech engine with at least two voices. Otherwise the ASSERTs end it
    // early.
    ASSERT_TRUE(engine.available()) << engine.errorText().toStdString();
    ASSERT_GE(engine.voices().size(), 2u);
    PanelWidgets w;
    w.rate.setValue(7);  // the stored rate, set before the lists are filled
    speech::VoicePanel panel(&engine, w.widgets());
    int changes = 0;
    panel.setAfterChange([&] { ++changes; });
    // fill(1) selects the stored voice index 1 and pushes the current rate (7) and volume (95) to
    // the engine. It does not call the after-change callback: only the two slider moves below
    // count, so changes ends at 2.
    panel.fill(1);

    ASSERT_EQ(w.chooser.count(), int(engine.voices().size()));
    for (int i = 0; i < w.chooser.count(); ++i)
        EXPECT_EQ(w.chooser.itemText(i), speech::displayName(engine.voices()[i].description));
    EXPECT_EQ(w.chooser.currentIndex(), 1);
    EXPECT_EQ(panel.currentVoiceName(), engine.voices()[1].description);
    EXPECT_EQ(engine.voiceIndex(), 1);
    EXPECT_TRUE(w.chooser.isEnabled() && w.volume.isEnabled() && w.rate.isEnabled());
    EXPECT_EQ(engine.rate(), 7);
    EXPECT_EQ(engine.volume(), 95);  // the bar's initial position reaches the engine too

    w.rate.setValue(-4);
    w.volume.setValue(40);
    EXPECT_EQ(engine.rate(), -4);
    EXPECT_EQ(engine.volume(), 40);
    EXPECT_EQ(w.rateNumber.text(), QStringLiteral("-4"));
    EXPECT_EQ(w.volumeNumber.text(), QStringLiteral("40"));
    EXPECT_EQ(changes, 2);

    EXPECT_TRUE(panel.selectvoice(0));
    EXPECT_EQ(engine.voiceIndex(), 0);
    EXPECT_EQ(panel.currentVoiceName(), engine.voices()[0].description);
    // Indices outside 0..count-1 are refused and the current voice stays voice 0.
    EXPECT_FALSE(panel.selectvoice(int(engine.voices().size())));
    EXPECT_FALSE(panel.selectvoice(-1));
    EXPECT_EQ(panel.currentVoiceName(), engine.voices()[0].description);
    // findVoice ignores case, as the upper-cased description still finds index 1.
    EXPECT_EQ(panel.findVoice(engine.voices()[1].description.toUpper()), 1);
}

TEST(VoicePanel, AStoredIndexOutOfRangeOrNoEngineLeavesAUsableChooser) {
    platform::SpeechEngine engine;
    PanelWidgets w;
    speech::VoicePanel panel(&engine, w.widgets());
    // A stored index beyond the list falls back to the first voice. With an engine that has no
    // voices the chooser stays at -1, which is why no voices are asserted.
    panel.fill(999);
    EXPECT_EQ(w.chooser.currentIndex(), engine.voices().empty() ? -1 : 0);

    PanelWidgets none;
    // With a null engine, fill leaves the chooser empty and the lookups return empty results or
    // -1.
    speech::VoicePanel silent(nullptr, none.widgets());
    silent.fill(3);
    EXPECT_EQ(none.chooser.count(), 0);
    EXPECT_TRUE(none.chooser.currentText().isEmpty());
    EXPECT_TRUE(silent.currentVoiceName().isEmpty());
    EXPECT_EQ(silent.findVoice(QStringLiteral("Mandarin")), -1);
    // The number label still follows the slider when no engine is there.
    none.rate.setValue(3);  // no engine: nothing to set, nothing breaks
    EXPECT_EQ(none.rateNumber.text(), QStringLiteral("3"));
}
