/*
 * Builds the card type window with three tabs: a list page, the CardTypeDiscountPage, and a points
 * page. On the list page, a grid and navigation buttons browse card types into an editor with rate
 * and counted-item sub-pages. Moving in the grid calls loadType(), which fills the editor, sets
 * m_reference to the loaded code and loads that type's counted items. newType() enters editing,
 * where setBrowsing(false) locks browsing, and saveType() or cancelEdit() return to browsing and
 * reload the list. m_loading is raised while widgets are filled, so their change signals do not
 * move, store or switch sub-pages.
 */
#include "ui/cards/card_type_set_form.h"

#include "core/cards/spending_points.h"
#include "core/dictionary/dictionary.h"
#include "core/settings/app_config.h"
#include "core/shell/shop_folder.h"
#include "ui/cards/card_set_fw_form.h"
#include "ui/cards/card_type_discount_page.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"
#include "ui/widgets/ui_interaction.h"
#include "ui/widgets/widget_amounts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// The record id of a counted item is kept under this role in its item code cell.
constexpr int IdRole = Qt::UserRole;

// A two-decimal spin box from 0 to max in steps of 0.05, used for the discounts, rates and the
// deposit divisor.
QDoubleSpinBox *numberBox(const QString &label, double max, QWidget *parent)
{
    auto *b = new QDoubleSpinBox(parent);
    b->setAccessibleName(label);
    b->setRange(0, max);
    b->setDecimals(2);
    b->setSingleStep(0.05);
    return b;
}

QSpinBox *countBox(const QString &label, int max, QWidget *parent)
{
    auto *b = new QSpinBox(parent);
    b->setAccessibleName(label);
    b->setRange(0, max);
    return b;
}

QTableWidgetItem *readOnly(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

TCardTypeSetForm::TCardTypeSetForm(UiContext &ctx, QWidget *parent)
    : TBaseForm(parent), m_ctx(ctx), m_service(ctx.db)
{
    setWindowTitle(u"会员卡类型设置"_s);
    setObjectName(u"TCardTypeSetForm"_s);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(u"pages"_s);
    m_pages->addTab(buildListPage(), u"会员卡列表"_s);
    m_discountPage = new CardTypeDiscountPage(ctx, this);
    // Shown, unlike the old window: the owner sets these overrides here and
    // the cashier honours them.
    m_pages->addTab(m_discountPage, u"会员卡折扣|积分比率设定"_s);
    m_pages->addTab(buildPointsPage(), u"消费积分设置"_s);
    contentLayout()->addWidget(m_pages, 1);
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_pages->widget(index) == m_discountPage)
            m_discountPage->refresh(); // card types may have changed meanwhile
    });

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    QPushButton *exit = makeButton(u"退出"_s, this);
    exit->setObjectName(u"exitButton"_s);
    bottom->addWidget(exit);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    contentLayout()->addLayout(bottom);

    // The window opens in browsing mode with the first type loaded, or with an empty editor when
    // there are no types.
    setBrowsing(true);
    reloadTypes(QString());
    resize(980, 620);
}

// Every close passes here, the 退出 button's reject() included; when the discount page answers
// false, the window stays open.
void TCardTypeSetForm::done(int result)
{
    if (!m_discountPage->confirmClose())
        return;
    TBaseForm::done(result);
}

// Buttons are not auto-default, so pressing Enter in an editor field does not click one.
QPushButton *TCardTypeSetForm::makeButton(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setAccessibleName(caption);
    b->setAutoDefault(false);
    b->setMinimumWidth(70);
    return b;
}

