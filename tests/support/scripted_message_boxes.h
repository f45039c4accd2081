#pragma once

#include "ui/widgets/message_box.h"

#include <QList>
#include <QStringList>

namespace velora::test {

// For window tests: while it lives no message box is shown. Yes/No questions
// (and 重试/取消, No when none is left) are answered from `answers`, Yes/No/Cancel questions from
// `choices` (Yes when either runs out), and every box is recorded, its text prefixed with its kind
// ("ask:", "retry:", "choose:", "info:", "warn:", "error:") in `shown` and its title in `titles`.
class ScriptedMessageBoxes
{
public:
    QList<bool> answers;
    QList<MessageBox::Answer> choices;
    QStringList shown;
    QStringList titles;

    ScriptedMessageBoxes()
        : m_scope([this](MessageBox::Kind kind, const QString &title, const QString &text) {
              titles << title;
              switch (kind) {
              case MessageBox::Kind::Question:
                  shown << QStringLiteral("ask:") + text;
                  return MessageBox::Reply(answers.isEmpty() ? true : answers.takeFirst());
              case MessageBox::Kind::Retry:
                  shown << QStringLiteral("retry:") + text;
                  return MessageBox::Reply(answers.isEmpty() ? false : answers.takeFirst());
              case MessageBox::Kind::Choice:
                  shown << QStringLiteral("choose:") + text;
                  return MessageBox::Reply(choices.isEmpty() ? MessageBox::Answer::Yes
                                                             : choices.takeFirst());
              case MessageBox::Kind::Info:
                  shown << QStringLiteral("info:") + text;
                  break;
              case MessageBox::Kind::Warning:
                  shown << QStringLiteral("warn:") + text;
                  break;
              case MessageBox::Kind::Error:
                  shown << QStringLiteral("error:") + text;
                  break;
              }
              return MessageBox::Reply(true);
          })
    {
    }

private:
    MessageBox::TestResponderScope m_scope;
};

} // namespace velora::test
