#pragma once

#include <QDialog>

QT_BEGIN_NAMESPACE
class QLabel;
class QVBoxLayout;
QT_END_NAMESPACE

namespace velora {

// Base of the program's windows: a modal dialog with a coloured band at the
// top that repeats the window caption, and below it the window's own content.
class TBaseForm : public QDialog
{
    Q_OBJECT

public:
    explicit TBaseForm(QWidget *parent = nullptr);

    // The label in the band; follows the window title.
    QLabel *captionLabel() const { return m_captionLabel; }

protected:
    // Where a window lays out its own widgets.
    QVBoxLayout *contentLayout() const { return m_contentLayout; }

private:
    QLabel *m_captionLabel = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
};

} // namespace velora
