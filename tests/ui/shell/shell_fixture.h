#pragma once

#include "core/base/password_hash.h"
#include "core/db/database.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"
#include "support/window_test_helpers.h"
#include "ui/shell/shell_state.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace velora::test {

// A shop with the shared window context, a shell state and every message box
// recorded instead of shown.
class ShellFixture : public ::testing::Test
{
protected:
    struct Shown
    {
        MessageBox::Kind kind;
        QString title;
        QString text;
    };

    ShellFixture()
    {
        // Closing the last window in a test must not stop later event loops.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    QStringList texts() const
    {
        QStringList list;
        for (const Shown &s : shown)
            list << s.text;
        return list;
    }

    // An account linked to an employee and granted the given node keys.
    void addAccount(const QString &login, const QString &password, const QString &employee,
                    const QStringList &grantedKeys)
    {
        Database &db = shop.db();
        const QString code = QStringLiteral("Y%1").arg(login);
        db.insert(QStringLiteral("INSERT INTO BASE_YG (BM, NAME) VALUES (?, ?)"), {code, employee});
        QStringList ids;
        for (const QString &key : grantedKeys)
            ids << db.scalar(QStringLiteral("SELECT ID FROM BASE_DTQX WHERE fcNodeId = ?"), {key})
                       .toString();
        db.insert(QStringLiteral("INSERT INTO BASE_USER (NAME, PWD, QX, UID) VALUES (?, ?, ?, ?)"),
                  {login, PasswordHash::make(password), ids.join(u','), code});
    }

    TempShop shop;
    UiContext ctx{shop.db(), shop.clock(), shop.folder(), {}, {}, {}};
    ShellState state;
    QVector<Shown> shown;
    MessageBox::TestResponderScope responder{
        [this](MessageBox::Kind kind, const QString &title, const QString &text) {
            shown.append({kind, title, text});
            return true;
        }};
};

} // namespace velora::test
