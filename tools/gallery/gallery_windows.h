#pragma once

#include <QSize>
#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>

namespace velora {
class ShellState;
struct UiContext;
} // namespace velora

namespace velora::gallery {

// What a window may be built from: the session of a logged-in demo shop.
struct Session
{
    UiContext &ctx;
    ShellState &state;
};

// One picture: the window's class name (also the file name), the size it is
// shown at (empty: its own) and how to build it ready to be shown.
struct Window
{
    QString className;
    QSize size;
    std::function<std::unique_ptr<QWidget>(Session &)> create;
};

// Every window of the program, one line each.
const QVector<Window> &Windows();

} // namespace velora::gallery
