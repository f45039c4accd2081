#pragma once

#include "core/data/database.h"
#include "core/data/password_hash.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"
#include "ui/common/message_box.h"
#include "ui/common/ui_context.h"
#include "ui/shell/shell_state.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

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
        db.insert(QStringLiteral("INSERT INTO BASE_YG (BM, NAME) VALUES (?, ?)"),
                  {code, employee});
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

// The button (or any clickable) under `root` whose caption is `text`.
template <typename Button = QAbstractButton>
Button *findButton(QWidget *root, const QString &text)
{
    const QList<Button *> all = root->findChildren<Button *>();
    for (Button *b : all) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Runs `action` on the next modal window of type T once it is up (windows
// shown with exec() block the test until they close). A window that never
// comes is a failure.
template <typename T>
void whenModal(std::function<void(T *)> action, int timeoutMs = 5000)
{
    auto *timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, clock, action, timeoutMs] {
        T *window = qobject_cast<T *>(QApplication::activeModalWidget());
        if (window && window->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(window);
            return;
        }
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal " << T::staticMetaObject.className() << " appeared";
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->done(QDialog::Rejected);
        }
    });
    timer->start();
}

} // namespace velora::test
