#include "ui/widgets/commit_open_editor.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>

namespace velora {

namespace {

// The view tells an index widget from an editor its delegate opened only
// privately, so the cell widgets carry a mark.
constexpr char kCellWidget[] = "veloraCellWidget";

} // namespace

void CommitOpenEditor(QAbstractItemView *view)
{
    // The view's own commit and close slots are reached through its delegate's
    // signals, which is what the delegate itself would send on Enter.
    QWidget *editor = view->indexWidget(view->currentIndex());
    if (editor && !editor->property(kCellWidget).toBool()) {
        emit view->itemDelegate()->commitData(editor);
        emit view->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void PlaceCellWidget(QAbstractItemView *view, const QModelIndex &index, QWidget *widget)
{
    widget->setProperty(kCellWidget, true);
    view->setIndexWidget(index, widget);
}

} // namespace velora