QWidget *TCardTypeSetForm::buildListPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(u"listPage"_s);

    m_typeGrid = new QTableWidget(0, 9, page);
    m_typeGrid->setObjectName(u"typeGrid"_s);
    m_typeGrid->setAccessibleName(u"会员卡列表"_s);
    m_typeGrid->setHorizontalHeaderLabels({u"会员卡编码"_s, u"会员卡名称"_s, u"会员卡类型"_s,
                                           u"卡有效期(月)"_s, u"卡初始面值"_s, u"开卡送积分"_s,
                                           u"服务折扣"_s, u"产品折扣"_s, u"启用"_s});
    m_typeGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_typeGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_typeGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_typeGrid->verticalHeader()->setVisible(false);
    m_typeGrid->verticalHeader()->setDefaultSectionSize(24);
    m_typeGrid->horizontalHeader()->setStretchLastSection(true);
    connect(m_typeGrid, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previousRow, int) {
                // Only a cursor move to another row loads a type; moves made by moveTo() itself
                // run with m_loading set.
                if (!m_loading && row != previousRow)
                    moveTo(row);
            });

    // The editor of the current type.
    m_code = new QLineEdit(page);
    m_code->setAccessibleName(u"会员卡编码"_s);
    m_code->setMaxLength(10);
    m_name = new QLineEdit(page);
    m_name->setAccessibleName(u"会员卡名称"_s);
    m_name->setMaxLength(50);
    m_kind = new QComboBox(page);
    m_kind->setAccessibleName(u"会员卡类型"_s);
    // The card kinds come from the card category dictionary, with the code stored as item data; if
    // the load fails, the chooser stays empty.
    try {
        for (const DictEntry &e : Dictionary(m_ctx.db).entries(Dict::CardCategory))
            m_kind->addItem(e.name, e.code);
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    // The kind can change only while a new type is edited, because setBrowsing() disables the
    // chooser otherwise; the sub-pages then follow the chosen kind.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] {
        if (m_editingNew && !m_loading)
            showSubPagesFor(m_kind->currentData().toString());
    });
    m_months = countBox(u"卡有效期(月)"_s, 9999, page);
    // The face value is entered in whole yuan; collect() turns it into Money.
    m_faceValue = countBox(u"卡初始面值"_s, 99999999, page);
    m_openingPoints = countBox(u"开卡送积分"_s, 99999999, page);
    m_enabled = new QCheckBox(u"启用此卡"_s, page);
    m_enabled->setAccessibleName(u"启用此卡"_s);

    auto *editor = new QGridLayout;
    const auto put = [page, editor](int row, int col, const QString &caption, QWidget *w) {
        auto *l = new QLabel(caption, page);
        l->setBuddy(w);
        editor->addWidget(l, row, col * 2, Qt::AlignRight);
        editor->addWidget(w, row, col * 2 + 1);
    };
    put(0, 0, u"会员卡编码："_s, m_code);
    put(0, 1, u"会员卡名称："_s, m_name);
    put(1, 0, u"会员卡类型："_s, m_kind);
    put(1, 1, u"卡有效期(月)："_s, m_months);
    put(2, 0, u"卡初始面值："_s, m_faceValue);
    put(2, 1, u"开卡送积分："_s, m_openingPoints);
    editor->addWidget(m_enabled, 3, 1);

    // Sub-page: discounts and rates.
    m_ratesPage = new QWidget(page);
    m_ratesPage->setObjectName(u"ratesPage"_s);
    m_serviceDiscount = numberBox(u"服务折扣"_s, 99, m_ratesPage);
    m_productDiscount = numberBox(u"产品折扣"_s, 99, m_ratesPage);
    m_serviceRate = numberBox(u"服务积分比率"_s, 100000, m_ratesPage);
    m_productRate = numberBox(u"产品积分比率"_s, 100000, m_ratesPage);
    // The divisor's top is the service's NoDepositPoints value converted for the widget, and it
    // steps by one.
    m_depositDivisor =
        numberBox(u"每充值存款"_s, WidgetValue(CardTypeService::NoDepositPoints), m_ratesPage);
    m_depositDivisor->setSingleStep(1);
    auto *rates = new QGridLayout(m_ratesPage);
    const auto rate = [this, rates](int row, const QString &caption, QWidget *w,
                                    const QString &after = {}) {
        auto *l = new QLabel(caption, m_ratesPage);
        l->setBuddy(w);
        rates->addWidget(l, row, 0, Qt::AlignRight);
        rates->addWidget(w, row, 1);
        if (!after.isEmpty())
            rates->addWidget(new QLabel(after, m_ratesPage), row, 2);
    };
    rate(0, u"服务折扣："_s, m_serviceDiscount, u"（1为不打折）"_s);
    rate(1, u"产品折扣："_s, m_productDiscount, u"（1为不打折）"_s);
    rate(2, u"服务积分比率："_s, m_serviceRate, u"%"_s);
    rate(3, u"产品积分比率："_s, m_productRate, u"%"_s);
    rate(4, u"每充值存款："_s, m_depositDivisor, u"元积1分"_s);
    rates->setColumnStretch(3, 1);
    rates->setRowStretch(5, 1);

    // Sub-page: counted items.
    m_countedPage = new QWidget(page);
    m_countedPage->setObjectName(u"countedPage"_s);
    m_countedGrid = new QTableWidget(0, 4, m_countedPage);
    m_countedGrid->setObjectName(u"countedGrid"_s);
    m_countedGrid->setAccessibleName(u"计次项目"_s);
    m_countedGrid->setHorizontalHeaderLabels(
        {u"计次项目"_s, u"项目名称"_s, u"可用次数"_s, u"单次价格"_s});
    m_countedGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_countedGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_countedGrid->verticalHeader()->setVisible(false);
    m_countedGrid->verticalHeader()->setDefaultSectionSize(24);
    m_countedGrid->horizontalHeader()->setStretchLastSection(true);
    // Each edit of a uses or price cell is stored at once through storeCountedRow().
    connect(m_countedGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_loading)
            storeCountedRow(item->row());
    });
    m_countedAdd = makeButton(u"增加"_s, m_countedPage);
    m_countedAdd->setObjectName(u"countedAdd"_s);
    m_countedDelete = makeButton(u"删除"_s, m_countedPage);
    m_countedDelete->setObjectName(u"countedDelete"_s);
    connect(m_countedAdd, &QPushButton::clicked, this, &TCardTypeSetForm::addCountedItems);
    connect(m_countedDelete, &QPushButton::clicked, this, &TCardTypeSetForm::deleteCountedItem);
    auto *note = new QLabel(u"计次卡：用户最多设置4个计次项目，设置计次单价。"_s, m_countedPage);
    note->setStyleSheet(u"color: red;"_s);
    auto *countedButtons = new QHBoxLayout;
    countedButtons->addWidget(note, 1);
    countedButtons->addWidget(m_countedAdd);
    countedButtons->addWidget(m_countedDelete);
    auto *counted = new QVBoxLayout(m_countedPage);
    counted->addLayout(countedButtons);
    counted->addWidget(m_countedGrid, 1);

    m_subPages = new QTabWidget(page);
    m_subPages->setObjectName(u"subPages"_s);
    m_subPages->addTab(m_ratesPage, u"会员卡折扣，积分初始设置"_s);
    m_subPages->addTab(m_countedPage, u"计次卡设置"_s);

    auto *right = new QVBoxLayout;
    right->addLayout(editor);
    right->addWidget(m_subPages, 1);
    auto *body = new QHBoxLayout;
    body->addWidget(m_typeGrid, 1);
    body->addLayout(right, 1);

    auto *buttons = new QHBoxLayout;
    // Navigation acts on the grid's current row: 上笔 stops at row 0 and 下笔 at the last row. With an
    // empty grid, last is -1 and moveTo() does nothing.
    const QStringList nav = {u"首笔"_s, u"上笔"_s, u"下笔"_s, u"尾笔"_s};
    for (const QString &caption : nav) {
        QPushButton *b = makeButton(caption, page);
        buttons->addWidget(b);
        m_browseButtons << b;
        connect(b, &QPushButton::clicked, this, [this, caption] {
            const int current = m_typeGrid->currentRow();
            const int last = m_typeGrid->rowCount() - 1;
            if (caption == u"首笔")
                moveTo(0);
            else if (caption == u"上笔")
                moveTo(std::max(0, current - 1));
            else if (caption == u"下笔")
                moveTo(std::min(last, current + 1));
            else
                moveTo(last);
        });
    }
    buttons->addStretch(1);
    QPushButton *add = makeButton(u"新建"_s, page);
    QPushButton *save = makeButton(u"保存"_s, page);
    QPushButton *cancel = makeButton(u"取消"_s, page);
    QPushButton *remove = makeButton(u"删除"_s, page);
    for (QPushButton *b : {add, save, cancel, remove})
        buttons->addWidget(b);
    // 新建 and 删除 are locked together with the navigation buttons during editing; 保存 and 取消 stay
    // enabled.
    m_browseButtons << add << remove;
    connect(add, &QPushButton::clicked, this, &TCardTypeSetForm::newType);
    connect(save, &QPushButton::clicked, this, [this] { saveType(); });
    connect(cancel, &QPushButton::clicked, this, &TCardTypeSetForm::cancelEdit);
    connect(remove, &QPushButton::clicked, this, &TCardTypeSetForm::deleteType);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    return page;
}

