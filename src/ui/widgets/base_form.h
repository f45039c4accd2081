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
//
// The keyboard works the same in every window: Tab and Shift+Tab follow the
// screen (rows top to bottom, each row left to right) over the enabled inputs
// and buttons, whatever order they were made in; read-only fields are passed
// by, an exclusive group of choices is one stop (its arrows move within it)
// and multi-line fields pass Tab on. Enter moves to the next field, as the
// front desk is used to; on the last field it acts as the confirm button, and
// on a button it presses that button.
class TBaseForm : public QDialog
{
    Q_OBJECT

public:
    // What Enter does in a field.
    enum class EnterKey {
        NextField, // editors: the next field, the last one confirms
        Confirm    // prompts: the confirm button at once
    };

    explicit TBaseForm(QWidget *parent = nullptr);

    // The label in the band; follows the window title.
    QLabel *captionLabel() const { return m_captionLabel; }

protected:
    // The editors' closing row: a stretch, then the confirm button (calling
    // onConfirm) and the quit button (closing the window unstored).
    QHBoxLayout *makeConfirmButtons(std::function<void()> onConfirm,
                                    const QString &confirmCaption = QStringLiteral("确定"),
                                    const QString &quitCaption = QStringLiteral("退出"));
    // The button made by makeConfirmButtons, if any.
    QPushButton *confirmButton() const { return m_confirmButton; }
    // What Enter on the last field presses in a window whose buttons are its
    // own ("保存" in an editor beside a list).
    void setConfirmButton(QPushButton *button) { m_confirmButton = button; }
    void setEnterKey(EnterKey enterKey) { m_enterKey = enterKey; }
    // Where a window lays out its own widgets.
    QVBoxLayout *contentLayout() const { return m_contentLayout; }

    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The widgets Tab visits as they stand now, in screen order, with
    // `placed` put among them by where it stands.
    QList<QWidget *> tabStops(QWidget *placed = nullptr) const;
    bool confirm();

    QLabel *m_captionLabel = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QPushButton *m_confirmButton = nullptr;
    EnterKey m_enterKey = EnterKey::NextField;
};

} // namespace velora
