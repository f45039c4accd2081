#pragma once

// Finding widgets the way a user does: by the caption they show.
#include <QAbstractButton>
#include <QWidget>

namespace velora::test {

inline QAbstractButton *buttonByText(QWidget *root, const QString &text)
{
    const auto buttons = root->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : buttons) {
        if (b->text() == text && b->isVisibleTo(root))
            return b;
    }
    return nullptr;
}

} // namespace velora::test
