#pragma once

#include "core/base/result.h"

#include <QString>
#include <QStringList>

namespace velora {

class Database;

struct LoginOutcome
{
    enum Kind { Success, WrongPassword, TooManyFailures };
    Kind kind = WrongPassword;
    QString message;   // "密码错误" or "出错3次，请重新登陆" when refused
    QString loginName; // CurLoginName
    QString userName;  // CurUserName: see LoginService::operatorNameOf()
    bool mustChangePassword = false; // admin still has the initial password
};

// Login, lock screen and own-password checks against BASE_USER.
class LoginService
{
public:
    explicit LoginService(Database &db) : m_db(db) {}

    QStringList loginNames() const;
    // Three wrong passwords are answered with "密码错误"; the fourth ends the program.
    LoginOutcome tryLogin(const QString &loginName, const QString &password);
    void resetFailures() { m_failures = 0; }
    int failures() const { return m_failures; }

    bool verifyPassword(const QString &loginName, const QString &password) const;
    bool adminHasInitialPassword() const;
    // The hint line of the login window; names the initial password only while
    // admin still has it.
    QString hintText() const;
    // The name the account works under (status bar, "制表人：", the operator
    // of slips, entries and log rows): its employee's name, or the login name
    // when no named employee is linked (admin, or the employee was deleted),
    // so that nothing is ever recorded without an operator.
    QString operatorNameOf(const QString &loginName) const;

    // Own password change, checks in their fixed order.
    Result<void> changePassword(const QString &loginName, const QString &oldPassword,
                                const QString &newPassword, const QString &repeat);

private:
    Database &m_db;
    int m_failures = 0;
};

} // namespace velora
