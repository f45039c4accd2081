#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include <memory>

QT_BEGIN_NAMESPACE
class QProgressBar;
QT_END_NAMESPACE

namespace velora {

// A borderless 260 × 30 window centred on the screen, holding a smooth bar
// 250 × 20 at (5, 5) with the range 0 … maximum. Long work steps it once per
// unit done and frees it when finished.
class ProgressWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressWindow(int maximum, QWidget *parent = nullptr);

    // Advances the bar by one and lets the window repaint (at most every few
    // milliseconds, so that stepping stays cheap). Mouse and keyboard input
    // waits until the work is done.
    void step();
    void setValue(int value);
    int value() const;
    int maximum() const;
    QProgressBar *bar() const { return m_bar; }

private:
    void keepResponsive(bool force);

    QProgressBar *m_bar = nullptr;
    QElapsedTimer m_sinceEvents;
};

// Creates the progress window, shows it and hands it to the caller.
std::unique_ptr<ProgressWindow> ShowProgress(int maximum, QWidget *parent = nullptr);

} // namespace velora
