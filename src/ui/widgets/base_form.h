#pragma once

#include <QDialog>

#include <functional>

QT_BEGIN_NAMESPACE
class QHBoxLayout;
class QLabel;
class QPushButton;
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
    // The editors' closing row: a stretch, then the confirm button (calling
    // onConfirm) and the quit button (closing the window unstored). With
    // enterConfirms, Enter in a field acts as the confirm button.
    QHBoxLayout *makeConfirmButtons(std::function<void()> onConfirm, bool enterConfirms = true,
                                    const QString &confirmCaption = QStringLiteral("确定"),
                                    const QString &quitCaption = QStringLiteral("退出"));
    // Where a window lays out its own widgets.
    QVBoxLayout *contentLayout() const { return m_contentLayout; }

private:
    QLabel *m_captionLabel = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
};

} // namespace velora