QWidget *TCardTypeSetForm::buildPointsPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(u"pointsPage"_s);

    auto *perAmount = new QGroupBox(page);
    m_perAmount =
        new QCheckBox(u"按每次消费金额积分,不满消费金额不积分,也不累计到下次积分"_s, perAmount);
    m_perAmount->setAccessibleName(m_perAmount->text());
    m_amountPerPoint = new QLineEdit(perAmount);
    m_amountPerPoint->setAccessibleName(u"每消费"_s);
    m_amountPerPoint->setMaximumWidth(120);
    QPushButton *ok = makeButton(u"确定"_s, perAmount);
    connect(ok, &QPushButton::clicked, this, &TCardTypeSetForm::savePointsSettings);
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(new QLabel(u"每消费："_s, perAmount));
    amountRow->addWidget(m_amountPerPoint);
    amountRow->addWidget(new QLabel(u"元积1分"_s, perAmount));
    amountRow->addStretch(1);
    amountRow->addWidget(ok);
    auto *perAmountLayout = new QVBoxLayout(perAmount);
    perAmountLayout->addWidget(m_perAmount);
    perAmountLayout->addLayout(amountRow);

    auto *conversion = new QGroupBox(page);
    auto *note = new QLabel(u"会员总消费批量转换积分,转换后总消费为零"_s, conversion);
    note->setStyleSheet(u"color: red;"_s);
    m_conversionAmount = new QLineEdit(u"100"_s, conversion);
    m_conversionAmount->setAccessibleName(u"会员消费"_s);
    m_conversionAmount->setMaximumWidth(120);
    QPushButton *convert = makeButton(u"转换"_s, conversion);
    connect(convert, &QPushButton::clicked, this, &TCardTypeSetForm::convertSpending);
    auto *conversionRow = new QHBoxLayout;
    conversionRow->addWidget(new QLabel(u"会员消费"_s, conversion));
    conversionRow->addWidget(m_conversionAmount);
    conversionRow->addWidget(new QLabel(u"元转1分"_s, conversion));
    conversionRow->addStretch(1);
    conversionRow->addWidget(convert);
    auto *conversionLayout = new QVBoxLayout(conversion);
    conversionLayout->addWidget(note);
    conversionLayout->addLayout(conversionRow);

    // The points options show the shared config when one is present; otherwise they start empty.
    if (m_ctx.config) {
        m_perAmount->setChecked(m_ctx.config->isJEJF);
        m_amountPerPoint->setText(m_ctx.config->JEJF);
    }

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(perAmount);
    layout->addWidget(conversion);
    layout->addStretch(1);
    return page;
}

