/*
 * Routes each of core's questions and messages to the matching program message box; m_parent is a
 * QPointer, so a destroyed parent becomes null.
 */
#include "ui/widgets/ui_interaction.h"

#include "ui/widgets/message_box.h"

namespace velora {

bool UiInteraction::ask(const QString &text)
{
    return MessageBox::ask(m_parent, text);
}

void UiInteraction::inform(const QString &text)
{
    MessageBox::info(m_parent, text);
}

void UiInteraction::warn(const QString &text)
{
    MessageBox::warn(m_parent, text);
}

void UiInteraction::error(const QString &text)
{
    MessageBox::error(m_parent, text);
}

} // namespace velora
