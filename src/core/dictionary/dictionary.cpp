/*
 * Reads and writes the BASE_DICT code lists through the shared Database. Each entry is keyed by
 * its category number DLB and its code BM, and has a row ID that save and remove address. name,
 * entries and nextCode run plain queries and do not catch DbError. save and remove catch it and
 * turn it into a refusal. save checks the code and name, then refuses a code already held by
 * another row of the same category before it inserts or updates.
 */
#include "dictionary.h"

namespace velora {

const QVector<DictCategory> &Dictionary::EditableCategories()
{
    // Built once on first use; every caller gets a reference to this same list.
    static const QVector<DictCategory> list = {
        {Dict::Unit, QStringLiteral("计量单位")},
        {Dict::Position, QStringLiteral("职务设置")},
        {Dict::Department, QStringLiteral("部门设置")},
        {Dict::Warehouse, QStringLiteral("仓库设置")},
        {Dict::StockOutMethod, QStringLiteral("出库方式")},
        {Dict::StockInMethod, QStringLiteral("入库方式")},
    };
    return list;
}

QString Dictionary::NameSql(int dlb, const QString &column)
{
    // %1 is the category number and %2 the column name, placed unquoted so the subquery correlates
    // with the outer row; with no matching entry the subquery yields NULL.
    return QStringLiteral("(SELECT NAME FROM BASE_DICT WHERE DLB=%1 AND BM=%2)")
        .arg(dlb)
        .arg(column);
}

QString Dictionary::name(int dlb, const QString &code) const
{
    // LIMIT 1 picks a single row should the category and code pair ever repeat.
    return m_db
        .scalar(QStringLiteral("SELECT NAME FROM BASE_DICT WHERE DLB = ? AND BM = ? LIMIT 1"),
                {dlb, code})
        .toString();
}

QVector<DictEntry> Dictionary::entries(int dlb) const
{
    QVector<DictEntry> out;
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT ID, BM, NAME FROM BASE_DICT WHERE DLB = ? ORDER BY BM ASC"), {dlb});
    // Columns are read by position, following the select list: 0 is ID, 1 is BM, 2 is NAME.
    while (q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

Result<QString> Dictionary::nextCode(int dlb) const
{
    const QVariant top = m_db.scalar(
        QStringLiteral("SELECT BM FROM BASE_DICT WHERE DLB = ? ORDER BY BM DESC LIMIT 1"), {dlb});
    // No row at all and a NULL code both start the category at 1001.
    if (!top.isValid() || top.isNull())
        return Result<QString>::success(QStringLiteral("1001"));
    bool ok = false;
    // Trimmed before parsing, so " 1005 " gives 1006; a code such as "A01" fails the parse and the
    // call refuses.
    const qint64 n = top.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return Result<QString>::refuse(
            QStringLiteral("“%1”不是有效的数字编码，无法生成下一个编码").arg(top.toString()));
    // For example, a highest code of "1009" gives "1010".
    return Result<QString>::success(QString::number(n + 1));
}

Result<qint64> Dictionary::save(int dlb, const DictEntry &entry)
{
    // Code and name are stored trimmed, so " 12 " and "12" count as the same code in the repeat
    // check below.
    const QString code = entry.code.trimmed();
    if (code.isEmpty())
        return Result<qint64>::refuse(QStringLiteral("编码不能为空"), QStringLiteral("BM"));
    if (entry.name.trimmed().isEmpty())
        return Result<qint64>::refuse(QStringLiteral("名称不能为空"), QStringLiteral("NAME"));
    try {
        // ID <> entry.id leaves out the row being edited; for a new entry (id 0) every row with
        // another ID counts.
        const QVariant other = m_db.scalar(
            QStringLiteral("SELECT ID FROM BASE_DICT WHERE DLB = ? AND BM = ? AND ID <> ?"),
            {dlb, code, entry.id});
        // Only whether a row came back matters, not its value: any match means the code is taken
        // in this category.
        if (other.isValid())
            return Result<qint64>::refuse(QStringLiteral("该编码已存在，请重新输入"),
                                          QStringLiteral("BM"));
        // id 0 means a new entry; the ID that insert returns is handed back to the caller.
        if (entry.id == 0) {
            const qint64 id = m_db.insert(
                QStringLiteral("INSERT INTO BASE_DICT (DLB, BM, NAME) VALUES (?, ?, ?)"),
                {dlb, code, entry.name.trimmed()});
            return Result<qint64>::success(id);
        }
        // The update changes code and name but never DLB, so an entry stays in its category.
        m_db.change(QStringLiteral("UPDATE BASE_DICT SET BM = ?, NAME = ? WHERE ID = ?"),
                    {code, entry.name.trimmed(), entry.id});
        return Result<qint64>::success(entry.id);
    } catch (const DbError &e) {
        // A failure in the check, the insert or the update becomes a refusal, with the engine's
        // message in %1.
        return Result<qint64>::refuse(QStringLiteral("保存失败：%1").arg(e.message()));
    }
}

Result<void> Dictionary::remove(qint64 id)
{
    try {
        m_db.change(QStringLiteral("DELETE FROM BASE_DICT WHERE ID = ?"), {id});
    } catch (const DbError &e) {
        // The engine's message goes into %1 of the refusal.
        return Result<void>::refuse(QStringLiteral("删除失败：%1").arg(e.message()));
    }
    return Result<void>::success();
}

} // namespace velora
