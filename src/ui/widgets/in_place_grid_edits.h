#pragma once

#include <QList>
#include <QObject>
#include <QPersistentModelIndex>

#include <functional>

QT_BEGIN_NAMESPACE
class QAbstractItemView;
QT_END_NAMESPACE

namespace velora {

// The unsaved edits of a grid edited in place, and the one rule for leaving
// such a window: with edits pending, "是否保存" (Yes/No/Cancel). Yes stores
// them through the window's own save and closes only when that succeeded; No
// drops them and closes; Cancel keeps the window open.
//
// The window reports each edit the user makes (from its item-changed
// handler, or the signal of an editor placed on a cell) with markPending()
// and each row it stored with markStored(). Rows are followed through
// insertions and removals; a removed row is no longer pending.
class InPlaceGridEdits : public QObject
{
    Q_OBJECT

public:
    // The view's model must be set already.
    explicit InPlaceGridEdits(QAbstractItemView *view);

    void markPending(int row);
    void markStored(int row);
    bool isPending(int row) const;
    bool hasPending() const;
    // In ascending order.
    QList<int> pendingRows() const;
    // Forgets every edit (the grid was read again, or its edits were dropped).
    void clear();

    // Writes the text of a cell editor still open back to the model, so that
    // what is being typed counts before a button acts on the grid.
    void commitOpenEditor();

    // Called when the window is about to close. `storePending` stores every
    // pending row and returns false (after showing why) when it could not.
    // True when the window may close.
    bool confirmClose(const std::function<bool()> &storePending);

    static QString question();

private:
    void prune() const;

    QAbstractItemView *m_view;
    // Column 0 of each pending row.
    mutable QList<QPersistentModelIndex> m_pending;
};

} // namespace velora
