// The preferences file: typed reads and writes, the start-up and exit lists, damaged files.
#include "common/textcodec.h"
#include "speaker/core/preferencelists.h"
#include "speaker/core/preferences.h"
#include "tests/support/fifo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using core::PrefColor;
using core::Preferences;
namespace pref = core::pref;

// Each test gets a fresh temporary folder; setinfo.ini exists only once a test or a write puts it
// there.
class PreferencesTest : public ::testing::Test {
protected:
    QString iniPath() const { return dir_.filePath(QStringLiteral("setinfo.ini")); }
    // The trailing slash matches the folder values loadStartup returns, so paths compare as plain
    // strings.
    QString folder() const { return dir_.path() + QLatin1Char('/'); }

    // Writes raw bytes so tests can plant malformed or non-UTF-8 files; comparing the count
    // written catches a short write.
    void writeFile(const QByteArray& bytes) const {
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // Empty when the file is missing, so tests can search or count without checking that it
    // exists.
    QByteArray readFile() const {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray{};
    }

    QTemporaryDir dir_;
};

// With no file every field takes its key default, the grid colours copy the editor colours and
// both music folders fall back to the program folder; loadStartup writes memocolor and Opendate
// from the given date, which creates the file.
TEST_F(PreferencesTest, NoFileGivesTheDefaultsAndStartupCreatesIt) {
    Preferences prefs(iniPath());
    const QDate today(2026, 3, 14);
    const core::StartupPreferences s = core::loadStartup(prefs, today);

    // A colour keeps the text as read next to its parsed QColor: clTeal is 0x008080, clWindow
    // white.
    EXPECT_EQ(s.editorBackground.text, "clTeal");
    EXPECT_EQ(s.editorBackground.color, QColor(0x00, 0x80, 0x80));
    EXPECT_EQ(s.gridBackground, s.editorBackground);
    EXPECT_EQ(s.editorFontColor.text, "clWindow");
    EXPECT_EQ(s.editorFontColor.color, QColor(Qt::white));
    EXPECT_EQ(s.gridFontColor, s.editorFontColor);
    EXPECT_EQ(s.editorFontSize, 12);
    EXPECT_EQ(s.editorFontName, "");
    EXPECT_EQ(s.editorFontStyle, core::FontStyles{});
    EXPECT_EQ(s.rate, 1);
    EXPECT_EQ(s.volume, 95);
    EXPECT_EQ(s.datetimetype, 1);
    EXPECT_TRUE(s.model);
    EXPECT_EQ(s.defaultVoice, 90);
    EXPECT_TRUE(s.panel1);
    EXPECT_TRUE(s.panel4);
    EXPECT_FALSE(s.rzGroup4);
    EXPECT_FALSE(s.autoshut);
    EXPECT_FALSE(s.alltimes);
    EXPECT_FALSE(s.beforetime);
    EXPECT_EQ(s.shuttime, "22:00");
    EXPECT_EQ(s.musicPath, folder());
    EXPECT_EQ(s.defaultMusicPath, folder());
    EXPECT_EQ(s.playmode, 0);
    EXPECT_EQ(s.scheduling, 0);
    EXPECT_TRUE(s.weather);
    EXPECT_TRUE(s.runplaymp3);
    EXPECT_FALSE(s.isDelay);
    EXPECT_EQ(s.delay1, 300);
    EXPECT_EQ(s.delay2, 300);
    EXPECT_EQ(s.defaultVolume, 90);
    EXPECT_EQ(s.defaultVolume1, 10);
    EXPECT_EQ(s.gridHeight, 300);
    EXPECT_EQ(s.activePageIndex, 1);
    EXPECT_EQ(s.bellVolume, 85);
    EXPECT_FALSE(s.promptTone);

    // The two writes of the list: the colour applied and today's date.
    EXPECT_EQ(prefs.readRaw("Memo", "memocolor"), "clTeal");
    // The date is stored as yyyy-MM-dd text and reads back as the same QDate.
    EXPECT_EQ(prefs.readRaw("System", "Opendate"), "2026-03-14");
    EXPECT_EQ(prefs.readDate(pref::Opendate), today);
    // Mp3bj defaults to the program folder plus mp3files.
    EXPECT_EQ(prefs.readString(pref::Mp3bj), folder() + "mp3files");
}

// allKeys holds 58 entries with no section/key pair twice; each reads as absent with no file, and
// the text default of every colour key must parse.
TEST_F(PreferencesTest, EveryKeyIsListedOnceAndReadsItsDefaultWithoutAFile) {
    Preferences prefs(iniPath());
    const auto keys = pref::allKeys();
    EXPECT_EQ(keys.size(), 58u);
    QSet<QString> seen;
    for (const pref::KeyInfo& k : keys) {
        // The section is lower-cased because lookups ignore case (see
        // SectionsAndKeysIgnoreLetterCase), so two sections differing only in case would be one.
        const QString id = QString::fromUtf8(k.section).toLower() + '/' + k.key;
        EXPECT_FALSE(seen.contains(id)) << id.toStdString();
        seen.insert(id);
        EXPECT_FALSE(prefs.readRaw(k.section, k.key).has_value());
        if (k.type == pref::Type::Color) {
            EXPECT_TRUE(core::parseColor(QString::fromUtf8(k.textDefault)).has_value()) << k.key;
        }
    }
    EXPECT_FALSE(QFile::exists(iniPath()));  // reading never creates the file
}

// Delay2 has two defaults, 300 for a plain read and 800 when the reader passes
// Delay2DialogDefault; once a value is stored both readers get it.
TEST_F(PreferencesTest, Delay2DefaultDependsOnTheReader) {
    Preferences prefs(iniPath());
    EXPECT_EQ(prefs.readInt(pref::Delay2), 300);
    EXPECT_EQ(prefs.readInt(pref::Delay2, pref::Delay2DialogDefault), 800);
    prefs.writeInt(pref::Delay2, 500);
    EXPECT_EQ(prefs.readInt(pref::Delay2), 500);
    EXPECT_EQ(prefs.readInt(pref::Delay2, pref::Delay2DialogDefault), 500);
}

// The file starts with Prompt_tone=1 to show that saveExit overwrites it. Booleans are written as
// 0 or 1, and everything saved reads back through loadStartup, the grid background following the
// editor background.
TEST_F(PreferencesTest, ExitSaveThenStartupLoadRoundTrip) {
    writeFile("[System]\r\nPrompt_tone=1\r\n");
    Preferences prefs(iniPath());
    core::ExitPreferences out;
    out.editorBackground = PrefColor::fromColor(QColor(0x12, 0x34, 0x56));
    out.editorFontColor = *core::parseColor(u"clYellow");
    out.editorFontSize = 20;
    out.speaker = 3;
    out.rate = -4;
    out.volume = 40;
    out.model = false;
    out.panel1 = false;
    out.panel4 = true;
    out.scheduling = 2;
    out.weather = false;
    out.runplaymp3 = false;
    out.defaultVolume = 70;
    out.defaultVolume1 = 5;
    out.gridHeight = 410;
    out.playmode = 1;
    out.rzGroup4 = false;
    out.activePageIndex = 2;
    core::saveExit(prefs, out);

    EXPECT_EQ(prefs.readRaw("System", "Prompt_tone"), "0");
    // A colour without a name is written as $00 followed by blue, green and red in hex:
    // 0x12,0x34,0x56 gives $00563412.
    EXPECT_EQ(prefs.readRaw("Memo", "memocolor"), "$00563412");
    EXPECT_EQ(prefs.readRaw("Speaker", "Model"), "0");
    EXPECT_EQ(prefs.readInt(pref::Speaker), 3);

    const core::StartupPreferences in = core::loadStartup(prefs, QDate(2026, 1, 2));
    EXPECT_EQ(in.editorBackground.color, QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(in.gridBackground.color, QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(in.editorFontColor.text, "clYellow");
    EXPECT_EQ(in.editorFontSize, 20);
    EXPECT_EQ(in.rate, -4);
    EXPECT_EQ(in.volume, 40);
    EXPECT_FALSE(in.model);
    EXPECT_FALSE(in.panel1);
    EXPECT_TRUE(in.panel4);
    EXPECT_FALSE(in.rzGroup4);  // the history group starts closed: RzGroup4 wins over panel4
    EXPECT_EQ(in.scheduling, 2);
    EXPECT_FALSE(in.weather);
    EXPECT_FALSE(in.runplaymp3);
    EXPECT_EQ(in.defaultVolume, 70);
    EXPECT_EQ(in.defaultVolume1, 5);
    EXPECT_EQ(in.gridHeight, 410);
    EXPECT_EQ(in.playmode, 1);
    EXPECT_EQ(in.activePageIndex, 2);

    // No cache: a change made by someone else is seen by the next read.
    writeFile(readFile().replace("Grid_Hight=410", "Grid_Hight=222"));
    // The replace relies on saveExit having written the key as Grid_Hight=410 with no blanks
    // around the equals sign.
    EXPECT_EQ(prefs.readInt(pref::Grid_Hight), 222);
}

// A folder key keeps its value only while that folder exists; the missing gone folder reads as the
// program folder.
TEST_F(PreferencesTest, FolderKeysFallBackToTheProgramFolderWhenGone) {
    Preferences prefs(iniPath());
    const QString music = folder() + "music";
    ASSERT_TRUE(QDir().mkpath(music));
    prefs.writeString(pref::MusicPath, music);
    prefs.writeString(pref::DefaultMusicPath, folder() + "gone");
    const auto s = core::loadStartup(prefs, QDate(2026, 1, 2));
    EXPECT_EQ(s.musicPath, music);
    EXPECT_EQ(s.defaultMusicPath, folder());
}

struct IntCase {
    const char* text;
    // Rate defaults to 1, so an expected 1 for text other than "1" means the text was refused.
    int expected;  // with the key default 1 (pref::Rate)
};

// Accepted: blanks around the number, a sign, hex after 0x or 0X, and the exact int limits; up to
// 8 hex digits wrap into int, so 0xFFFFFFFF reads -1. Refused and read as 1: trailing text, empty
// text, bare or bad hex, decimals, numbers beyond int, 9 hex digits and a signed hex number.
TEST_F(PreferencesTest, IntParsing) {
    const IntCase cases[] = {
        {"12", 12},         {" 12 ", 12},
        {"-5", -5},         {"+7", 7},
        {"0x10", 16},       {"0X1f", 31},
        {"0xFFFFFFFF", -1}, {"12abc", 1},
        {"abc", 1},         {"", 1},
        {"0x", 1},          {"0xG1", 1},
        {"1.5", 1},         {"99999999999", 1},
        {"0x123456789", 1}, {"2147483647", 2147483647},
        {"-0x10", 1},       {"-2147483648", -2147483647 - 1},
    };
    // One Preferences object reads every case, since it reads the file afresh each time.
    Preferences prefs(iniPath());
    for (const IntCase& c : cases) {
        writeFile(QByteArray("[Speaker]\nRate=") + c.text + "\n");
        EXPECT_EQ(prefs.readInt(pref::Rate), c.expected) << '"' << c.text << '"';
    }
}

struct BoolCase {
    const char* text;
    int expected;  // 1 true, 0 false, -1 the default
};

// Text that parses as a number (see IntParsing) is true unless it is zero, so 2, -1 and 0x10 read
// true and 00 and 0x0 false; words such as yes or true and partly numeric text fall back to the
// default. Writes store 1 or 0.
TEST_F(PreferencesTest, BoolParsing) {
    const BoolCase cases[] = {
        {"1", 1},  {"0", 0},  {"2", 1},    {"-1", 1},    {"0x10", 1}, {"0x0", 0},
        {"00", 0}, {" 1", 1}, {"yes", -1}, {"true", -1}, {"", -1},    {"1x", -1},
    };
    Preferences prefs(iniPath());
    for (const BoolCase& c : cases) {
        writeFile(QByteArray("[System]\nautoshut=") + c.text + "\n");
        // Reading with both defaults separates a real value from a fallback, because only a
        // fallback changes with def.
        for (const bool def : {false, true}) {
            const bool want = c.expected < 0 ? def : c.expected == 1;
            EXPECT_EQ(prefs.readBool(pref::autoshut, def), want) << '"' << c.text << '"';
        }
    }
    Preferences written(iniPath());
    written.writeBool(pref::autoshut, true);
    EXPECT_EQ(written.readRaw("System", "autoshut"), "1");
    written.writeBool(pref::autoshut, false);
    EXPECT_EQ(written.readRaw("System", "autoshut"), "0");
}

struct ColorCase {
    const char* text;
    QRgb rgb;
    const char* readAs;  // nullptr: not a colour, the key default applies
};

// Names match without case and read back in their usual spelling; $ values are $00 followed by
// blue, green and red, so $00FF0000 is 0x0000FF; $80000005 reads as clWindow; a decimal is taken
// the same way, 8421376 being 0x808000, teal, written back in $ form. Unknown names, other top
// bytes, bad or too many hex digits and empty text give the default clTeal.
TEST_F(PreferencesTest, ColourParsing) {
    const ColorCase cases[] = {
        {"clTeal", 0x008080, "clTeal"},
        {"CLTEAL", 0x008080, "clTeal"},
        {"clWindow", 0xFFFFFF, "clWindow"},
        {"clWindowText", 0x000000, "clWindowText"},
        {"clBtnFace", 0xF0F0F0, "clBtnFace"},
        {"clMoneyGreen", 0xC0DCC0, "clMoneyGreen"},
        {"$00FF0000", 0x0000FF, "$00FF0000"},
        {"$000000FF", 0xFF0000, "$000000FF"},
        {"$00563412", 0x123456, "$00563412"},
        {"$80000005", 0xFFFFFF, "clWindow"},
        {"8421376", 0x008080, "$00808000"},
        {"garbage", 0, nullptr},
        {"$12345678", 0, nullptr},
        {"$GG", 0, nullptr},
        {"$", 0, nullptr},
        {"$123456789", 0, nullptr},
        {"", 0, nullptr},
    };
    Preferences prefs(iniPath());
    for (const ColorCase& c : cases) {
        writeFile(QByteArray("[Memo]\nmemocolor=") + c.text + "\n");
        const PrefColor got = prefs.readColor(pref::memocolor);
        if (c.readAs == nullptr) {
            EXPECT_EQ(got.text, "clTeal") << c.text;  // the key's default
            continue;
        }
        EXPECT_EQ(got.text, c.readAs) << c.text;
        // Only the low 24 bits are compared, leaving out alpha.
        EXPECT_EQ(got.color.rgb() & 0xFFFFFF, c.rgb) << c.text;
        // Whatever was read is written back as it was read.
        EXPECT_EQ(core::colorText(got), c.readAs) << c.text;
    }
}

// A colour with a name of its own is written by that name; a given name is kept only while it
// matches the colour, so clWindow with white stays and with red becomes clRed; with no usable name
// the $ form is written.
TEST_F(PreferencesTest, ColourWriting) {
    Preferences prefs(iniPath());
    const struct {
        PrefColor value;
        const char* written;
    } cases[] = {
        {PrefColor::fromColor(QColor(0x00, 0x80, 0x80)), "clTeal"},
        {PrefColor::fromColor(Qt::white), "clWhite"},
        {PrefColor{QColor(Qt::white), "clWindow"}, "clWindow"},  // the system name is kept
        {PrefColor{QColor(Qt::red), "clWindow"}, "clRed"},       // a stale name is not
        {PrefColor{QColor(0x12, 0x34, 0x56), ""}, "$00563412"},
    };
    for (const auto& c : cases) {
        prefs.writeColor(pref::fontcolor, c.value);
        EXPECT_EQ(prefs.readRaw("Memo", "fontcolor"), c.written);
    }
    prefs.writeColor(pref::fontcolor, PrefColor{});  // nothing valid: the key is left alone
    // The invalid PrefColor wrote nothing, so the last case's value remains.
    EXPECT_EQ(prefs.readRaw("Memo", "fontcolor"), "$00563412");
}

// Reading finds each fs word anywhere in the text, with case, ignoring brackets, order and other
// words, so [FSBOLD] gives no style; writing lists the set styles in brackets in bold, italic,
// underline, strike-out order, and [] for none.
TEST_F(PreferencesTest, FontStyleParsingAndWriting) {
    const struct {
        const char* text;
        core::FontStyles styles;
    } reads[] = {
        {"[fsItalic]", {false, true, false, false}},
        {"[]", {}},
        {"", {}},
        {"[fsBold,fsUnderline]", {true, false, true, false}},
        {"fsStrikeOut junk fsBold", {true, false, false, true}},
        {"[fsUnderline,fsStrikeOut,fsItalic,fsBold]", {true, true, true, true}},
        {"[FSBOLD]", {}},
    };
    Preferences prefs(iniPath());
    // No file yet, so the key is absent and reads as no style.
    EXPECT_EQ(prefs.readFontStyle(pref::FontStyle), core::FontStyles{});  // missing key
    for (const auto& c : reads) {
        writeFile(QByteArray("[Memo]\nFontStyle=") + c.text + "\n");
        EXPECT_EQ(prefs.readFontStyle(pref::FontStyle), c.styles) << c.text;
    }
    const struct {
        core::FontStyles styles;
        const char* text;
    } writes[] = {
        {{}, "[]"},
        {{true, false, true, false}, "[fsBold,fsUnderline]"},
        {{true, true, true, true}, "[fsBold,fsItalic,fsUnderline,fsStrikeOut]"},
        {{false, false, false, true}, "[fsStrikeOut]"},
    };
    for (const auto& c : writes) {
        prefs.writeFontStyle(pref::FontStyle, c.styles);
        EXPECT_EQ(prefs.readRaw("Memo", "FontStyle"), c.text);
    }
    QFont font;
    // applyTo and of convert to and from QFont, so a style survives a round trip through a font.
    core::FontStyles{false, true, false, false}.applyTo(font);
    EXPECT_TRUE(font.italic());
    EXPECT_FALSE(font.bold());
    EXPECT_EQ(core::FontStyles::of(font), (core::FontStyles{false, true, false, false}));
}

// Whatever the damage, Rate and Volume read their defaults 1 and 95, and a write still lands and
// reads back, so the file stays usable.
TEST_F(PreferencesTest, DamagedFilesReadAsAbsentKeys) {
    const QByteArray files[] = {
        QByteArray("Rate=5\nVolume=7\n"),                   // keys outside any section
        QByteArray("[Speaker\nRate=5\n"),                   // broken section header
        QByteArray("[Speaker]\nRate\nVolume:7\n"),          // lines without "="
        QByteArray("[System]\nRate=5\n"),                   // another section
        QByteArray("\x00\xff\xfe[Speaker]\nRate=5\n", 17),  // binary junk
        QByteArray(4096, '\xff'),
        QByteArray(),
    };
    Preferences prefs(iniPath());
    for (const QByteArray& bytes : files) {
        writeFile(bytes);
        EXPECT_EQ(prefs.readInt(pref::Rate), 1);
        EXPECT_EQ(prefs.readInt(pref::Volume), 95);
        prefs.writeInt(pref::Datetimetype, 4);
        EXPECT_EQ(prefs.readInt(pref::Datetimetype), 4);
    }
}

TEST_F(PreferencesTest, SectionsAndKeysIgnoreLetterCase) {
    // Lower-case rate under [SPEAKER] matches Rate in Speaker.
    writeFile("[SPEAKER]\nrate=7\n");
    Preferences prefs(iniPath());
    EXPECT_EQ(prefs.readInt(pref::Rate), 7);
    prefs.writeInt(pref::Rate, 8);
    EXPECT_EQ(prefs.readInt(pref::Rate), 8);
    EXPECT_EQ(readFile().count("ate="), 1);  // updated in place, not added twice
}

TEST_F(PreferencesTest, GbkFileIsReadAndRewrittenAsUtf8) {
    // "女声 国语 - VW Hui" in GBK, as an older installation wrote it.
    const QByteArray gbkName("\xc5\xae\xc9\xf9 \xb9\xfa\xd3\xef - VW Hui");
    // The file is not valid UTF-8, so the reader decodes it as GBK; the first write re-encodes the
    // whole file as UTF-8 and keeps the comment line.
    writeFile("; kept\r\n[character]\r\nreader1=" + gbkName + "\r\n[Speaker]\r\nRate=3\r\n");
    ASSERT_FALSE(common::isUtf8(readFile()));

    Preferences prefs(iniPath());
    const QString name = QString::fromUtf8("女声 国语 - VW Hui");
    EXPECT_EQ(prefs.readString(pref::reader1), name);
    EXPECT_EQ(prefs.readInt(pref::Rate), 3);

    prefs.writeInt(pref::Volume, 50);
    const QByteArray after = readFile();
    EXPECT_TRUE(common::isUtf8(after));
    EXPECT_TRUE(after.contains(name.toUtf8()));
    EXPECT_TRUE(after.contains("; kept"));
    // readers[0] names the same key as reader1.
    EXPECT_EQ(prefs.readString(pref::readers[0]), name);
    EXPECT_EQ(prefs.readInt(pref::Volume), 50);
}

// A lead byte with nothing after it becomes one U+FFFD, each lone 0xFF becomes its own, and the
// plain byte after them survives.
TEST_F(PreferencesTest, GbkDecoderMarksBrokenBytes) {
    EXPECT_EQ(QString::fromUtf8(common::gbkToUtf8("a\xc5\xae")), QString::fromUtf8("a女"));
    EXPECT_EQ(QString::fromUtf8(common::gbkToUtf8("a\xc5")), QString::fromUtf8("a\uFFFD"));
    EXPECT_EQ(QString::fromUtf8(common::gbkToUtf8("\xff\xffz")),
              QString::fromUtf8("\uFFFD\uFFFDz"));
}

// Each line-break character becomes one blank on write, so CR LF gives two; the value stays on one
// line and Rate keeps its default 1.
TEST_F(PreferencesTest, LineBreaksCannotAddKeys) {
    Preferences prefs(iniPath());
    prefs.writeString(pref::Pwd, QStringLiteral("a\r\n[Speaker]\nRate=9"));
    EXPECT_EQ(prefs.readString(pref::Pwd), "a  [Speaker] Rate=9");
    EXPECT_EQ(prefs.readInt(pref::Rate), 1);
}

// Writes that cannot reach the file are dropped without a failure reaching the caller, and reads
// then give the defaults: a path through a plain file, a 0444 file and a 0555 folder each show it.
TEST_F(PreferencesTest, UnwritableLocationsAreIgnored) {
    // A "folder" that is a plain file cannot hold the preferences, whoever runs the test.
    const QString blocker = folder() + "blocker";
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Preferences prefs(blocker + "/setinfo.ini");
    core::saveExit(prefs, core::ExitPreferences{});
    const auto s = core::loadStartup(prefs, QDate(2026, 5, 1));
    EXPECT_EQ(s.rate, 1);
    EXPECT_FALSE(prefs.readDate(pref::Opendate).isValid());

    if (::geteuid() != 0) {  // permissions do not bind the superuser
        // A read-only file keeps its contents.
        writeFile("[Speaker]\nRate=4\n");
        // 0444 leaves the file readable, so the old 4 is still read after the refused write.
        ASSERT_EQ(::chmod(QFile::encodeName(iniPath()).constData(), 0444), 0);
        Preferences ro(iniPath());
        ro.writeInt(pref::Rate, 9);
        EXPECT_EQ(ro.readInt(pref::Rate), 4);

        const QString roDir = folder() + "ro";
        ASSERT_TRUE(QDir().mkpath(roDir));
        // The folder is made writable again at the end so the temporary folder can be removed.
        ASSERT_EQ(::chmod(QFile::encodeName(roDir).constData(), 0555), 0);
        Preferences inRo(roDir + "/setinfo.ini");
        inRo.writeInt(pref::Rate, 9);
        EXPECT_EQ(inRo.readInt(pref::Rate), 1);
        ::chmod(QFile::encodeName(roDir).constData(), 0755);
    }
}

// A file holding every key with a value of its own, and what each key must read.
std::pair<QString, std::map<QString, QString>> everyKeyFile() {
    // Gives each key a value unlike its default: booleans alternate 0 and 1, integers 100 plus the
    // index, strings a non-ASCII text with the index, and one shared value for colours, font
    // styles and dates. A header is written whenever the section differs from the previous key's,
    // so keys of one section listed apart would repeat it.
    QString text;
    std::map<QString, QString> values;
    QString section;
    int n = 0;
    for (const pref::KeyInfo& k : pref::allKeys()) {
        QString v;
        switch (k.type) {
            case pref::Type::Bool:
                v = QString::number(n % 2);
                break;
            case pref::Type::Int:
                v = QString::number(100 + n);
                break;
            case pref::Type::String:
                // Trimming drops the template's trailing blank, so the value ends with the number.
                v = QStringLiteral("值 %1 ").arg(n).trimmed();
                break;
            case pref::Type::Color:
                v = QStringLiteral("clRed");
                break;
            case pref::Type::FontStyle:
                v = QStringLiteral("[fsBold]");
                break;
            case pref::Type::Date:
                v = QStringLiteral("2020-01-02");
                break;
        }
        ++n;
        if (section != QString::fromUtf8(k.section)) {
            section = QString::fromUtf8(k.section);
            text += QStringLiteral("[%1]\r\n").arg(section);
        }
        text += QStringLiteral("%1=%2\r\n").arg(QString::fromUtf8(k.key), v);
        // Keys are recorded as section/key, the section spelled as in allKeys.
        values[section + '/' + k.key] = v;
    }
    return {text, values};
}

QByteArray utf16(const QString& text, QStringEncoder::Encoding encoding) {
    // WriteBom puts the byte-order mark for the chosen order at the start of the bytes.
    QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
    return encoder(text);
}

// Two lines of NUL bytes in the middle, as a power cut during a write leaves them.
QByteArray withNuls(const QString& text) {
    QByteArray bytes = text.toUtf8();
    // The insert point is just past the first CR LF at or after the midpoint, so the NUL runs sit
    // between whole lines and no key line is cut.
    const qsizetype middle = bytes.indexOf("\r\n", bytes.size() / 2) + 2;
    return bytes.insert(middle, QByteArray(37, '\0') + "\r\n" + QByteArray(5, '\0'));
}

// UTF-16 files in either order are read as they are and rewritten as UTF-8 without a report; the
// file with NUL bytes keeps its keys, is copied unchanged to setinfo.ini.bad and reported once as
// DamagedKept. Every key reads its planted value except Opendate and Datetimetype, which the run
// wrote.
TEST_F(PreferencesTest, UnusualFilesKeepEveryKeyThroughARun) {
    const auto [text, values] = everyKeyFile();
    const struct {
        const char* name;
        QByteArray bytes;
        bool damaged;  // kept as setinfo.ini.bad and said so
    } cases[] = {
        {"UTF-16LE with BOM", utf16(text, QStringEncoder::Utf16LE), false},
        {"UTF-16BE with BOM", utf16(text, QStringEncoder::Utf16BE), false},
        {"NUL bytes", withNuls(text), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A .bad file left by the previous case would hide whether this case made one.
        QFile::remove(iniPath() + ".bad");
        writeFile(c.bytes);
        std::vector<common::IniFile::Problem> told;
        Preferences prefs(iniPath(),
                          [&](common::IniFile::Problem p, const QString&) { told.push_back(p); });
        // A run: the start-up list (it writes memocolor and Opendate), a setting saved.
        (void)core::loadStartup(prefs, QDate(2026, 12, 14));
        prefs.writeInt(pref::Datetimetype, 3);
        for (const auto& [id, value] : values) {
            const QStringList parts = id.split('/');
            const QString expected = parts[1] == "Opendate"       ? QStringLiteral("2026-12-14")
                                     : parts[1] == "Datetimetype" ? QStringLiteral("3")
                                                                  : value;
            EXPECT_EQ(prefs.readRaw(parts[0].toUtf8().constData(), parts[1].toUtf8().constData()),
                      expected)
                << id.toStdString();
        }
        EXPECT_TRUE(common::isUtf8(readFile()));
        EXPECT_FALSE(readFile().contains('\0'));
        QFile bad(iniPath() + ".bad");
        EXPECT_EQ(bad.exists(), c.damaged);
        if (c.damaged) {
            ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
            EXPECT_EQ(bad.readAll(), c.bytes);  // the damaged file as it was
            ASSERT_EQ(told.size(), 1u);         // said once, though the run wrote three times
            EXPECT_EQ(told[0], common::IniFile::Problem::DamagedKept);
        } else {
            EXPECT_TRUE(told.empty());
        }
    }
}

// A folder and then a named pipe stand where the file should be: reads give the default, each
// write fails and is reported once as WriteFailed, and nothing is set aside as .bad.
TEST_F(PreferencesTest, PipeOrFolderInPlaceOfTheFileNeitherBlocksNorLosesAWrite) {
    std::vector<QString> told;
    auto observe = [&](common::IniFile::Problem p, const QString& detail) {
        EXPECT_EQ(p, common::IniFile::Problem::WriteFailed);
        told.push_back(detail);
    };
    ASSERT_TRUE(QDir().mkpath(iniPath()));
    {
        Preferences prefs(iniPath(), observe);
        EXPECT_EQ(prefs.readInt(pref::Rate), 1);
        prefs.writeInt(pref::Rate, 5);
        EXPECT_EQ(told.size(), 1u);
        // The failed write leaves the folder where it was.
        EXPECT_TRUE(QFileInfo(iniPath()).isDir());
    }
    ASSERT_TRUE(QDir().rmdir(iniPath()));
    testsupport::FifoWatchdog fifo(iniPath());
    ASSERT_TRUE(fifo.made());
    {
        Preferences prefs(iniPath(), observe);
        EXPECT_EQ(prefs.readInt(pref::Rate), 1);
        prefs.writeInt(pref::Rate, 5);
        EXPECT_EQ(told.size(), 2u);
    }
    EXPECT_FALSE(fifo.fired()) << "a read or write blocked on the pipe";
    EXPECT_FALSE(QFile::exists(iniPath() + ".bad"));
}

// saveExit writes Prompt_tone=0 even from a default ExitPreferences, whatever the file held.
TEST_F(PreferencesTest, ExitAlwaysWritesPromptToneZero) {
    writeFile("[System]\nPrompt_tone=1\n");
    Preferences prefs(iniPath());
    core::saveExit(prefs, core::ExitPreferences{});
    EXPECT_EQ(prefs.readRaw("System", "Prompt_tone"), "0");
    EXPECT_TRUE(readFile().contains("Prompt_tone=0"));
}

}  // namespace

// Values come back as written: blanks at the edges, quotes and an empty value are neither trimmed
// nor unquoted.
TEST_F(PreferencesTest, StringsKeepTheirBlanksAndQuotes) {
    core::Preferences prefs(iniPath());
    for (const char* text : {" pw ", "pw", "\"q\"", "a\"b", "", "  ", "\"", "广播 "}) {
        prefs.writeString(pref::Pwd, QString::fromUtf8(text));
        EXPECT_EQ(prefs.readString(pref::Pwd), QString::fromUtf8(text)) << text;
    }
}