// Finds an editor by its accessible name among all child widgets. Buttons, tables and anything on
// the discount page are skipped, since the discount page's card type choosers share the name 会员卡类型
// with the list page's kind chooser.
QWidget *TCardTypeSetForm::field(const QString &label) const
{
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w->accessibleName() == label && !qobject_cast<QPushButton *>(w) &&
            !qobject_cast<QTableWidget *>(w) && !m_discountPage->isAncestorOf(w))
            return w;
    }
    return nullptr;
}

QPushButton *TCardTypeSetForm::button(const QString &caption, int page) const
{
    // A negative page searches the whole window, otherwise only that tab; the first button with
    // the caption is returned.
    const QWidget *scope = page < 0 ? static_cast<const QWidget *>(this) : m_pages->widget(page);
    for (QPushButton *b : scope->findChildren<QPushButton *>()) {
        // The counted items' own "增加"/"删除" are reached through countedButton().
        if (b->text() == caption && !m_countedPage->isAncestorOf(b))
            return b;
    }
    return nullptr;
}

void TCardTypeSetForm::setBrowsing(bool browsing)
{
    // In browsing mode the grid, navigation, 新建 and 删除 are enabled, the code is read-only and the
    // kind is locked; editing a new type reverses each of these.
    m_typeGrid->setEnabled(browsing);
    for (QPushButton *b : std::as_const(m_browseButtons))
        b->setEnabled(browsing);
    m_code->setReadOnly(browsing);
    m_kind->setEnabled(!browsing);
    // Counted items hang on a stored type's code; a new type is saved first.
    m_countedAdd->setEnabled(browsing);
    m_countedDelete->setEnabled(browsing);
}

