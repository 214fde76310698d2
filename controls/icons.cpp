/*
 * Draws the command icons with QPainter on a 24 by 24 unit grid and offers them in place of
 * missing desktop theme icons. drawnIcon scales that grid to each pixmap size and calls draw,
 * which builds one picture per Glyph from small helpers: a page, a triangle, a downward arrow,
 * text lines, a note and a loop. themeName maps each Glyph to the name that themedIcon passes to
 * QIcon::fromTheme. Each helper sets the pen and brush it draws with.
 */
#include "controls/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace controls {

namespace {

// Colours of the drawings: one per family of commands, so related buttons look related.
const QColor kInk(60, 60, 60);
const QColor kPaper(250, 250, 245);
const QColor kGreen(0, 150, 60);
const QColor kRed(200, 40, 40);
const QColor kBlue(40, 100, 200);
const QColor kOrange(220, 130, 0);
const QColor kYellow(240, 200, 80);

// A sheet with its top-right corner folded: the outline cuts from (15,2) to (20,7), and the two
// lines draw the edges of the fold.
void page(QPainter& g) {
    QPainterPath p;
    p.moveTo(5, 2);
    p.lineTo(15, 2);
    p.lineTo(20, 7);
    p.lineTo(20, 22);
    p.lineTo(5, 22);
    p.closeSubpath();
    g.setPen(QPen(kInk, 1.2));
    g.setBrush(kPaper);
    g.drawPath(p);
    g.drawLine(QPointF(15, 2), QPointF(15, 7));
    g.drawLine(QPointF(15, 7), QPointF(20, 7));
}

// A right-pointing triangle with its top corner at `at`: the tip lies `size` to the right and
// 0.6*size down, and the bottom corner 1.2*size below `at`. Example: at (6,4) with size 14 gives
// (6,4), (20,12.4) and (6,20.8).
void triangle(QPainter& g, QPointF at, double size, const QColor& color) {
    QPainterPath p;
    p.moveTo(at);
    p.lineTo(at.x() + size, at.y() + size * 0.6);
    p.lineTo(at.x(), at.y() + size * 1.2);
    p.closeSubpath();
    g.setPen(Qt::NoPen);
    g.setBrush(color);
    g.drawPath(p);
}

// A round-capped shaft from y1 to y2 and a filled head whose tip lies 2 units below y2, with its
// wings 4 units above y2 and 5 units to each side.
void arrowDown(QPainter& g, double x, double y1, double y2, const QColor& color) {
    g.setPen(QPen(color, 2.5, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(x, y1), QPointF(x, y2));
    QPainterPath head;
    head.moveTo(x - 5, y2 - 4);
    head.lineTo(x, y2 + 2);
    head.lineTo(x + 5, y2 - 4);
    g.setPen(Qt::NoPen);
    g.setBrush(color);
    g.drawPath(head);
}

// One horizontal line from x1 to x2 at each y given.
void textLines(QPainter& g, double x1, double x2, std::initializer_list<double> ys) {
    g.setPen(QPen(kInk, 1.5));
    for (double y : ys) g.drawLine(QPointF(x1, y), QPointF(x2, y));
}

// A stem of 10 units down from (x+3,y), a flag running right to (x+8,y+2), and an oval head
// centred 2 units left of the stem's foot.
void note(QPainter& g, double x, double y, const QColor& color) {
    g.setPen(QPen(color, 2));
    g.drawLine(QPointF(x + 3, y), QPointF(x + 3, y + 10));
    g.drawLine(QPointF(x + 3, y), QPointF(x + 8, y + 2));
    g.setPen(Qt::NoPen);
    g.setBrush(color);
    g.drawEllipse(QPointF(x + 1, y + 10), 2.8, 2.2);
}

// Qt counts arc angles counter-clockwise in sixteenths of a degree, so this arc starts at 30
// degrees and covers 250, leaving a 110-degree gap; the triangle at (15,2) sits next to the arc's
// start as its arrowhead.
void loop(QPainter& g, const QColor& color) {
    g.setPen(QPen(color, 2.5, Qt::SolidLine, Qt::RoundCap));
    g.setBrush(Qt::NoBrush);
    g.drawArc(QRectF(3, 4, 18, 16), 30 * 16, 250 * 16);
    triangle(g, QPointF(15, 2), 6, color);
}

// Paints one glyph in 24-unit coordinates; drawnIcon has already scaled the painter, so no
// coordinate here depends on the pixmap size.
void draw(QPainter& g, Glyph glyph) {
    switch (glyph) {
        case Glyph::New:
            page(g);
            g.setPen(QPen(kGreen, 2.5));
            g.drawLine(QPointF(12.5, 10), QPointF(12.5, 19));
            g.drawLine(QPointF(8, 14.5), QPointF(17, 14.5));
            break;
        case Glyph::Open: {
            // A darker back of the folder with its tab, then a lighter front flap over it. The
            // flap's bottom edge is shifted 3 units left of its top edge, so the folder looks
            // opened.
            g.setPen(QPen(kInk, 1.2));
            g.setBrush(kYellow.darker(115));
            g.drawRect(QRectF(2, 5, 18, 15));
            g.drawRect(QRectF(2, 3, 7, 3));
            QPainterPath front;
            front.moveTo(5, 10);
            front.lineTo(23, 10);
            front.lineTo(20, 20);
            front.lineTo(2, 20);
            front.closeSubpath();
            g.setBrush(kYellow);
            g.drawPath(front);
            break;
        }
        // A blue body with a paper strip at the top edge and a larger paper label near the bottom.
        case Glyph::Save:
            g.setPen(QPen(kInk, 1.2));
            g.setBrush(kBlue);
            g.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
            g.setBrush(kPaper);
            g.drawRect(QRectF(7, 3, 10, 6));
            g.drawRect(QRectF(6, 13, 12, 8));
            break;
        case Glyph::ExportSound: {
            // A loudspeaker sending its sound into a file.
            g.setPen(Qt::NoPen);
            g.setBrush(kBlue);
            QPainterPath cone;
            cone.moveTo(2, 9);
            cone.lineTo(6, 9);
            cone.lineTo(11, 4);
            cone.lineTo(11, 20);
            cone.lineTo(6, 15);
            cone.lineTo(2, 15);
            cone.closeSubpath();
            g.drawPath(cone);
            g.setPen(QPen(kBlue, 1.8));
            g.setBrush(Qt::NoBrush);
            // A short arc from -60 to +60 degrees to the right of the cone, as a sound wave.
            g.drawArc(QRectF(8, 7, 8, 10), -60 * 16, 120 * 16);
            // The green arrow landing on the bar at y 22 is the same in both export glyphs, so the
            // two export commands look alike.
            arrowDown(g, 19, 4, 17, kGreen);
            g.setPen(QPen(kInk, 2));
            g.drawLine(QPointF(14, 22), QPointF(23, 22));
            break;
        }
        case Glyph::ExportMusic:
            note(g, 2, 5, kOrange);
            note(g, 8, 3, kOrange);
            arrowDown(g, 19, 4, 17, kGreen);
            g.setPen(QPen(kInk, 2));
            g.drawLine(QPointF(14, 22), QPointF(23, 22));
            break;
        case Glyph::ReadFromStart:
            // A dark bar at x 4 to 7 in front of the play triangle at x 9.
            g.setPen(Qt::NoPen);
            g.setBrush(kGreen.darker(130));
            g.drawRect(QRectF(4, 4, 3, 16));
            triangle(g, QPointF(9, 4), 12, kGreen);
            break;
        case Glyph::Read:
            triangle(g, QPointF(6, 4), 14, kGreen);
            break;
        case Glyph::Stop:
            g.setPen(Qt::NoPen);
            g.setBrush(kRed);
            g.drawRoundedRect(QRectF(5, 5, 14, 14), 2, 2);
            break;
        case Glyph::RepeatAll:
            loop(g, kBlue);
            g.setPen(QPen(kBlue, 1.5));
            g.drawText(QRectF(6, 7, 12, 11), Qt::AlignCenter, QStringLiteral("A"));
            break;
        case Glyph::RepeatRange:
            loop(g, kOrange);
            g.setPen(QPen(kOrange, 1.8));
            g.drawLine(QPointF(9, 9), QPointF(9, 16));
            g.drawLine(QPointF(15, 9), QPointF(15, 16));
            g.drawLine(QPointF(9, 12.5), QPointF(15, 12.5));
            break;
        case Glyph::Top:
            g.setPen(QPen(kInk, 2.5));
            g.drawLine(QPointF(4, 3), QPointF(20, 3));
            // The downward arrow is reused upside down: translate(0,24) then scale(1,-1) maps y to
            // 24-y, so the shaft from 3 to 14 runs from 21 up to 10, its tip at 8 points at the
            // bar at y 3. save and restore keep the flip out of the drawing that follows.
            g.save();
            g.translate(0, 24);
            g.scale(1, -1);
            arrowDown(g, 12, 3, 14, kBlue);
            g.restore();
            break;
        case Glyph::Bottom:
            arrowDown(g, 12, 3, 14, kBlue);
            g.setPen(QPen(kInk, 2.5));
            g.drawLine(QPointF(4, 21), QPointF(20, 21));
            break;
        case Glyph::Settings: {
            g.setPen(QPen(kInk, 3.5, Qt::SolidLine, Qt::FlatCap));
            // Eight teeth 45 degrees apart, each a thick line from radius 6 to 10 around (12,12).
            // The grey disc of radius 7 drawn next covers their inner ends, and a paper disc of
            // radius 3 makes the hole.
            for (int i = 0; i < 8; ++i) {
                const double a = i * M_PI / 4;
                g.drawLine(QPointF(12 + 6 * std::cos(a), 12 + 6 * std::sin(a)),
                           QPointF(12 + 10 * std::cos(a), 12 + 10 * std::sin(a)));
            }
            g.setPen(QPen(kInk, 1));
            g.setBrush(QColor(150, 150, 150));
            g.drawEllipse(QPointF(12, 12), 7, 7);
            g.setBrush(kPaper);
            g.drawEllipse(QPointF(12, 12), 3, 3);
            break;
        }
        case Glyph::DateTime:
            g.setPen(QPen(kInk, 1.2));
            g.setBrush(kPaper);
            g.drawRect(QRectF(3, 4, 18, 17));
            g.setBrush(kRed);
            g.drawRect(QRectF(3, 4, 18, 5));
            g.setPen(Qt::NoPen);
            g.setBrush(kInk);
            // A 3 by 4 grid of 2-unit squares, 4 apart across and 3.3 down from (5,11): the last
            // column starts at x 17 and the last row at y 17.6.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c) g.drawRect(QRectF(5 + c * 4, 11 + r * 3.3, 2, 2));
            break;
        case Glyph::Schedule:
            // An alarm clock.
            g.setPen(QPen(kInk, 1.5));
            g.setBrush(kYellow);
            // The two bells are drawn before the face, so the face of radius 9 covers their lower
            // parts.
            g.drawEllipse(QRectF(1, 1, 7, 7));
            g.drawEllipse(QRectF(16, 1, 7, 7));
            g.setBrush(kPaper);
            g.drawEllipse(QPointF(12, 13.5), 9, 9);
            g.setPen(QPen(kRed, 2, Qt::SolidLine, Qt::RoundCap));
            g.drawLine(QPointF(12, 13.5), QPointF(12, 8));
            g.drawLine(QPointF(12, 13.5), QPointF(16, 15.5));
            break;
        case Glyph::Panel:
            g.setPen(QPen(kInk, 1.2));
            g.setBrush(kPaper);
            g.drawRect(QRectF(2, 4, 20, 16));
            // A lighter blue pane along the window's right side, from x 15 to 22.
            g.setBrush(kBlue.lighter(150));
            g.drawRect(QRectF(15, 4, 7, 16));
            break;
        case Glyph::Playlist:
            // Four list lines with a small play triangle to their right.
            textLines(g, 3, 14, {6, 11, 16, 21});
            triangle(g, QPointF(16, 9), 7, kGreen);
            break;
        case Glyph::Add:
            g.setPen(QPen(kGreen, 4, Qt::SolidLine, Qt::RoundCap));
            g.drawLine(QPointF(12, 4), QPointF(12, 20));
            g.drawLine(QPointF(4, 12), QPointF(20, 12));
            break;
        case Glyph::Edit: {
            QPainterPath pencil;
            pencil.moveTo(16, 3);
            pencil.lineTo(21, 8);
            pencil.lineTo(9, 20);
            pencil.lineTo(3, 21);
            pencil.lineTo(4, 15);
            pencil.closeSubpath();
            g.setPen(QPen(kInk, 1.2));
            g.setBrush(kOrange);
            g.drawPath(pencil);
            break;
        }
        case Glyph::Delete:
            g.setPen(QPen(kRed, 4, Qt::SolidLine, Qt::RoundCap));
            g.drawLine(QPointF(5, 12), QPointF(19, 12));
            break;
        case Glyph::Close:
            g.setPen(QPen(kRed, 3.5, Qt::SolidLine, Qt::RoundCap));
            g.drawLine(QPointF(6, 6), QPointF(18, 18));
            g.drawLine(QPointF(18, 6), QPointF(6, 18));
            break;
    }
}

}  // namespace

// Every Glyph has its own case, so the empty string after the switch is returned only for a value
// outside the enumerators.
QString themeName(Glyph glyph) {
    switch (glyph) {
        case Glyph::New:
            return QStringLiteral("document-new");
        case Glyph::Open:
            return QStringLiteral("document-open");
        case Glyph::Save:
            return QStringLiteral("document-save");
        case Glyph::ExportSound:
            return QStringLiteral("document-export");
        case Glyph::ExportMusic:
            return QStringLiteral("audio-x-generic");
        case Glyph::ReadFromStart:
            return QStringLiteral("media-skip-backward");
        case Glyph::Read:
            return QStringLiteral("media-playback-start");
        case Glyph::Stop:
            return QStringLiteral("media-playback-stop");
        case Glyph::RepeatAll:
            return QStringLiteral("media-playlist-repeat");
        case Glyph::RepeatRange:
            return QStringLiteral("media-playlist-repeat-song");
        case Glyph::Top:
            return QStringLiteral("go-top");
        case Glyph::Bottom:
            return QStringLiteral("go-bottom");
        case Glyph::Settings:
            return QStringLiteral("preferences-system");
        case Glyph::DateTime:
            return QStringLiteral("x-office-calendar");
        case Glyph::Schedule:
            return QStringLiteral("appointment-soon");
        case Glyph::Panel:
            return QStringLiteral("view-restore");
        case Glyph::Playlist:
            return QStringLiteral("view-media-playlist");
        case Glyph::Add:
            return QStringLiteral("list-add");
        case Glyph::Edit:
            return QStringLiteral("document-properties");
        case Glyph::Delete:
            return QStringLiteral("list-remove");
        case Glyph::Close:
            return QStringLiteral("window-close");
    }
    return {};
}

QIcon drawnIcon(Glyph glyph) {
    QIcon icon;
    // Drawn at each common size rather than scaled, so thin lines stay sharp.
    for (int size : {16, 22, 24, 32, 48}) {
        // Each pixmap starts transparent, so only the strokes show over the button.
        QPixmap p(size, size);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        // Scaling by size/24 lets draw work in 24 units: at 16 pixels the factor is 0.667, so 24
        // units fill the 16 pixels; at 48 pixels the factor is 2.
        g.scale(size / 24.0, size / 24.0);
        draw(g, glyph);
        // The painter is ended before addPixmap, so the icon receives the finished drawing.
        g.end();
        icon.addPixmap(p);
    }
    return icon;
}

QIcon themedIcon(Glyph glyph) {
    // The drawing is built on every call, even when the theme has the icon.
    return QIcon::fromTheme(themeName(glyph), drawnIcon(glyph));
}

}  // namespace controls
