#pragma once

#include <QDateTime>
#include <QString>

namespace velora {

// Member photos live in the shop folder's Photo/ and BASE_KH.Photo holds the
// path relative to the shop folder. A code is typed by staff and a stored
// path may come from an imported sheet or an old database: neither is trusted
// to name a file.
namespace MemberPhoto {

// What a new customer without a picked photo stores: the no-photo picture
// "Report\nopic.jpg", spelled as the stored values of old databases are.
QString noPhoto();

// "Photo/" + the member code without path separators, characters that no
// file name may hold, and dots and spaces at its ends + the time as
// yyMMddhhmmss + ".jpg". A code with nothing usable left gives "member".
QString relativeFileName(const QString &memberCode, const QDateTime &at);

// The photo file a stored value names: the absolute path of an existing file
// inside the shop folder (old values with "\" separators included), or empty
// for no value, a missing file, an absolute path, or a path that leaves the
// folder by ".." or through a link. Empty shows the built-in picture.
QString safePath(const QString &shopRoot, const QString &stored);

} // namespace MemberPhoto

} // namespace velora