// Rereads the list and selects the type whose code is selectCode, falling back to the first row;
// an empty list clears the editor. A failed read is shown as an empty list.
void TCardTypeSetForm::reloadTypes(const QString &selectCode)
{
    m_loading = true;
    try {
        m_types = m_service.list();
    } catch (const DbError &e) {
        m_types = Table();
        MessageBox::error(this, e.message());
    }
    // Clearing to zero rows first drops the old items before the new count is set.
    m_typeGrid->setRowCount(0);
    m_typeGrid->setRowCount(m_types.rowCount());
    int select = m_types.isEmpty() ? -1 : 0;
    for (int r = 0; r < m_types.rowCount(); ++r) {
        const Record t = m_types.record(r);
        const QString code = t.value(u"BM"_s).toString();
        m_typeGrid->setItem(r, 0, readOnly(code));
        m_typeGrid->setItem(r, 1, readOnly(t.value(u"NAME"_s).toString()));
        m_typeGrid->setItem(r, 2, readOnly(t.value(u"LB_C"_s).toString()));
        m_typeGrid->setItem(r, 3, readOnly(t.value(u"VM"_s).toString()));
        m_typeGrid->setItem(r, 4, readOnly(Money::fromDb(t.value(u"MZ"_s)).toString()));
        m_typeGrid->setItem(r, 5, readOnly(t.value(u"ZSJF"_s).toString()));
        m_typeGrid->setItem(r, 6, readOnly(Rate::fromDb(t.value(u"FWZK"_s)).toString()));
        m_typeGrid->setItem(r, 7, readOnly(Rate::fromDb(t.value(u"CPZK"_s)).toString()));
        m_typeGrid->setItem(r, 8, readOnly(t.value(u"KCST"_s).toInt() == 1 ? u"是"_s : u"否"_s));
        if (code == selectCode)
            select = r;
    }
    m_typeGrid->resizeColumnsToContents();
    // m_loading is dropped before moveTo(), which raises it again around its own cursor move.
    m_loading = false;
    if (select >= 0)
        moveTo(select);
    else
        clearEditor();
}

void TCardTypeSetForm::moveTo(int row)
{
    // Rows out of range, such as -1 from an empty grid, are ignored. The current column is kept,
    // or column 0 is used when there is none, and the type is loaded by its code in m_types rather
    // than from the grid cell.
    if (row < 0 || row >= m_types.rowCount())
        return;
    m_loading = true;
    m_typeGrid->setCurrentCell(row,
                               m_typeGrid->currentColumn() < 0 ? 0 : m_typeGrid->currentColumn());
    m_loading = false;
    loadType(m_types.value(row, u"BM"_s).toString());
}

void TCardTypeSetForm::clearEditor()
{
    // With no reference, counted items load empty and saveType() refuses until a type is loaded or
    // a new one is started.
    m_reference.clear();
    fillEditor(CardType{});
    m_code->clear();
    // An empty editor shows the sub-pages of a stored-value card, which means both tabs.
    showSubPagesFor(CardTypeService::StoredValue);
    loadCountedItems();
}

void TCardTypeSetForm::fillEditor(const CardType &t)
{
    // m_loading keeps m_kind's change from switching the sub-pages while the values are set.
    m_loading = true;
    m_code->setText(t.BM);
    m_name->setText(t.NAME);
    m_kind->setCurrentIndex(std::max(0, m_kind->findData(t.LB)));
    m_months->setValue(t.VM);
    // The face value is entered in whole yuan.
    const qint64 faceYuan = t.MZ.wholeUnits(Money::fromYuan(1));
    // Clamped to the box's range: a stored value above 99999999 yuan shows as 99999999, and a
    // negative one as 0.
    m_faceValue->setValue(
        int(std::clamp(faceYuan, qint64(m_faceValue->minimum()), qint64(m_faceValue->maximum()))));
    m_openingPoints->setValue(t.ZSJF);
    m_serviceDiscount->setValue(WidgetValue(t.FWZK));
    m_productDiscount->setValue(WidgetValue(t.CPZK));
    m_serviceRate->setValue(WidgetValue(t.FWJF));
    m_productRate->setValue(WidgetValue(t.CPJF));
    m_depositDivisor->setValue(WidgetValue(t.CKJF));
    m_enabled->setChecked(t.KCST);
    m_loading = false;
}

