/*
 * Shows the program's modal message boxes with fixed Chinese button captions, or, while a test
 * responder is set, hands each box to that responder and uses its reply instead. Every public
 * function funnels into one show(), which picks the icon and buttons by kind and maps the pressed
 * button to an Answer. The responder lives in a function-local static, which setTestResponder
 * replaces and TestResponderScope swaps out and puts back.
 */
#include "ui/widgets/message_box.h"

#include <QAbstractButton>
#include <QMessageBox>

using namespace Qt::Literals::StringLiterals;

namespace velora::MessageBox {

namespace {

// A function-local static, so the single responder is created on first use and shared by show()
// and both setters.
Responder &responder()
{
    static Responder r;
    return r;
}

Answer show(Kind kind, QWidget *parent, const QString &text, const QString &title)
{
    // The reply is returned as given: a Cancel from a responder reaches ask() and retry() as not
    // Yes, and the info/warn/error wrappers discard it.
    if (responder())
        return responder()(kind, title, text).answer;

    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    switch (kind) {
    case Kind::Info:
        box.setIcon(QMessageBox::Information);
        break;
    case Kind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Kind::Error:
    case Kind::Retry:
        box.setIcon(QMessageBox::Critical);
        break;
    case Kind::Question:
    case Kind::Choice:
        box.setIcon(QMessageBox::Question);
        break;
    }
    // Captions of their own, so the boxes read the same whether or not a Qt
    // translation is installed.
    if (kind == Kind::Question || kind == Kind::Choice) {
        box.setStandardButtons(kind == Kind::Choice
                                   ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                   : QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(u"是(&Y)"_s);
        box.button(QMessageBox::No)->setText(u"否(&N)"_s);
        // Enter picks Yes; Escape picks Cancel for Choice and No for Question, matching what the
        // default branch returns when the box is closed.
        box.setDefaultButton(QMessageBox::Yes);
        if (kind == Kind::Choice) {
            box.button(QMessageBox::Cancel)->setText(u"取消"_s);
            box.setEscapeButton(QMessageBox::Cancel);
        } else {
            box.setEscapeButton(QMessageBox::No);
        }
    } else if (kind == Kind::Retry) {
        box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
        box.button(QMessageBox::Retry)->setText(u"重试(&R)"_s);
        box.button(QMessageBox::Cancel)->setText(u"取消"_s);
        box.setDefaultButton(QMessageBox::Retry);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(u"确定"_s);
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
    case QMessageBox::Retry:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        // Cancel, or the box closed without a button.
        return kind == Kind::Choice ? Answer::Cancel : Answer::No;
    }
}

} // namespace

void info(QWidget *parent, const QString &text, const QString &title)
{
    show(Kind::Info, parent, text, title);
}

void warn(QWidget *parent, const QString &text, const QString &title)
{
    show(Kind::Warning, parent, text, title);
}

void error(QWidget *parent, const QString &text, const QString &title)
{
    show(Kind::Error, parent, text, title);
}

void refusal(QWidget *parent, const QString &text, Severity severity)
{
    if (severity == Severity::Notice)
        info(parent, text);
    else
        error(parent, text);
}

bool ask(QWidget *parent, const QString &text, const QString &title)
{
    return show(Kind::Question, parent, text, title) == Answer::Yes;
}

Answer choose(QWidget *parent, const QString &text, const QString &title)
{
    return show(Kind::Choice, parent, text, title);
}

bool retry(QWidget *parent, const QString &text, const QString &title)
{
    return show(Kind::Retry, parent, text, title) == Answer::Yes;
}

void setTestResponder(Responder r)
{
    responder() = std::move(r);
}

// Takes the current responder out before installing the new one, and the destructor moves it back,
// so nested scopes restore in reverse order.
TestResponderScope::TestResponderScope(Responder r) : m_previous(std::move(responder()))
{
    responder() = std::move(r);
}

TestResponderScope::~TestResponderScope()
{
    responder() = std::move(m_previous);
}

} // namespace velora::MessageBox
