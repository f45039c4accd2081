#include "core/shopdb/member_pinyin.h"

#include "core/base/pinyin_initials.h"
#include "core/db/database.h"

#include <QStringList>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace velora {

QString MemberPinyin(const QString &name)
{
    return PinyinInitials(name, true);
}

void FillMemberPinyin(Database &db)
{
    // Rows are read by ID a batch at a time (no statement stays open on the
    // table while it is written) and written a batch per statement: on a
    // server every statement is a round trip, and a shop may hold a hundred
    // thousand members. Three values a row: within the 999 the oldest SQLite
    // builds bind.
    constexpr int kBatch = 300;
    // Below every key (the server's ID is a 32-bit integer).
    qint64 after = std::numeric_limits<qint32>::min();
    for (;;) {
        QList<qint64> ids;
        QStringList initials;
        for (Query q = db.exec(u"SELECT ID, NAME FROM BASE_KH WHERE ID > ? ORDER BY ID LIMIT ?"_s,
                               {after, kBatch});
             q.next();) {
            ids << q.value(0).toLongLong();
            initials << MemberPinyin(q.value(1).toString());
        }
        if (ids.isEmpty())
            return;
        after = ids.last();
        QStringList whens;
        QStringList marks;
        QVariantList values;
        for (qsizetype i = 0; i < ids.size(); ++i) {
            whens << u"WHEN ? THEN ?"_s;
            values << ids.at(i) << initials.at(i);
        }
        for (const qint64 id : std::as_const(ids)) {
            marks << u"?"_s;
            values << id;
        }
        db.change(u"UPDATE BASE_KH SET PY = CASE ID %1 END WHERE ID IN (%2)"_s.arg(
                      whens.join(u' '), marks.join(u", "_s)),
                  values);
    }
}

} // namespace velora
