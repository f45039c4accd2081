#pragma once

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QAbstractItemView;
QT_END_NAMESPACE

namespace velora {

// Writes the text of the cell editor still open in `view` back to its model
// and closes the editor, so that a button press or closing the window never
// loses what is being typed.
void CommitOpenEditor(QAbstractItemView *view);

} // namespace velora
