#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace velora {

// The picture a member window shows in a frame of `size`: the photo at
// `path` scaled to fit, or, when there is none or it cannot be read, a
// neutral grey head-and-shoulders outline, so that the frame never looks
// broken. `path` is a file already checked to lie inside the shop folder.
QPixmap MemberPicture(const QString &path, QSize size);

// The neutral picture alone.
QPixmap NoPhotoPicture(QSize size);

} // namespace velora
