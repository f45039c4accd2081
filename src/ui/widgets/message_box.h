#pragma once

#include "core/base/result.h"

#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace velora::MessageBox {

// The message boxes of the program: modal, titled "信息提示" unless a title
// is given.
enum class Kind {
    Info,
    Warning,
    Error,
    Question, // Yes/No
    Choice,   // Yes/No/Cancel
    Retry,    // 重试/取消, for a failure that may pass
};
enum class Answer { Yes, No, Cancel };

void info(QWidget *parent, const QString &text, const QString &title = QStringLiteral("信息提示"));
void warn(QWidget *parent, const QString &text, const QString &title = QStringLiteral("信息提示"));
void error(QWidget *parent, const QString &text, const QString &title = QStringLiteral("信息提示"));
// A refused operation's text: a notice as information, anything else as an error.
void refusal(QWidget *parent, const QString &text, Severity severity);
template <typename T> void refusal(QWidget *parent, const Result<T> &refused)
{
    refusal(parent, refused.message, refused.severity);
}
// Yes/No; true for Yes.
bool ask(QWidget *parent, const QString &text, const QString &title = QStringLiteral("信息提示"));
// Yes/No/Cancel, for a question that may also be backed out of ("是否保存"
// on closing a window with unsaved edits). Escape is Cancel.
Answer choose(QWidget *parent, const QString &text,
              const QString &title = QStringLiteral("信息提示"));

// 重试/取消 under an error icon; true for 重试. A test responder's Yes is 重试.
bool retry(QWidget *parent, const QString &text, const QString &title = QStringLiteral("信息提示"));

// What a test responder answers: true/false for Yes/No, or an Answer. A
// Yes/No question given Cancel takes it as No.
struct Reply
{
    // Implicit, so that a responder may simply return a bool or an Answer.
    Reply(bool yes) : answer(yes ? Answer::Yes : Answer::No) {}
    Reply(Answer a) : answer(a) {}
    Answer answer;
};

// Test hook: while a responder is set no box is shown; every box goes to the
// responder instead, and its return value answers ask() and choose()
// (ignored otherwise). An empty function removes it.
using Responder = std::function<Reply(Kind kind, const QString &title, const QString &text)>;
void setTestResponder(Responder responder);

// Sets a responder for one scope and puts the previous one back afterwards.
class TestResponderScope
{
public:
    explicit TestResponderScope(Responder responder);
    ~TestResponderScope();
    TestResponderScope(const TestResponderScope &) = delete;
    TestResponderScope &operator=(const TestResponderScope &) = delete;

private:
    Responder m_previous;
};

} // namespace velora::MessageBox
