/*
 * Answers the login and password windows from BASE_USER: names, hash checks, the operator name and
 * own password change. m_failures is the only state kept between calls; tryLogin counts wrong
 * passwords in it and a success clears it. changePassword validates the input, hashes once, then
 * updates the row and the admin flag in one transaction.
 */
#include "login_service.h"

#include "core/base/password_hash.h"
#include "core/db/database.h"
#include "core/db/transact_result.h"
#include "core/shell/admin_password_flag.h"
#include "core/shell/user_accounts.h"
#include "core/shopdb/seed.h"

namespace velora {

QStringList LoginService::loginNames() const
{
    QStringList names;
    // Names come in row ID order.
    Query q = m_db.exec(QStringLiteral("SELECT NAME FROM BASE_USER ORDER BY ID ASC"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

bool LoginService::verifyPassword(const QString &loginName, const QString &password) const
{
    const QVariant stored = m_db.scalar(
        QStringLiteral("SELECT PWD FROM BASE_USER WHERE NAME = ? LIMIT 1"), {loginName});
    // An unknown login name is answered like a wrong password.
    if (!stored.isValid())
        return false;
    return PasswordHash::verify(password, stored.toString());
}

QString LoginService::operatorNameOf(const QString &loginName) const
{
    // The subquery gives NULL when no employee's BM equals the user's UID; that and a blank name
    // both become empty, so the login name is used. An unknown login name also returns itself.
    const QString employee =
        m_db.scalar(QStringLiteral("SELECT (SELECT NAME FROM BASE_YG WHERE BM = BASE_USER.UID) "
                                   "FROM BASE_USER WHERE NAME = ? LIMIT 1"),
                    {loginName})
            .toString()
            .trimmed();
    return employee.isEmpty() ? loginName : employee;
}

LoginOutcome LoginService::tryLogin(const QString &loginName, const QString &password)
{
    LoginOutcome out;
    if (verifyPassword(loginName, password)) {
        m_failures = 0;
        out.kind = LoginOutcome::Success;
        out.loginName = loginName;
        out.userName = operatorNameOf(loginName);
        // Compares the typed password, avoiding a second hash run.
        out.mustChangePassword = loginName == u"admin" && password == InitialAdminPassword();
        return out;
    }
    // Wrong tries one to three raise m_failures to 3 and get WrongPassword; the fourth sees 3 and
    // gets TooManyFailures, as does every later wrong try until a success or resetFailures.
    if (m_failures < 3) {
        ++m_failures;
        out.kind = LoginOutcome::WrongPassword;
        out.message = QStringLiteral("密码错误");
    } else {
        out.kind = LoginOutcome::TooManyFailures;
        out.message = QStringLiteral("出错3次，请重新登陆");
    }
    return out;
}

bool LoginService::adminHasInitialPassword() const
{
    return AdminHasInitialPassword(m_db);
}

QString LoginService::hintText() const
{
    // May throw DbError from AdminHasInitialPassword.
    if (adminHasInitialPassword())
        return QStringLiteral("提示：系统管理员admin的初始密码为%1，登录后请及时修改")
            .arg(InitialAdminPassword());
    return QStringLiteral("提示：请选择用户名称并输入密码");
}

Result<void> LoginService::changePassword(const QString &loginName, const QString &oldPassword,
                                          const QString &newPassword, const QString &repeat)
{
    // The checks run in this order and the second argument names the field to blame, so an empty
    // old password is reported before a mismatched repeat.
    if (oldPassword.isEmpty())
        return Result<void>::refuse(QStringLiteral("旧密码不能为空"), QStringLiteral("old"));
    if (newPassword.isEmpty())
        return Result<void>::refuse(QStringLiteral("新密码不能为空"), QStringLiteral("new"));
    if (repeat.isEmpty())
        return Result<void>::refuse(QStringLiteral("验证密码不能为空"), QStringLiteral("repeat"));
    if (newPassword != repeat)
        return Result<void>::refuse(QStringLiteral("两次密码不一致"), QStringLiteral("repeat"));
    if (!verifyPassword(loginName, oldPassword))
        return Result<void>::refuse(QStringLiteral("旧密码错误,请输入正确的密码"),
                                    QStringLiteral("old"));
    // Hashed once, slow on purpose, before the write lock is taken.
    const QString hash = PasswordHash::make(newPassword);
    return TransactResult(m_db, QStringLiteral("密码修改失败：%1"), [&]() -> Result<void> {
        // Zero rows means the user vanished after the old password was checked.
        const int n = m_db.change(QStringLiteral("UPDATE BASE_USER SET PWD = ? WHERE NAME = ?"),
                                  {hash, loginName});
        if (n != 1)
            return Result<void>::refuse(QStringLiteral("密码修改失败：找不到该用户"));
        if (UserAccounts::isAdmin(loginName))
            NoteAdminPassword(m_db, newPassword);
        return Result<void>::success(QStringLiteral("密码修改成功"));
    });
}

} // namespace velora
