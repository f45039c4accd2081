/*
 * Checks the behaviour every TBaseForm window inherits: a modal dialog whose caption band mirrors
 * the window title above the content, a Tab order taken from layout positions, and an Enter key
 * that either moves between fields or confirms. Two small subclasses serve as probes. TProbeForm
 * adds one label. TProbeEditor creates its fields in a scrambled order, lays them out in a grid,
 * and counts confirmations. The helpers find widgets by accessible name and send keys to whichever
 * widget holds focus, so each editor test first opens and activates the window.
 */
#include "ui/widgets/base_form.h"

#include "support/qt_printers.h"
#include "ui/widgets/optional_date_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace velora {
namespace {

// A minimal subclass: a title and one label added through contentLayout, which is enough to check
// where the caption band sits.
class TProbeForm : public TBaseForm
{
public:
    TProbeForm()
    {
        setWindowTitle(u"卡类型设置"_s);
        body = new QLabel(u"内容"_s, this);
        contentLayout()->addWidget(body);
    }
    QLabel *body = nullptr;
};

TEST(BaseForm, TopPanelRepeatsTheCaptionAboveTheContent)
{
    TProbeForm form;
    form.show();
    EXPECT_TRUE(form.isModal());
    EXPECT_EQ(form.captionLabel()->text(), u"卡类型设置"_s);
    form.setWindowTitle(u"会员资料"_s);
    EXPECT_EQ(form.captionLabel()->text(), u"会员资料"_s);

    // Both points are mapped into form coordinates so they compare on one axis; the band must sit
    // higher than the body.
    const QPoint band = form.captionLabel()->mapTo(&form, QPoint(0, 0));
    const QPoint body = form.body->mapTo(&form, QPoint(0, 0));
    EXPECT_LT(band.y(), body.y());
    EXPECT_TRUE(form.body->isVisible());
}

// An editor whose fields are created in another order than they are laid
// out, with the kinds of input the windows use.
class TProbeEditor : public TBaseForm
{
public:
    // enterKey chooses between moving to the next field and confirming; it defaults to moving.
    explicit TProbeEditor(EnterKey enterKey = EnterKey::NextField)
    {
        setEnterKey(enterKey);
        // The creation order here differs from the layout order below, on purpose.
        QLineEdit *remark = edit(u"备注"_s);
        auto *notes = new QPlainTextEdit(this);
        notes->setAccessibleName(u"说明"_s);
        QLineEdit *name = edit(u"名称"_s);
        QLineEdit *code = edit(u"编码"_s);
        QLineEdit *card = edit(u"卡号"_s);
        card->setReadOnly(true); // shown, never typed into
        auto *kind = new QComboBox(this);
        kind->setAccessibleName(u"类别"_s);
        kind->addItems({u"洗发"_s, u"染发"_s});
        auto *price = new QDoubleSpinBox(this);
        price->setAccessibleName(u"售价"_s);
        auto *date = new OptionalDateEdit(this);
        date->setAccessibleName(u"日期"_s);
        auto *flag = new QCheckBox(u"启用"_s, this);
        flag->setAccessibleName(u"启用"_s);

        // Reading the grid row by row, left to right, gives code, name, kind, price, card, date,
        // flag, notes, remark; notes and remark span both columns. The tests expect exactly this
        // order, minus the read-only card.
        auto *grid = new QGridLayout;
        grid->addWidget(code, 0, 0);
        grid->addWidget(name, 0, 1);
        grid->addWidget(kind, 1, 0);
        grid->addWidget(price, 1, 1);
        grid->addWidget(card, 2, 0);
        grid->addWidget(date, 2, 1);
        grid->addWidget(flag, 3, 0);
        grid->addWidget(notes, 4, 0, 1, 2);
        grid->addWidget(remark, 5, 0, 1, 2);
        contentLayout()->addLayout(grid);
        // makeConfirmButtons supplies the 确定 and 退出 buttons the tests look for. Its callback only
        // counts, so a test can see how many times confirmation ran.
        contentLayout()->addLayout(makeConfirmButtons([this] { ++confirmed; }));
        resize(420, 360);
    }

    // Returns the focus proxy when a widget has one, so focus set through it lands on the inner
    // widget that actually receives keys.
    QWidget *byName(const QString &name) const
    {
        for (QWidget *w : findChildren<QWidget *>())
            if (w->accessibleName() == name)
                return w->focusProxy() ? w->focusProxy() : w;
        ADD_FAILURE() << "no field " << name.toStdString();
        return nullptr;
    }