CardType TCardTypeSetForm::collect() const
{
    CardType t;
    t.BM = m_code->text();
    t.NAME = m_name->text();
    // LB is the dictionary code kept as the chooser's item data.
    t.LB = m_kind->currentData().toString();
    t.VM = m_months->value();
    t.MZ = Money::fromYuan(m_faceValue->value());
    t.ZSJF = m_openingPoints->value();
    t.FWZK = RateOfWidget(m_serviceDiscount->value());
    t.CPZK = RateOfWidget(m_productDiscount->value());
    t.FWJF = RateOfWidget(m_serviceRate->value());
    t.CPJF = RateOfWidget(m_productRate->value());
    t.CKJF = MoneyOfWidget(m_depositDivisor->value());
    t.KCST = m_enabled->isChecked();
    return t;
}

void TCardTypeSetForm::loadType(const QString &code)
{
    std::optional<CardType> t;
    try {
        t = m_service.find(code);
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    // When the type is not found or the read fails, the editor and m_reference keep the previous
    // type.
    if (!t)
        return;
    fillEditor(*t);
    m_reference = code;
    showSubPagesFor(t->LB);
    loadCountedItems();
}

void TCardTypeSetForm::showSubPagesFor(const QString &kind)
{
    // StoredValue shows both sub-pages, Counted shows only the counted items, and any other kind
    // shows only the rates page. Counted cards open on the counted tab, all others on rates.
    const int rates = m_subPages->indexOf(m_ratesPage);
    const int counted = m_subPages->indexOf(m_countedPage);
    const bool storedValue = kind == CardTypeService::StoredValue;
    const bool countedCard = kind == CardTypeService::Counted;
    m_subPages->setTabVisible(rates, !countedCard);
    m_subPages->setTabVisible(counted, storedValue || countedCard);
    m_subPages->setCurrentIndex(countedCard ? counted : rates);
}

void TCardTypeSetForm::loadCountedItems()
{
    // Loads the counted items of m_reference; with no reference, or a failed read, the grid stays
    // empty. Codes and names are read-only; uses and price are editable.
    m_loading = true;
    m_countedGrid->setRowCount(0);
    QVector<CountedItem> items;
    if (!m_reference.isEmpty()) {
        try {
            items = m_service.countedItems(m_reference);
        } catch (const DbError &e) {
            MessageBox::error(this, e.message());
        }
    }
    m_countedGrid->setRowCount(static_cast<int>(items.size()));
    for (int r = 0; r < items.size(); ++r) {
        const CountedItem &i = items.at(r);
        QTableWidgetItem *code = readOnly(i.JCXM);
        code->setData(IdRole, i.id);
        m_countedGrid->setItem(r, ItemCodeColumn, code);
        m_countedGrid->setItem(r, ItemNameColumn, readOnly(i.JCXM_C));
        auto *uses = new QTableWidgetItem;
        uses->setData(Qt::EditRole, i.YC);
        m_countedGrid->setItem(r, UsesColumn, uses);
        auto *price = new QTableWidgetItem;
        price->setData(Qt::EditRole, WidgetValue(i.JG));
        m_countedGrid->setItem(r, PriceColumn, price);
    }
    m_loading = false;
}

void TCardTypeSetForm::storeCountedRow(int row)
{
    const QTableWidgetItem *code = m_countedGrid->item(row, ItemCodeColumn);
    const QTableWidgetItem *uses = m_countedGrid->item(row, UsesColumn);
    const QTableWidgetItem *price = m_countedGrid->item(row, PriceColumn);
    // Nothing is stored for a row that lacks any of its cells.
    if (!code || !uses || !price)
        return;
    const Result<void> st =
        m_service.saveCountedItem(code->data(IdRole).toLongLong(), uses->data(Qt::EditRole).toInt(),
                                  MoneyOfWidget(price->data(Qt::EditRole).toDouble()));
    // On a refusal the grid is reloaded, so the refused value is replaced by the stored one.
    if (!st.ok()) {
        MessageBox::warn(this, st.message);
        loadCountedItems();
    }
}

// Moves focus to the editor of the column the service named when it refused a save, bringing the
// rates sub-page forward first for fields on it. Unknown columns leave focus where it is.
void TCardTypeSetForm::focusField(const QString &column)
{
    QWidget *target = nullptr;
    if (column == u"BM")
        target = m_code;
    else if (column == u"NAME")
        target = m_name;
    else if (column == u"CKJF")
        target = m_depositDivisor;
    else if (column == u"FWZK")
        target = m_serviceDiscount;
    else if (column == u"CPZK")
        target = m_productDiscount;
    if (!target)
        return;
    if (target->parentWidget() == m_ratesPage)
        m_subPages->setCurrentWidget(m_ratesPage);
    target->setFocus();
}

// The blank type from the service supplies the new code, kept in m_reference, and the defaults;
// editing mode starts only when the blank could be read.
void TCardTypeSetForm::newType()
{
    CardType t;
    try {
        t = m_service.blank();
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
        return;
    }
    m_editingNew = true;
    fillEditor(t);
    m_reference = t.BM;
    setBrowsing(false);
    showSubPagesFor(t.LB);
    loadCountedItems();
    m_name->setFocus();
}

bool TCardTypeSetForm::saveType()
{
    if (!m_editingNew && m_reference.isEmpty())
        return false; // nothing loaded
    // The old code in m_reference and the m_editingNew flag go to the service with the collected
    // values. On success the list is reread with the returned code selected; on a refusal the
    // editor stays as typed.
    const Result<QString> saved = m_service.save(collect(), m_reference, m_editingNew);
    if (!saved) {
        MessageBox::warn(this, saved.message);
        focusField(saved.field);
        return false;
    }
    MessageBox::info(this, u"操作成功"_s);
    m_editingNew = false;
    setBrowsing(true);
    reloadTypes(*saved);
    return true;
}

void TCardTypeSetForm::cancelEdit()
{
    m_editingNew = false;
    setBrowsing(true);
    reloadTypes(QString());
    // After the reload selects row 0, the cursor moves to the last type.
    moveTo(m_types.rowCount() - 1);
}

// Only a loaded, stored type can be deleted. The service gets a UiInteraction, and false means
// nothing was removed, so the list is left as it is.
void TCardTypeSetForm::deleteType()
{
    if (m_editingNew || m_reference.isEmpty())
        return;
    const int row = m_typeGrid->currentRow();
    UiInteraction ui(this);
    const Result<bool> removed = m_service.remove(m_reference, ui);
    if (!removed) {
        MessageBox::warn(this, removed.message);
        return;
    }
    if (!*removed)
        return;
    reloadTypes(QString());
    // The cursor stays at the deleted row's position, or moves to the new last row when the
    // deleted row was the last.
    if (!m_types.isEmpty())
        moveTo(std::min(row, m_types.rowCount() - 1));
}

void TCardTypeSetForm::addCountedItems()
{
    if (m_editingNew || m_reference.isEmpty())
        return;
    // The picker stores the chosen services under this type's code itself; the grid is reloaded
    // however the picker closed.
    TCardSetFWForm chooser(m_ctx, m_reference, this);
    chooser.exec();
    loadCountedItems();
}

void TCardTypeSetForm::deleteCountedItem()
{
    const int row = m_countedGrid->currentRow();
    if (row < 0)
        return;
    if (!MessageBox::ask(this, u"是否删除这条记录"_s))
        return;
    // The record id comes from the IdRole of the row's item code cell.
    const Result<void> st = m_service.removeCountedItem(
        m_countedGrid->item(row, ItemCodeColumn)->data(IdRole).toLongLong());
    if (!st.ok()) {
        MessageBox::error(this, st.message);
        return;
    }
    loadCountedItems();
}

void TCardTypeSetForm::savePointsSettings()
{
    AppConfig local;
    AppConfig *config = m_ctx.config;
    const QString path = m_ctx.folder.configPath();
    // Without a shared config, the one in the file at the shop folder's config path is read and
    // passed instead.
    if (!config) {
        local = LoadConfig(path);
        config = &local;
    }
    const Result<void> st =
        SavePointsSettings(path, *config, m_perAmount->isChecked(), m_amountPerPoint->text());
    if (!st.ok()) {
        MessageBox::warn(this, st.message);
        m_amountPerPoint->setFocus();
        return;
    }
    MessageBox::info(this, u"设置成功"_s);
}

void TCardTypeSetForm::convertSpending()
{
    UiInteraction ui(this);
    const Result<SpendingConversion> r =
        ConvertSpendingToPoints(m_ctx.db, m_conversionAmount->text(), ui);
    if (!r) {
        MessageBox::warn(this, r.message);
        m_conversionAmount->setFocus();
        return;
    }
    // Success is reported only when the result says the conversion was done; otherwise nothing
    // more is shown.
    if (r->done)
        MessageBox::info(this, u"转换成功！"_s);
}

} // namespace velora
