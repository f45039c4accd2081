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
enum class Kind { Info, Warning, Error, Question };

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

// Test hook: while a responder is set no box is shown; every box goes to the
// responder instead, and its return value answers ask() (ignored otherwise).
// An empty function removes it.
using Responder = std::function<bool(Kind kind, const QString &title, const QString &text)>;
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
