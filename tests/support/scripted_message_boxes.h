#pragma once

#include "ui/widgets/message_box.h"

#include <QList>
#include <QStringList>

namespace velora::test {

// For window tests: while it lives no message box is shown. Questions are
// answered from `answers` (Yes when it runs out) and every box is recorded,
// its text prefixed with its kind ("ask:", "info:", "warn:", "error:") in
// `shown` and its title in `titles`.
class ScriptedMessageBoxes
{
public:
    QList<bool> answers;
    QStringList shown;
    QStringList titles;

    ScriptedMessageBoxes()
        : m_scope([this](MessageBox::Kind kind, const QString &title, const QString &text) {
              titles << title;
              switch (kind) {
              case MessageBox::Kind::Question:
                  shown << QStringLiteral("ask:") + text;
                  return answers.isEmpty() ? true : answers.takeFirst();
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
              return true;
          })
    {
    }

private:
    MessageBox::TestResponderScope m_scope;
};

} // namespace velora::test
