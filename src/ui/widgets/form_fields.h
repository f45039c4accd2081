#pragma once

#include <QString>

QT_BEGIN_NAMESPACE
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QWidget;
QT_END_NAMESPACE

namespace velora {

// The small fields every window is built of, each named for its label so
// that screen readers and tests find it by what the user reads.

// A button that Enter does not press unless it has the focus.
QPushButton *NamedButton(const QString &caption, QWidget *parent, int minimumWidth = 0);

// A line edit, read-only where it only shows a value.
QLineEdit *NamedLineEdit(const QString &label, QWidget *parent, bool readOnly = false);

// An amount in yuan: 0 to 99 999 999.99, two decimals, no arrows, aligned
// right (read and written through widget_amounts.h).
QDoubleSpinBox *AmountBox(const QString &label, QWidget *parent, bool readOnly = false);

} // namespace velora