    int confirmed = 0;

private:
    QLineEdit *edit(const QString &name)
    {
        auto *e = new QLineEdit(this);
        e->setAccessibleName(name);
        return e;
    }
};

// The name of the input (or the caption of the button) holding the focus.
QString focused()
{
    // Walks up from the focus widget because an inner widget, such as a date field's line edit,
    // may have no name of its own; the first named ancestor is reported.
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (!w->accessibleName().isEmpty())
            return w->accessibleName();
    }
    return u"(none)"_s;
}

// Keys are sent to QApplication::focusWidget, which is set only within the active window, so each
// test waits until the window is active.
void open(QWidget &w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Keys go to the current focus widget, so each press follows focus to wherever the previous one
// moved it.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

TEST(BaseForm, TabFollowsTheScreenNotTheOrderOfCreation)
{
    TProbeEditor form;
    open(form);
    form.byName(u"编码"_s)->setFocus();

    const QStringList screen = {u"编码"_s, u"名称"_s, u"类别"_s, u"售价"_s, u"日期"_s,
                                u"启用"_s, u"说明"_s, u"备注"_s, u"确定"_s, u"退出"_s};
    QStringList forward;
    // Ten stops and ten Tabs. Each stop is recorded before moving, so after the loop the tenth Tab
    // has wrapped back to the first field.
    for (int i = 0; i < screen.size(); ++i) {
        forward << focused();
        press(Qt::Key_Tab);
    }
    EXPECT_EQ(forward, screen);
    EXPECT_EQ(focused(), u"编码"_s) << "after the last stop Tab starts again at the top";

    QStringList backward;
    // Backtab walks the same ring in reverse; prepending each stop rebuilds the list in screen
    // order.
    for (int i = 0; i < screen.size(); ++i) {
        press(Qt::Key_Backtab);
        backward.prepend(focused());
    }
    EXPECT_EQ(backward, screen);

    // From a field Tab does not stop at (clicked into), Tab goes on from there.
    form.byName(u"卡号"_s)->setFocus(Qt::MouseFocusReason);
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), u"日期"_s);
    form.byName(u"卡号"_s)->setFocus(Qt::MouseFocusReason);
    press(Qt::Key_Backtab);
    EXPECT_EQ(focused(), u"售价"_s);

    // The multi-line field passes Tab on instead of keeping it as text.
    auto *notes = qobject_cast<QPlainTextEdit *>(form.byName(u"说明"_s));
    notes->setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), u"备注"_s);
    // Tab must have left no tab character in the text.
    EXPECT_EQ(notes->toPlainText(), QString());
}

TEST(BaseForm, EnterMovesToTheNextFieldAndConfirmsOnTheLast)
{
    TProbeEditor form;
    open(form);
    form.byName(u"编码"_s)->setFocus();
    // Text is typed first, so Enter is checked on a field that holds input.
    QTest::keyClicks(QApplication::focusWidget(), u"F1"_s);
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), u"名称"_s);
    EXPECT_EQ(form.confirmed, 0);

    // Every kind of field moves on; the read-only one is passed by.
    const QStringList chain = {u"类别"_s, u"售价"_s, u"日期"_s, u"启用"_s, u"说明"_s};
    for (const QString &next : chain) {
        // Keypad Enter, sent with KeypadModifier, must act like Return. The chain from 名称 passes
        // over the read-only card field between 售价 and 日期.
        press(Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(focused(), next);
    }
    // From the read-only field, clicked into, Enter goes on from there.
    form.byName(u"卡号"_s)->setFocus(Qt::MouseFocusReason);
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), u"日期"_s);
    EXPECT_EQ(form.confirmed, 0);

    // In the multi-line field Enter is a new line.
    form.byName(u"说明"_s)->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), u"说明"_s);
    EXPECT_EQ(qobject_cast<QPlainTextEdit *>(form.byName(u"说明"_s))->toPlainText(), u"\n"_s);
    EXPECT_EQ(form.confirmed, 0);

    // The last field confirms, and so does Enter on "确定".
    form.byName(u"备注"_s)->setFocus();
    // 备注 is the last field in the layout, so Enter there confirms instead of moving on.
    press(Qt::Key_Return);
    EXPECT_EQ(form.confirmed, 1);
    form.byName(u"确定"_s)->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(form.confirmed, 2);

    // Enter on "退出" quits, whatever the default button.
    form.byName(u"退出"_s)->setFocus();
    // Enter on 退出 rejects the dialog and does not run the confirm callback.
    press(Qt::Key_Return);
    EXPECT_EQ(form.confirmed, 2);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST(BaseForm, APromptCanConfirmOnEnterFromAnyField)
{
    // In Confirm mode, Enter confirms straight from the first field and focus does not move.
    TProbeEditor form(TBaseForm::EnterKey::Confirm);
    open(form);
    form.byName(u"编码"_s)->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(form.confirmed, 1);
    EXPECT_EQ(focused(), u"编码"_s);
}

} // namespace
} // namespace velora
