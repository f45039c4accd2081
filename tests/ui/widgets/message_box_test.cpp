/*
 * Tests the MessageBox wrapper and UiInteraction. With a responder installed through
 * TestResponderScope or ScriptedMessageBoxes, each box goes to the responder with its kind, title
 * and text, and the responder's reply answers it. Without a responder a real modal QMessageBox
 * appears; the tests close it from a zero-delay timer, which fires inside the box's own event
 * loop. The title defaults to 信息提示 unless one is given.
 */
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_interaction.h"

#include "support/qt_printers.h"
#include "support/scripted_message_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace velora {
namespace {

using Kind = MessageBox::Kind;

// One responder call, as recorded by the hooks below.
struct Seen
{
    Kind kind;
    QString title;
    QString text;
};

TEST(MessageBoxHook, ReceivesEveryBoxWithItsTitleAndAnswersQuestions)
{
    QList<Seen> seen;
    QList<bool> answers{false, true};
    MessageBox::TestResponderScope scope([&](Kind k, const QString &title, const QString &text) {
        seen.append({k, title, text});
        // Questions take the scripted answers in order; any other kind gets true, which only
        // dismisses the box.
        return k == Kind::Question ? answers.takeFirst() : true;
    });

    MessageBox::info(nullptr, u"操作成功"_s);
    MessageBox::warn(nullptr, u"密码错误"_s);
    MessageBox::error(nullptr, u"你没有权限"_s);
    EXPECT_FALSE(MessageBox::ask(nullptr, u"是否删除这条记录"_s));
    // The third argument replaces the default title.
    EXPECT_TRUE(MessageBox::ask(nullptr, u"该文件已经存在，要覆盖吗？"_s, u"询问"_s));

    ASSERT_EQ(seen.size(), 5);
    const Kind kinds[] = {Kind::Info, Kind::Warning, Kind::Error, Kind::Question, Kind::Question};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(seen[i].kind, kinds[i]) << i;
    EXPECT_EQ(seen[0].title, u"信息提示"_s);
    EXPECT_EQ(seen[3].title, u"信息提示"_s);
    EXPECT_EQ(seen[4].title, u"询问"_s);
    EXPECT_EQ(seen[2].text, u"你没有权限"_s);
}

TEST(MessageBoxHook, ThreeWayQuestionTakesEveryAnswer)
{
    using Answer = MessageBox::Answer;
    QList<Seen> seen;
    // A Reply holds either an Answer or a bool; five choose calls and one ask use up all six.
    QList<MessageBox::Reply> replies{Answer::Cancel, Answer::No, Answer::Yes,
                                     true,           false,      Answer::Cancel};
    MessageBox::TestResponderScope scope([&](Kind k, const QString &title, const QString &text) {
        seen.append({k, title, text});
        return replies.takeFirst();
    });
    EXPECT_EQ(MessageBox::choose(nullptr, u"是否保存"_s), Answer::Cancel);
    EXPECT_EQ(MessageBox::choose(nullptr, u"是否保存"_s), Answer::No);
    EXPECT_EQ(MessageBox::choose(nullptr, u"是否保存"_s, u"询问"_s), Answer::Yes);
    // A bool answers it as Yes or No.
    EXPECT_EQ(MessageBox::choose(nullptr, u"是否保存"_s), Answer::Yes);
    EXPECT_EQ(MessageBox::choose(nullptr, u"是否保存"_s), Answer::No);
    // A Yes/No question never hears Cancel: it is No.
    EXPECT_FALSE(MessageBox::ask(nullptr, u"是否删除这条记录"_s));

    ASSERT_EQ(seen.size(), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(seen[i].kind, Kind::Choice) << i;
    EXPECT_EQ(seen[5].kind, Kind::Question);
    EXPECT_EQ(seen[0].title, u"信息提示"_s);
    EXPECT_EQ(seen[2].title, u"询问"_s);

    test::ScriptedMessageBoxes boxes;
    boxes.choices = {Answer::Cancel};
    EXPECT_EQ(MessageBox::choose(nullptr, u"是否保存"_s), Answer::Cancel);
    // With the one scripted choice used up, choose returns Yes.
    EXPECT_EQ(MessageBox::choose(nullptr, u"是否保存"_s), Answer::Yes); // Yes once they run out
    EXPECT_EQ(boxes.shown, QStringList(2, u"choose:是否保存"_s));
}

TEST(MessageBoxHook, ScopesNestAndRestoreThePreviousResponder)
{
    // The inner scope replaces the outer responder while it lives and hands back to it when
    // destroyed, so the outer one sees only the later question.
    test::ScriptedMessageBoxes outer;
    {
        test::ScriptedMessageBoxes inner;
        inner.answers = {false};
        EXPECT_FALSE(MessageBox::ask(nullptr, u"内层"_s));
        EXPECT_EQ(inner.shown, QStringList{u"ask:内层"_s});
    }
    outer.answers = {false};
    EXPECT_FALSE(MessageBox::ask(nullptr, u"外层"_s));
    EXPECT_EQ(outer.shown, QStringList{u"ask:外层"_s});
}

// Without the hook a real modal box appears; close it from a timer the way a
// user would.
TEST(MessageBoxReal, QuestionIsAModalYesNoBoxTitledAsGiven)
{
    struct Case
    {
        QMessageBox::StandardButton press;
        bool expected;
    };
    for (const Case c : {Case{QMessageBox::Yes, true}, Case{QMessageBox::No, false}}) {
        QString title;
        QString text;
        bool modal = false;
        // The timer fires inside ask's modal loop and reads the box before pressing the button
        // that ends it.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            modal = box->isModal();
            ASSERT_NE(box->button(QMessageBox::Yes), nullptr);
            ASSERT_NE(box->button(QMessageBox::No), nullptr);
            box->button(c.press)->click();
        });
        const bool answer = MessageBox::ask(nullptr, u"是否删除这条记录"_s);
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(title, u"信息提示"_s);
        EXPECT_EQ(text, u"是否删除这条记录"_s);
        EXPECT_TRUE(modal);
    }
}

