/*
 * Builds the picture for a member frame: the photo file, turned upright by its orientation tag and
 * scaled to fit, or else a grey head-and-shoulders outline drawn at exactly the requested size.
 */
#include "ui/widgets/member_picture.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace velora {

QPixmap NoPhotoPicture(QSize size)
{
    QPixmap picture(size);
    picture.fill(QColor(0xee, 0xee, 0xee));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xbd, 0xbd, 0xbd));
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal unit = std::min(w, h);
    // Head.
    const qreal r = unit * 0.2;
    const QPointF head(w / 2, h * 0.38);
    p.drawEllipse(head, r, r);
    // Shoulders: half an ellipse standing on the bottom edge.
    QPainterPath shoulders;
    const QRectF body(w / 2 - unit * 0.42, head.y() + r * 1.25, unit * 0.84, unit * 0.8);
    shoulders.moveTo(body.left(), h);
    // The arc runs from the ellipse's left end (180°) over its top to the right end, so only the
    // upper half is drawn; the lines down to h close the shape on the bottom edge.
    shoulders.arcTo(body, 180, -180);
    shoulders.lineTo(body.right(), h);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    return picture;
}

QPixmap MemberPicture(const QString &path, QSize size)
{
    if (!path.isEmpty()) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (!image.isNull()) {
            // KeepAspectRatio can leave one side smaller than `size`, so a photo may not fill the
            // whole frame.
            return QPixmap::fromImage(
                image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
    }
    return NoPhotoPicture(size);
}

} // namespace velora
