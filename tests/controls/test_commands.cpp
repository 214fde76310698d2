// Command buttons: our own icons, and the mark of commands not built yet.
#include "controls/icons.h"
#include "controls/notbuilt.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

using controls::Glyph;

// The glyphs that are drawn and compared below.
const Glyph kAll[] = {Glyph::New,         Glyph::Open,          Glyph::Save,     Glyph::ExportSound,
                      Glyph::ExportMusic, Glyph::ReadFromStart, Glyph::Read,     Glyph::Stop,
                      Glyph::RepeatAll,   Glyph::RepeatRange,   Glyph::Top,      Glyph::Bottom,
                      Glyph::Settings,    Glyph::DateTime,      Glyph::Schedule, Glyph::Panel,
                      Glyph::Playlist,    Glyph::Add,           Glyph::Edit,     Glyph::Delete,
                      Glyph::Close};

// Each glyph has a theme name, and its drawn 24×24 image has more than 24 pixels with alpha above
// 128. No image equals an earlier one pixel for pixel.
TEST(IconsTest, EveryDrawingIsVisibleAndNoTwoLookAlike) {
    std::vector<QImage> images;
    for (Glyph g : kAll) {
        EXPECT_FALSE(controls::themeName(g).isEmpty());
        const QImage image = controls::drawnIcon(g).pixmap(24, 24).toImage();
        ASSERT_FALSE(image.isNull());
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 128;
        EXPECT_GT(inked, 24) << controls::themeName(g).toStdString();
        for (const QImage& other : images)
            EXPECT_NE(image, other) << controls::themeName(g).toStdString();
        images.push_back(image);
    }
}

// markNotBuilt disables a button and adds the not-built note to its tooltip. Enabling the button
// restores the tooltip, and a later disable does not bring the note back. On a menu action the
// note is the whole tooltip, and the menu is made to show tooltips.
TEST(NotBuiltTest, ADisabledCommandSaysSoUntilItsFeatureEnablesIt) {
    QToolButton button;
    button.setToolTip(QStringLiteral("新建"));
    controls::markNotBuilt(&button);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.toolTip(), QStringLiteral("新建（尚未提供）"));
    button.setEnabled(true);
    EXPECT_EQ(button.toolTip(), QStringLiteral("新建"));
    // Disabled later for another reason (a reading runs): the hint stays as it is.
    button.setEnabled(false);
    EXPECT_EQ(button.toolTip(), QStringLiteral("新建"));

    QMenu menu;
    QAction* action = menu.addAction(QStringLiteral("打开 (&O)"));
    controls::markNotBuilt(action);
    EXPECT_FALSE(action->isEnabled());
    EXPECT_EQ(action->toolTip(), QStringLiteral("尚未提供"));
    EXPECT_TRUE(menu.toolTipsVisible());
    action->setEnabled(true);
    // Enabling the action removes the note from its tooltip.
    EXPECT_NE(action->toolTip(), QStringLiteral("尚未提供"));
}

}  // namespace
