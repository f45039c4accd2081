/*
 * Keeps departments as BASE_DICT rows of the department category; each statement here filters on
 * or sets DLB, so a row of another category is never read, changed or deleted by its id. save()
 * trims and checks the code and name, then refuses a code another department holds. It then
 * inserts for id 0 or updates otherwise, and a database error becomes a refusal carrying its
 * message.
 */
#include "core/staff/department_service.h"

#include "core/dictionary/dictionary.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

QVector<Department> DepartmentService::list() const
{
    QVector<Department> out;
    QSqlQuery q =
        m_db.exec(u"SELECT ID, BM, NAME, BZN FROM BASE_DICT WHERE DLB = ? ORDER BY BM ASC"_s,
                  {Dict::Department});
    while (q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toString()});
    return out;
}

Result<QString> DepartmentService::nextCode() const
{
    return Dictionary(m_db).nextCode(Dict::Department);
}

Result<qint64> DepartmentService::save(const Department &d)
{
    // The trimmed code is used for the checks and the write, so " 1001 " and "1001" are the same
    // code.
    const QString code = d.code.trimmed();
    if (code.isEmpty())
        return Result<qint64>::refuse(u"编码不能为空"_s, u"BM"_s);
    if (d.name.trimmed().isEmpty())
        return Result<qint64>::refuse(u"名称不能为空"_s, u"NAME"_s);
    try {
        const QVariant other =
            m_db.scalar(u"SELECT ID FROM BASE_DICT WHERE DLB = ? AND BM = ? AND ID <> ?"_s,
                        {Dict::Department, code, d.id});
        // Excluding ID 0 excludes nothing, so a new department clashes with any department holding
        // the code, while an update ignores its own row.
        if (other.isValid())
            return Result<qint64>::refuse(u"该编码已存在，请重新输入"_s, u"BM"_s);
        if (d.id == 0) {
            const qint64 id =
                m_db.insert(u"INSERT INTO BASE_DICT (DLB, BM, NAME, BZN) VALUES (?, ?, ?, ?)"_s,
                            {Dict::Department, code, d.name.trimmed(), d.function.trimmed()});
            return Result<qint64>::success(id);
        }
        const int changed = m_db.change(
            u"UPDATE BASE_DICT SET BM = ?, NAME = ?, BZN = ? WHERE ID = ? AND DLB = ?"_s,
            {code, d.name.trimmed(), d.function.trimmed(), d.id, Dict::Department});
        // No row has this id in the department category: it was deleted after the list was loaded,
        // or the id belongs to another category.
        if (changed == 0)
            return Result<qint64>::refuse(u"该部门已被删除，请刷新列表"_s);
        return Result<qint64>::success(d.id);
    } catch (const DbError &e) {
        return Result<qint64>::refuse(u"保存失败：%1"_s.arg(e.message()));
    }
}

Result<void> DepartmentService::remove(qint64 id)
{
    try {
        // The rows deleted are not counted, so an id that is already gone still gives success.
        m_db.change(u"DELETE FROM BASE_DICT WHERE ID = ? AND DLB = ?"_s, {id, Dict::Department});
    } catch (const DbError &e) {
        return Result<void>::refuse(u"删除失败：%1"_s.arg(e.message()));
    }
    return Result<void>::success();
}

} // namespace velora
