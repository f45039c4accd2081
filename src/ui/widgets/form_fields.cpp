/*
 * Factories for the small widgets windows are built of; each uses its label or caption as the
 * accessible name and leaves placement to the caller.
 */
#include "ui/widgets/form_fields.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>

namespace velora {

QPushButton *NamedButton(const QString &caption, QWidget *parent, int minimumWidth)
{
    auto *b = new QPushButton(caption, parent);
    b->setAccessibleName(caption);
    // Without autoDefault, focusing this button does not make it the dialog's default, so Enter in
    // another field never presses it.
    b->setAutoDefault(false);
    // Zero or a negative width keeps Qt's own size.
    if (minimumWidth > 0)
        b->setMinimumWidth(minimumWidth);
    return b;
}

QLineEdit *NamedLineEdit(const QString &label, QWidget *parent, bool readOnly)
{
    auto *e = new QLineEdit(parent);
    e->setAccessibleName(label);
    e->setReadOnly(readOnly);
    return e;
}

QDoubleSpinBox *AmountBox(const QString &label, QWidget *parent, bool readOnly)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setAccessibleName(label);
    // Typed values are kept within 0 to 99 999 999.99.
    box->setRange(0, 99999999.99);
    box->setDecimals(2);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignRight);
    box->setReadOnly(readOnly);
    return box;
}

} // namespace velora
