#pragma once

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QAbstractItemView;
class QModelIndex;
class QWidget;
QT_END_NAMESPACE

namespace velora {

// Writes the text of the cell editor still open in `view` back to its model
// and closes the editor, so that a button press or closing the window never
// loses what is being typed. Widgets placed with PlaceCellWidget() are left
// alone.
void CommitOpenEditor(QAbstractItemView *view);

// Puts `widget` on the cell for good (a chooser standing in the cell, such as
// a drop-down of card types). It is no editor the delegate opened: its text
// must never be written over the cell's own data.
void PlaceCellWidget(QAbstractItemView *view, const QModelIndex &index, QWidget *widget);

} // namespace velora
