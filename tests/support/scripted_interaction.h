#pragma once

#include "core/base/interaction.h"

#include <QStringList>

namespace velora::test {

// Answers questions from a script (default: Yes) and records every text shown,
// prefixed with its kind: "ask:", "info:", "warn:", "error:".
class ScriptedInteraction : public Interaction
{
public:
    QList<bool> answers;
    QStringList shown;

    bool ask(const QString &text) override
    {
        shown << QStringLiteral("ask:") + text;
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    void inform(const QString &text) override { shown << QStringLiteral("info:") + text; }
    void warn(const QString &text) override { shown << QStringLiteral("warn:") + text; }
    void error(const QString &text) override { shown << QStringLiteral("error:") + text; }
};

} // namespace velora::test
