#pragma once

#include <QString>

namespace velora {

// How an operation in core talks to the person at the screen without knowing
// about windows. The UI answers with message boxes titled "信息提示"; tests
// answer from a script and record every text.
class Interaction
{
public:
    virtual ~Interaction() = default;
    virtual bool ask(const QString &text) = 0; // Yes/No
    virtual void inform(const QString &text) = 0;
    virtual void warn(const QString &text) = 0;
    virtual void error(const QString &text) = 0;
};

} // namespace velora
