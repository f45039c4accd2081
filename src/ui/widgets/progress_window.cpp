/*
 * Shows a small, always-on-top progress bar that long work advances from its own loop. The window
 * pumps the event queue itself, at most every 40 ms and always on reaching the maximum, so it
 * repaints without a return to the main loop. In its cancellable form the window is
 * application-modal and lets user input through, so the 取消 button or Esc can set a flag that the
 * work polls.
 */
#include "ui/widgets/progress_window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

using namespace Qt::Literals::StringLiterals;

namespace velora {

ProgressWindow::ProgressWindow(int maximum, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setFixedSize(260, 30);
    m_bar = new QProgressBar(this);
    m_bar->setGeometry(5, 5, 250, 20);
    // A negative maximum becomes 0.
    m_bar->setRange(0, qMax(0, maximum));
    m_bar->setValue(0);
    m_bar->setTextVisible(false);

    QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->geometry().center() - rect().center());
}

void ProgressWindow::setCancellable()
{
    if (m_cancel)
        return;
    setFixedSize(260, 60);
    m_cancel = new QPushButton(u"取消"_s, this);
    m_cancel->setAccessibleName(u"取消"_s);
    m_cancel->setGeometry(95, 30, 70, 25);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
    setWindowModality(Qt::ApplicationModal);
    // Growing the window moved its centre, so it is centred again.
    if (QScreen *screen = this->screen())
        move(screen->geometry().center() - rect().center());
}

void ProgressWindow::keyPressEvent(QKeyEvent *event)
{
    if (m_cancel && event->key() == Qt::Key_Escape) {
        m_cancelled = true;
        return;
    }
    QWidget::keyPressEvent(event);
}

void ProgressWindow::step()
{
    // The bar's value never exceeds the maximum, so a step past the end keeps the bar full and
    // still forces an event pump on every call.
    setValue(m_bar->value() + 1);
}

void ProgressWindow::setValue(int value)
{
    m_bar->setValue(qMin(value, m_bar->maximum()));
    // The uncapped value is compared, so reaching or passing the maximum forces a pump and the
    // full bar is painted even when the last pump was under 40 ms ago.
    keepResponsive(value >= m_bar->maximum());
}

int ProgressWindow::value() const
{
    return m_bar->value();
}

int ProgressWindow::maximum() const
{
    return m_bar->maximum();
}

void ProgressWindow::keepResponsive(bool force)
{
    constexpr qint64 kIntervalMs = 40;
    // m_sinceEvents is invalid before the first pump, so the first call always processes events.
    if (!force && m_sinceEvents.isValid() && m_sinceEvents.elapsed() < kIntervalMs)
        return;
    m_sinceEvents.start();
    // A cancellable window is modal: input reaches it and nothing else.
    QCoreApplication::processEvents(m_cancel ? QEventLoop::AllEvents
                                             : QEventLoop::ExcludeUserInputEvents);
}

std::unique_ptr<ProgressWindow> ShowProgress(int maximum, QWidget *parent)
{
    auto window = std::make_unique<ProgressWindow>(maximum, parent);
    window->show();
    window->raise();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return window;
}

std::unique_ptr<ProgressWindow> ShowCancellableProgress(int maximum, QWidget *parent)
{
    auto window = std::make_unique<ProgressWindow>(maximum, parent);
    window->setCancellable();
    window->show();
    window->raise();
    QCoreApplication::processEvents();
    return window;
}

} // namespace velora
