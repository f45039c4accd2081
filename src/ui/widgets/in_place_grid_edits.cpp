/*
 * Tracks the unsaved rows of an in-place edited grid as persistent indexes on column 0, so their
 * row numbers follow insertions and removals in the model. Indexes made invalid by removals are
 * pruned lazily, before counting or listing; a model reset empties the list. confirmClose()
 * commits any open editor first, then asks only when rows are still pending.
 */
#include "ui/widgets/in_place_grid_edits.h"

#include "ui/widgets/commit_open_editor.h"
#include "ui/widgets/message_box.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velora {

InPlaceGridEdits::InPlaceGridEdits(QAbstractItemView *view) : QObject(view), m_view(view)
{
    Q_ASSERT(view && view->model());
    // A new model (or a reset one) holds none of the rows edited before.
    connect(view->model(), &QAbstractItemModel::modelReset, this, &InPlaceGridEdits::clear);
}

QString InPlaceGridEdits::question()
{
    return u"是否保存"_s;
}

void InPlaceGridEdits::prune() const
{
    m_pending.removeIf([](const QPersistentModelIndex &i) { return !i.isValid(); });
}

void InPlaceGridEdits::markPending(int row)
{
    // Out-of-range rows and rows already pending are ignored, so each row is held at most once.
    if (row < 0 || row >= m_view->model()->rowCount() || isPending(row))
        return;
    m_pending.append(QPersistentModelIndex(m_view->model()->index(row, 0)));
}

void InPlaceGridEdits::markStored(int row)
{
    // Removes by the current row number, then drops entries already invalidated by removals.
    m_pending.removeIf([row](const QPersistentModelIndex &i) { return i.row() == row; });
    prune();
}

bool InPlaceGridEdits::isPending(int row) const
{
    // Invalid entries never match, even before prune() has dropped them.
    return std::any_of(m_pending.cbegin(), m_pending.cend(), [row](const QPersistentModelIndex &i) {
        return i.isValid() && i.row() == row;
    });
}

bool InPlaceGridEdits::hasPending() const
{
    prune();
    return !m_pending.isEmpty();
}

QList<int> InPlaceGridEdits::pendingRows() const
{
    prune();
    QList<int> rows;
    for (const QPersistentModelIndex &i : std::as_const(m_pending))
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void InPlaceGridEdits::clear()
{
    m_pending.clear();
}

void InPlaceGridEdits::commitOpenEditor()
{
    CommitOpenEditor(m_view);
}

bool InPlaceGridEdits::confirmClose(const std::function<bool()> &storePending)
{
    // Committing first lets text still in an editor mark its row pending before the check.
    commitOpenEditor();
    if (!hasPending())
        return true;
    switch (MessageBox::choose(m_view->window(), question())) {
    case MessageBox::Answer::Yes:
        return storePending();
    case MessageBox::Answer::No:
        clear();
        return true;
    case MessageBox::Answer::Cancel:
        // Cancel falls through to false, keeping the window open.
        break;
    }
    return false;
}

} // namespace velora
