#include "ui/widgets/commit_open_editor.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>

namespace velora {

void CommitOpenEditor(QAbstractItemView *view)
{
    // The view's own commit and close slots are reached through its delegate's
    // signals, which is what the delegate itself would send on Enter.
    if (QWidget *editor = view->indexWidget(view->currentIndex())) {
        emit view->itemDelegate()->commitData(editor);
        emit view->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

} // namespace velora
