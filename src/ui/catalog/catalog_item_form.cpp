/*
 * Provides the shared editor for catalogue services and products. The constructor creates every
 * widget, and only products get supplier, shelf life and stock limits. A derived form then calls
 * build with its own labels; build lays out the widgets it names and calls fill to load the lists
 * and the item. confirm starts from the loaded item, so fields this form does not show keep their
 * values, overwrites the shown ones and saves through m_items. One commission box holds either an
 * amount or a percent, depending on the chosen method.
 */
#include "ui/catalog/catalog_item_form.h"

#include "core/base/pinyin_initials.h"
#include "core/catalog/catalog_categories.h"
#include "core/catalog/commission_methods.h"
#include "core/catalog/suppliers.h"
#include "core/dictionary/dictionary.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"
#include "ui/widgets/widget_amounts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

QLineEdit *lineEdit(int maxLength, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setMaxLength(maxLength);
    return e;
}

// A two-decimal amount with no arrows, from 0 up to 99999999.99.
QDoubleSpinBox *amountEdit(QWidget *parent)
{
    auto *e = new QDoubleSpinBox(parent);
    e->setDecimals(2);
    e->setRange(0, 99999999.99);
    e->setButtonSymbols(QAbstractSpinBox::NoButtons);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QSpinBox *countEdit(int maximum, QWidget *parent)
{
    auto *e = new QSpinBox(parent);
    e->setRange(0, maximum);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// Selects the entry whose code is given; none when the code is not listed
// (a deleted category, say), so that saving keeps the stored code.
void selectCode(QComboBox *box, const QString &code)
{
    // findData returns -1 for a missing code, which leaves the box with no selection.
    box->setCurrentIndex(box->findData(code));
}

QString chosenCode(const QComboBox *box, const QString &stored)
{
    // With no selection the stored code is kept. For example, an item whose unit is no longer
    // listed saves with its old unit.
    return box->currentIndex() < 0 ? stored : box->currentData().toString();
}

} // namespace

TCatalogItemForm::TCatalogItemForm(UiContext &ctx, ItemKind kind, qint64 id, QWidget *parent)
    : TBaseForm(parent), m_ctx(ctx), m_items(ctx.db, kind), m_id(id)
{
    m_code = lineEdit(10, this);
    m_name = lineEdit(50, this);
    m_pinyin = lineEdit(50, this);
    m_barcode = lineEdit(50, this);
    m_remark = lineEdit(50, this);
    m_category = new QComboBox(this);
    m_unit = new QComboBox(this);
    m_price = amountEdit(this);
    m_cost = amountEdit(this);
    m_commission = amountEdit(this);
    m_enabled = new QCheckBox(this);
    m_discount = new QCheckBox(this);
    m_points = new QCheckBox(this);
    // Product-only widgets stay null for services; widgetOf, build, fill and confirm all rely on
    // that to skip them.
    if (kind == ItemKind::Product) {
        m_supplier = new QComboBox(this);
        m_shelfLife = countEdit(999, this);
        m_stockMax = countEdit(99999999, this);
        m_stockMin = countEdit(99999999, this);
    }
    // Shows the unit of the chosen commission method; the object name lets callers find it.
    m_unitLabel = new QLabel(this);
    m_unitLabel->setObjectName(u"commissionUnit"_s);

    m_methods = new QButtonGroup(this);
    const QStringList methods = CommissionMethodNames();
    // Button ids equal the method index, so checkedId and methodButton map directly onto
    // commission method numbers.
    for (int i = 0; i < methods.size(); ++i) {
        auto *b = new QRadioButton(methods.at(i), this);
        b->setAccessibleName(methods.at(i));
        m_methods->addButton(b, i);
    }
    // A user's choice only: the proposal on adding keeps the unit hidden.
    connect(m_methods, &QButtonGroup::idClicked, this, &TCatalogItemForm::chooseMethod);
    // Every name change, including fill setting a loaded name, rewrites the pinyin code from the
    // name's initials.
    connect(m_name, &QLineEdit::textChanged, this,
            [this](const QString &name) { m_pinyin->setText(PinyinInitials(name, true)); });
}

QRadioButton *TCatalogItemForm::methodButton(int method) const
{
    // Looks up the radio button whose id is this method number.
    return qobject_cast<QRadioButton *>(m_methods->button(method));
}

QWidget *TCatalogItemForm::widgetOf(Field field) const
{
    // For services, ShelfLife and Supplier map to null, and any value outside the switch also
    // gives null.
    switch (field) {
    case Field::Code:
        return m_code;
    case Field::Name:
        return m_name;
    case Field::Pinyin:
        return m_pinyin;
    case Field::Barcode:
        return m_barcode;
    case Field::Category:
        return m_category;
    case Field::Unit:
        return m_unit;
    case Field::Price:
        return m_price;
    case Field::Cost:
        return m_cost;
    case Field::Remark:
        return m_remark;
    case Field::ShelfLife:
        return m_shelfLife;
    case Field::Supplier:
        return m_supplier;
    }
    return nullptr;
}

void TCatalogItemForm::build(const QList<QPair<Field, QString>> &fields,
                             const QStringList &flagCaptions, const QString &commissionLabel)
{
    auto *form = new QFormLayout;
    // Rows follow the caller's order and labels. Null widgets are left out, so a service form can
    // list product fields without effect.
    for (const auto &[field, label] : fields) {
        QWidget *w = widgetOf(field);
        if (!w)
            continue;
        w->setAccessibleName(label);
        form->addRow(label, w);
    }
    contentLayout()->addLayout(form);

    // m_stockMax exists only for products, so only products get the stock group.
    if (m_stockMax) {
        auto *stock = new QGroupBox(u"库存设定"_s, this);
        auto *stockForm = new QFormLayout(stock);
        m_stockMax->setAccessibleName(u"库存上限:"_s);
        m_stockMin->setAccessibleName(u"库存下限:"_s);
        stockForm->addRow(u"库存上限:"_s, m_stockMax);
        stockForm->addRow(u"库存下限:"_s, m_stockMin);
        contentLayout()->addWidget(stock);
    }

    auto *flags = new QHBoxLayout;
    QCheckBox *checks[] = {m_enabled, m_discount, m_points};
    // Captions are taken by position: enabled, discount, points. A shorter list gives empty
    // captions, since value() returns an empty string when out of range.
    for (int i = 0; i < 3; ++i) {
        checks[i]->setText(flagCaptions.value(i));
        checks[i]->setAccessibleName(flagCaptions.value(i));
        flags->addWidget(checks[i]);
    }
    flags->addStretch(1);
    contentLayout()->addLayout(flags);

    auto *commission = new QGroupBox(u"提成设置"_s, this);
    auto *grid = new QGridLayout(commission);
    // Methods 0–3 go in two rows of two, and the amount row goes beneath them in row 2.
    for (int i = 0; i < 4; ++i)
        grid->addWidget(m_methods->button(i), i / 2, i % 2);
    auto *amount = new QHBoxLayout;
    m_commission->setAccessibleName(commissionLabel);
    amount->addWidget(new QLabel(commissionLabel, commission));
    amount->addWidget(m_commission);
    amount->addWidget(m_unitLabel);
    amount->addStretch(1);
    grid->addLayout(amount, 2, 0, 1, 2);
    contentLayout()->addWidget(commission);

    QHBoxLayout *buttons = makeConfirmButtons([this] { confirm(); });
    contentLayout()->addLayout(buttons);
    setMinimumWidth(420);

    // The lists and the item are loaded only after the layout is built, from the derived form's
    // build call.
    fill();
    m_name->setFocus();
}

void TCatalogItemForm::fill()
{
    try {
        const CategoryKind kind =
            m_items.kind() == ItemKind::Service ? CategoryKind::Service : CategoryKind::Product;
        // Combo text holds the name and combo data the code, which selectCode and chosenCode use.
        for (const Category &c : CatalogCategories(m_ctx.db, kind).list(Qt::AscendingOrder))
            m_category->addItem(c.name, c.code);
        for (const DictEntry &e : Dictionary(m_ctx.db).entries(Dict::Unit))
            m_unit->addItem(e.name, e.code);
        if (m_supplier) {
            // A blank first entry with an empty code lets a product have no supplier.
            m_supplier->addItem(QString(), QString());
            for (const Record &s : Suppliers(m_ctx.db, m_ctx.clock).list())
                m_supplier->addItem(s.value(u"NAME"_s).toString(), s.value(u"BM"_s).toString());
        }

        // For a new item: a proposed code and method 1 checked. setChecked does not emit
        // idClicked, so chooseMethod does not run and the unit stays hidden.
        if (m_id == 0) {
            m_code->setText(m_items.proposeCode());
            m_commission->setValue(0);
            methodButton(1)->setChecked(true);
            m_unitLabel->clear();
            m_category->setCurrentIndex(m_category->count() > 0 ? 0 : -1);
            m_unit->setCurrentIndex(m_unit->count() > 0 ? 0 : -1);
            return;
        }
        const std::optional<CatalogItem> item = m_items.load(m_id);
        if (!item) {
            // The form stays open with only the lists filled.
            MessageBox::error(this, u"该记录已不存在"_s);
            return;
        }
        // Kept whole so confirm can carry over fields this form does not edit, and codes that are
        // missing from the combos.
        m_loaded = *item;
        m_code->setText(item->code);
        m_name->setText(item->name);
        // After the name: the stored code stays as it was typed.
        m_pinyin->setText(item->pinyin);
        m_barcode->setText(item->barcode);
        selectCode(m_category, item->category);
        selectCode(m_unit, item->unit);
        m_price->setValue(WidgetValue(item->price));
        m_cost->setValue(WidgetValue(item->cost));
        m_remark->setText(item->remark);
        m_enabled->setChecked(item->enabled);
        m_discount->setChecked(item->discount);
        m_points->setChecked(item->points);
        methodButton(item->commissionMethod)->setChecked(true);
        m_unitLabel->setText(CommissionUnit(item->commissionMethod));
        // The shared box shows the percent for percent methods and the amount otherwise.
        m_commission->setValue(CommissionIsPercent(item->commissionMethod)
                                   ? WidgetValue(item->commissionPercent)
                                   : WidgetValue(item->commissionAmount));
        if (m_supplier) {
            selectCode(m_supplier, item->supplier);
            m_shelfLife->setValue(item->shelfLife);
            m_stockMax->setValue(item->stockMax);
            m_stockMin->setValue(item->stockMin);
        }
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
}

// Runs only on a user's click. Method 0 zeroes the box; other methods keep the typed figure and
// read it under the new unit.
void TCatalogItemForm::chooseMethod(int method)
{
    m_unitLabel->setText(CommissionUnit(method));
    if (method == 0)
        m_commission->setValue(0);
}

void TCatalogItemForm::confirm()
{
    // For a new item m_loaded is still a default CatalogItem.
    CatalogItem item = m_loaded;
    item.id = m_id;
    item.code = m_code->text();
    item.name = m_name->text();
    item.pinyin = m_pinyin->text();
    item.barcode = m_barcode->text();
    item.category = chosenCode(m_category, m_loaded.category);
    item.unit = chosenCode(m_unit, m_loaded.unit);
    item.price = MoneyOfWidget(m_price->value());
    item.cost = MoneyOfWidget(m_cost->value());
    item.remark = m_remark->text();
    item.enabled = m_enabled->isChecked();
    item.discount = m_discount->isChecked();
    item.points = m_points->isChecked();
    // With no button checked, the item saves as method 0.
    item.commissionMethod = m_methods->checkedId() < 0 ? 0 : m_methods->checkedId();
    // The one box holds an amount or a percent, as the chosen method says.
    item.commissionAmount =
        CommissionIsAmount(item.commissionMethod) ? MoneyOfWidget(m_commission->value()) : Money();
    // Whichever of amount and percent the method does not use is stored default-constructed, so
    // switching the method drops the old figure.
    item.commissionPercent =
        CommissionIsPercent(item.commissionMethod) ? RateOfWidget(m_commission->value()) : Rate();
    if (m_supplier) {
        item.supplier = chosenCode(m_supplier, m_loaded.supplier);
        item.shelfLife = m_shelfLife->value();
        item.stockMax = m_stockMax->value();
        item.stockMin = m_stockMin->value();
    }

    // On a refusal the dialog stays open: a refusal that names NAME focuses the name, and any
    // other focuses the code.
    const Result<qint64> out = m_items.save(item);
    if (!out.ok()) {
        MessageBox::refusal(this, out);
        QLineEdit *field = out.field == u"NAME" ? m_name : m_code;
        field->setFocus();
        field->selectAll();
        return;
    }
    // Records the saved row's id before the dialog closes.
    m_storedId = *out;
    MessageBox::info(this, u"操作成功"_s);
    accept();
}

} // namespace velora