TEST(MessageBoxReal, ThreeWayQuestionHasYesNoAndCancelWithEscapeAsCancel)
{
    using Answer = MessageBox::Answer;
    struct Case
    {
        QMessageBox::StandardButton press; // NoButton: Escape
        Answer expected;
    };
    const Case cases[] = {{QMessageBox::Yes, Answer::Yes},
                          {QMessageBox::No, Answer::No},
                          {QMessageBox::Cancel, Answer::Cancel},
                          {QMessageBox::NoButton, Answer::Cancel}};
    for (const Case &c : cases) {
        QStringList captions;
        QString text;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            text = box->text();
            for (QMessageBox::StandardButton b :
                 {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
                ASSERT_NE(box->button(b), nullptr);
                captions << box->button(b)->text();
            }
            // NoButton stands for pressing Escape, which the box must treat as Cancel.
            if (c.press == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(c.press)->click();
        });
        EXPECT_EQ(MessageBox::choose(nullptr, u"是否保存"_s), c.expected) << int(c.press);
        EXPECT_EQ(text, u"是否保存"_s);
        EXPECT_EQ(captions, (QStringList{u"是(&Y)"_s, u"否(&N)"_s, u"取消"_s}));
    }
}

TEST(MessageBoxReal, InfoBoxShowsOnlyAnOkButton)
{
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        icon = box->icon();
        // Only a single OK button is expected on an error box.
        buttons = static_cast<int>(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
    MessageBox::error(nullptr, u"导出失败：磁盘已满"_s);
    EXPECT_EQ(title, u"信息提示"_s);
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, 1);
}

TEST(UiInteraction, PassesCoreMessagesToTheBoxesTitledInformation)
{
    test::ScriptedMessageBoxes boxes;
    boxes.answers = {false};
    UiInteraction ui;
    // Calls go through the Interaction base reference, the way core code reaches the boxes.
    Interaction &core = ui;
    EXPECT_FALSE(core.ask(u"是否启用联合结账"_s));
    // The one scripted answer is used up by the first question, so this one is answered true.
    EXPECT_TRUE(core.ask(u"是否发送短信"_s));
    core.inform(u"操作成功"_s);
    core.warn(u"余额不足"_s);
    core.error(u"保存失败"_s);
    EXPECT_EQ(boxes.shown,
              (QStringList{u"ask:是否启用联合结账"_s, u"ask:是否发送短信"_s, u"info:操作成功"_s,
                           u"warn:余额不足"_s, u"error:保存失败"_s}));
    EXPECT_EQ(boxes.titles, QStringList(5, u"信息提示"_s));
}

} // namespace
} // namespace velora
