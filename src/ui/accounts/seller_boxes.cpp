/*
 * Builds a set of editable employee boxes, each paired with a read-only percentage, and turns what
 * each box shows into an employee code. The constructor fills every box with a blank entry
 * followed by each employee's name, with the employee's code as item data. Any change of selection
 * or text recounts the filled boxes and rewrites every share through updateShares. Finishing an
 * edit calls settle, which snaps typed text onto the matching entry. codeOf is the one resolver
 * that both settle and sellers rely on.
 */
#include "ui/accounts/seller_boxes.h"

#include "core/db/database.h"
#include "core/staff/employee_service.h"
#include "ui/widgets/ui_context.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

namespace velora {

SellerBoxes::SellerBoxes(UiContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    // Stays empty when the list fails, so each box then offers only its blank entry.
    Table employees;
    try {
        employees = EmployeeService(ctx.db, ctx.clock).list();
    } catch (const DbError &) {
        // An unreadable list leaves the boxes empty; "确定" reports the database.
    }

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < SellerCommissions::kSlots; ++i) {
        const QString caption = u"员工%1："_s.arg(i + 1);
        auto *box = new QComboBox(this);
        box->setObjectName(u"seller%1"_s.arg(i + 1));
        box->setAccessibleName(caption);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumContentsLength(8);
        // Index 0 is the blank entry meaning no employee, which is why codeOf and settle test for
        // indexes above 0.
        box->addItem(QString(), QString());
        for (int r = 0; r < employees.rowCount(); ++r)
            box->addItem(employees.value(r, u"NAME").toString(),
                         employees.value(r, u"BM").toString());
        box->setCurrentIndex(0);

        auto *share = new QLineEdit(u"0"_s, this);
        share->setObjectName(u"share%1"_s.arg(i + 1));
        share->setAccessibleName(u"分享比率："_s);
        share->setReadOnly(true);
        share->setMaximumWidth(130);

        auto *label = new QLabel(caption, this);
        label->setBuddy(box);
        // Two slots per grid row, four columns each: slot index 2 goes to row 1, column 0, and
        // index 3 to row 1, column 4. Columns 1 and 5, which hold the boxes, take the stretch.
        const int row = i / 2;
        const int col = (i % 2) * 4;
        grid->addWidget(label, row, col, Qt::AlignRight);
        grid->addWidget(box, row, col + 1);
        grid->addWidget(new QLabel(u"分享比率："_s, this), row, col + 2, Qt::AlignRight);
        auto *percent = new QHBoxLayout;
        percent->addWidget(share);
        percent->addWidget(new QLabel(u"%"_s, this));
        grid->addLayout(percent, row, col + 3);

        m_boxes.at(i) = box;
        m_shares.at(i) = share;
        connect(box, &QComboBox::currentIndexChanged, this, [this] { updateShares(); });
        connect(box, &QComboBox::editTextChanged, this, [this] { updateShares(); });
        // Only the end of an edit settles the text, so nothing is replaced while the user is still
        // typing.
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, i] { settle(i); });
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(5, 1);
}

QString SellerBoxes::codeOf(int slot) const
{
    const QComboBox *box = m_boxes.at(slot);
    const QString text = box->currentText().trimmed();
    if (text.isEmpty())
        return {};
    // The untrimmed comparison means a listed name followed by a space falls through to the
    // lookups below.
    if (box->currentIndex() > 0 && box->itemText(box->currentIndex()) == box->currentText())
        return box->currentData().toString();
    // A name typed out in full, then a code or a staff card number.
    const int named = box->findText(text);
    if (named > 0)
        return box->itemData(named).toString();
    try {
        if (const std::optional<QString> code = SellerCommissions::findSeller(m_ctx.db, text))
            return *code;
    } catch (const DbError &) {
        // Passed on as typed: the issue names the box it cannot find.
    }
    return text;
}

void SellerBoxes::settle(int slot)
{
    QComboBox *box = m_boxes.at(slot);
    const QString code = codeOf(slot);
    // An empty code selects the blank entry, and a code not among the items gives -1, which leaves
    // the text as typed. For example, a card number that findSeller maps to a listed employee's
    // code switches the box to that employee's name.
    const int at = code.isEmpty() ? 0 : box->findData(code);
    if (at >= 0 && at != box->currentIndex())
        box->setCurrentIndex(at);
    else if (at >= 0 && box->itemText(at) != box->currentText())
        box->setEditText(box->itemText(at));
}

SellerCommissions::Sellers SellerBoxes::sellers() const
{
    SellerCommissions::Sellers out;
    for (int i = 0; i < SellerCommissions::kSlots; ++i)
        out.at(i) = codeOf(i);
    return out;
}

void SellerBoxes::updateShares()
{
    std::array<bool, SellerCommissions::kSlots> filled{};
    int n = 0;
    for (int i = 0; i < SellerCommissions::kSlots; ++i) {
        // Any non-blank text counts as filled, even text that names nobody.
        filled.at(i) = !m_boxes.at(i)->currentText().trimmed().isEmpty();
        n += filled.at(i) ? 1 : 0;
    }
    // With no employee chosen the shares stay as they were.
    if (n == 0)
        return;
    const QString share = SellerCommissions::shareText(n);
    for (int i = 0; i < SellerCommissions::kSlots; ++i)
        m_shares.at(i)->setText(filled.at(i) ? share : u"0"_s);
}

} // namespace velora
