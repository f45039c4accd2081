#pragma once

#include "core/base/interaction.h"

#include <QPointer>
#include <QWidget>

namespace velora {

// Answers core's questions and messages with the program's message boxes
// (titled "信息提示"), shown over `parent`.
class UiInteraction : public Interaction
{
public:
    explicit UiInteraction(QWidget *parent = nullptr) : m_parent(parent) {}

    bool ask(const QString &text) override;
    void inform(const QString &text) override;
    void warn(const QString &text) override;
    void error(const QString &text) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace velora
