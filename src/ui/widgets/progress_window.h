#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include <memory>

QT_BEGIN_NAMESPACE
class QProgressBar;
class QPushButton;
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

    // Offers "取消" under the bar (the window grows to 260 × 60); Esc does the
    // same. Set before the window is shown: it then blocks the other windows
    // and takes input itself, so that the button can be pressed mid-work.
    void setCancellable();
    // Whether "取消" was pressed; the work asks after each unit.
    bool cancelled() const { return m_cancelled; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void keepResponsive(bool force);

    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_cancelled = false;
    QElapsedTimer m_sinceEvents;
};

// Creates the progress window, shows it and hands it to the caller.
std::unique_ptr<ProgressWindow> ShowProgress(int maximum, QWidget *parent = nullptr);
// The same with "取消" (see ProgressWindow::setCancellable).
std::unique_ptr<ProgressWindow> ShowCancellableProgress(int maximum, QWidget *parent = nullptr);

} // namespace velora
