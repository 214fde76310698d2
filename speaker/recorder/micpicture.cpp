/*
 * Draws the 32-pixel microphone picture with antialiasing: a rounded head, a curved holder and a
 * stand, dark grey for the first frame and red with two sound arcs for the second.
 */
#include "speaker/recorder/micpicture.h"

#include <QPainter>
#include <QPainterPath>

namespace recorder {

QPixmap micPicture(bool second) {
    constexpr int kSize = 32;
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body = second ? QColor(0xc0, 0x10, 0x10) : QColor(0x40, 0x40, 0x48);
    // The head, the holder around it and the stand.
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(11, 3, 10, 16), 5, 5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(body, 2));
    QPainterPath holder;
    holder.moveTo(7, 13);
    holder.cubicTo(7, 25, 25, 25, 25, 13);
    p.drawPath(holder);
    p.drawLine(QPointF(16, 23), QPointF(16, 28));
    p.drawLine(QPointF(11, 29), QPointF(21, 29));
    if (second) {
        // Sound leaving the microphone.
        p.setPen(QPen(QColor(0xe0, 0x40, 0x20), 1.5));
        // Qt arc angles are in sixteenths of a degree. This left arc starts at 100° and sweeps
        // 160° to 260°, and the right one runs from -80° to 80°.
        p.drawArc(QRectF(1, 5, 8, 12), 100 * 16, 160 * 16);
        p.drawArc(QRectF(23, 5, 8, 12), -80 * 16, 160 * 16);
    }
    return pixmap;
}

}  // namespace recorder
