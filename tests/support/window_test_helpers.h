#pragma once

// Helpers for window tests (only ui tests include this; it needs Qt Widgets).

#include "core/db/database.h"
#include "support/scripted_message_boxes.h"
#include "support/temp_shop.h"
#include "ui/widgets/ui_context.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velora::test {

// A shop with the shared window context; every message box is recorded
// instead of shown.
struct WindowFixture
{
    explicit WindowFixture(const QString &shopName = QStringLiteral("测试店"),
                           const QString &userName = QStringLiteral("管理员"),
                           const QString &loginName = QStringLiteral("admin"))
        : ctx{shop.db(), shop.clock(), shop.folder(), shopName, userName, loginName}
    {
        // Closing the last window in a test must not stop later event loops.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    Database &db() { return shop.db(); }

    TempShop shop;
    UiContext ctx;
    ScriptedMessageBoxes boxes;
};

// The button (or any clickable) under `root` whose caption is `caption`; a
// missing one is a failure.
template <typename Button = QAbstractButton>
Button *findButton(QWidget *root, const QString &caption)
{
    const QList<Button *> all = root->findChildren<Button *>();
    for (Button *b : all) {
        if (b->text() == caption)
            return b;
    }
    ADD_FAILURE() << "no button " << caption.toStdString();
    return nullptr;
}

// Runs `action` on the next modal window of type T once it is up (windows
// shown with exec() block the test until they close). A window that never
// comes is a failure.
template <typename T> void whenModal(std::function<void(T *)> action, int timeoutMs = 5000)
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
