/*
 * Runs the member deposit window. A card number, typed and confirmed with Enter or the search
 * button or read from a chip card with F12, loads either a local member through
 * MemberDeposit::find or, when isYD is set and a chip reader is present, a card from another shop.
 * At most one of m_found and m_otherShop is set at a time, and the save and item buttons follow
 * that state. A local member's counted items fill an editable grid whose added uses and changed
 * prices go into collect's DepositInput. save stores through MemberDeposit, shows the stored
 * member, then sends the optional message and receipt before closing.
 */
#include "ui/accounts/vip_deposit_form.h"

#include "core/base/clock.h"
#include "core/cards/card_type_service.h"
#include "core/settings/app_config.h"
#include "core/settings/shop_settings.h"
#include "core/sms/auto_message.h"
#include "devices/card_reader.h"
#include "ui/accounts/member_card_read.h"
#include "ui/accounts/seller_boxes.h"
#include "ui/cards/card_set_fw_form.h"
#include "ui/receipts/receipt_printer.h"
#include "ui/widgets/commit_open_editor.h"
#include "ui/widgets/form_fields.h"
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
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// ItemIdRole and PriceFenRole share Qt::UserRole without clashing, because the first is set only
// on name cells and the second only on price cells.
constexpr int ItemIdRole = Qt::UserRole;
constexpr int ItemCodeRole = Qt::UserRole + 1;
constexpr int PriceFenRole = Qt::UserRole; // on the price cell: the price as listed

// A label and its field at a pair position of a grid, with an optional unit after it.
void putRow(QGridLayout *grid, int row, int pair, const QString &caption, QWidget *field,
            QWidget *parent, const QString &unit = {})
{
    auto *label = new QLabel(caption, parent);
    label->setBuddy(field);
    // Three columns per pair (label, field and unit): pair 1 uses columns 3, 4 and 5, so the field
    // columns 1 and 4 take the stretch.
    grid->addWidget(label, row, pair * 3, Qt::AlignRight);
    grid->addWidget(field, row, pair * 3 + 1);
    if (!unit.isEmpty())
        grid->addWidget(new QLabel(unit, parent), row, pair * 3 + 2);
}

bool isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    // Return or Enter counts only without other modifiers. The keypad flag is masked out, so
    // numeric-keypad Enter qualifies while Shift+Return does not.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

QString dateTimeText(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(u"yyyy-MM-dd HH:mm:ss"_s) : QString();
}

// Prices and uses typed into the grid are never below 0.
class NotNegativeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        // The default editor follows the cell's data type: the integer added-uses cell gets a spin
        // box and the double price cell a double spin box. Each is then bounded at 0 from below.
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
            spin->setRange(0, 99999);
        } else if (auto *amount = qobject_cast<QDoubleSpinBox *>(editor)) {
            amount->setRange(0, 99999999.99);
            amount->setDecimals(2);
        }
        return editor;
    }
    // A price reads as an amount ("80.00"), whatever the double holds.
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        if (value.typeId() == QMetaType::Double)
            return MoneyOfWidget(value.toDouble()).toString();
        return QStyledItemDelegate::displayText(value, locale);
    }
};

} // namespace

TVIPDepositForm::TVIPDepositForm(UiContext &ctx, QWidget *parent) : TBaseForm(parent), m_ctx(ctx)
{
    setObjectName(u"TVIPDepositForm"_s);
    setWindowTitle(u"会员存款"_s);

    contentLayout()->addWidget(buildSearch());
    auto *top = new QHBoxLayout;
    top->addWidget(buildMember(), 3);
    top->addWidget(buildCard(), 2);
    contentLayout()->addLayout(top);
    contentLayout()->addWidget(buildPages(), 1);
    contentLayout()->addWidget(buildSale());
    contentLayout()->addLayout(makeConfirmButtons([this] { save(); }, u"保存"_s, u"退出"_s));
    // Kept so updateButtons can enable it; it must be set before clearLoaded runs below.
    m_save = confirmButton();

    auto *f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(f12, &QShortcut::activated, this, &TVIPDepositForm::readCard);
    // textEdited fires only on the user's own edits, so searchCard and readCard setting the number
    // through setText do not clear what they load.
    connect(m_cardNo, &QLineEdit::textEdited, this, [this](const QString &text) {
        // The number no longer names what is loaded: nothing is saved onto it.
        const QString loaded = m_found       ? m_found->member.CARDNO
                               : m_otherShop ? m_otherShop->cardNo
                                             : QString();
        // Both sides are trimmed, so stray spaces around the same number keep the loaded card.
        if (!loaded.isEmpty() && text.trimmed() != loaded.trimmed())
            clearLoaded();
    });

    try {
        // Each box is ticked only when its setting reads exactly "1". A read error leaves both
        // boxes as they were and is reported.
        m_print->setChecked(GetSetting(ctx.db, u"PT_SY"_s) == u"1");
        m_sms->setChecked(GetSetting(ctx.db, u"STSMS3"_s) == u"1");
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    // Starts with nothing loaded, which disables saving and item changes until a card is found.
    clearLoaded();
    resize(900, 680);
    m_cardNo->setFocus();
}

QWidget *TVIPDepositForm::buildSearch()
{
    auto *panel = new QWidget(this);
    m_cardNo = NamedLineEdit(u"会员卡号："_s, panel, false);
    // Lets eventFilter catch Enter on the number before the form handles it.
    m_cardNo->installEventFilter(this);
    m_searchButton = NamedButton(u"查询"_s, panel);
    m_readButton = NamedButton(u"IC读卡(F12)"_s, panel);
    // Only a chip card can be read; F12 still answers with a hint.
    m_readButton->setEnabled(m_ctx.cardReader && m_ctx.cardReader->hasChipReader());
    connect(m_searchButton, &QPushButton::clicked, this, [this] { search(); });
    connect(m_readButton, &QPushButton::clicked, this, &TVIPDepositForm::readCard);
    auto *label = new QLabel(u"会员卡号："_s, panel);
    label->setBuddy(m_cardNo);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label);
    m_cardNo->setMinimumWidth(220);
    row->addWidget(m_cardNo);
    row->addWidget(m_searchButton);
    row->addWidget(m_readButton);
    row->addStretch(1);
    return panel;
}

QWidget *TVIPDepositForm::buildMember()
{
    auto *group = new QGroupBox(u"会员信息"_s, this);
    m_name = NamedLineEdit(u"会员姓名："_s, group, true);
    m_tel = NamedLineEdit(u"电话号码："_s, group, true);
    m_sex = NamedLineEdit(u"会员性别："_s, group, true);
    m_idCard = NamedLineEdit(u"身份证号："_s, group, true);
    m_memberPoints = NamedLineEdit(u"会员积分："_s, group, true);
    m_registered = NamedLineEdit(u"登记日期："_s, group, true);
    auto *grid = new QGridLayout(group);
    putRow(grid, 0, 0, u"会员姓名："_s, m_name, group);
    putRow(grid, 0, 1, u"电话号码："_s, m_tel, group);
    putRow(grid, 1, 0, u"会员性别："_s, m_sex, group);
    putRow(grid, 1, 1, u"身份证号："_s, m_idCard, group);
    putRow(grid, 2, 0, u"会员积分："_s, m_memberPoints, group);
    putRow(grid, 2, 1, u"登记日期："_s, m_registered, group);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    return group;
}

QWidget *TVIPDepositForm::buildCard()
{
    auto *group = new QGroupBox(u"会员卡信息"_s, this);
    m_cardName = NamedLineEdit(u"卡名称："_s, group, true);
    m_kind = NamedLineEdit(u"卡类型："_s, group, true);
    m_validity = NamedLineEdit(u"卡有效期："_s, group, true);
    m_opened = NamedLineEdit(u"开卡日期："_s, group, true);
    auto *grid = new QGridLayout(group);
    putRow(grid, 0, 0, u"卡名称："_s, m_cardName, group);
    putRow(grid, 1, 0, u"卡类型："_s, m_kind, group);
    putRow(grid, 2, 0, u"卡有效期："_s, m_validity, group);
    putRow(grid, 3, 0, u"开卡日期："_s, m_opened, group);
    grid->setColumnStretch(1, 1);
    return group;
}

QWidget *TVIPDepositForm::buildPages()
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(u"cardPages"_s);
    m_pages->setAccessibleName(u"会员卡页"_s);

    auto *values = new QWidget(m_pages);
    m_balance = NamedLineEdit(u"卡余额："_s, values, true);
    m_spent = NamedLineEdit(u"总消费："_s, values, true);
    m_lastVisit = NamedLineEdit(u"上次消费："_s, values, true);
    m_cardPoints = NamedLineEdit(u"会员积分："_s, values, true);
    m_cardPoints->setObjectName(u"cardPoints"_s);
    m_productDiscount = NamedLineEdit(u"产品消费折扣："_s, values, true);
    m_serviceDiscount = NamedLineEdit(u"服务消费折扣："_s, values, true);
    m_servicePoints = NamedLineEdit(u"服务积分比率："_s, values, true);
    m_productPoints = NamedLineEdit(u"产品积分比率："_s, values, true);
    auto *grid = new QGridLayout(values);
    putRow(grid, 0, 0, u"卡余额："_s, m_balance, values);
    putRow(grid, 0, 1, u"总消费："_s, m_spent, values);
    putRow(grid, 1, 0, u"上次消费："_s, m_lastVisit, values);
    putRow(grid, 1, 1, u"会员积分："_s, m_cardPoints, values);
    putRow(grid, 2, 0, u"产品消费折扣："_s, m_productDiscount, values);
    putRow(grid, 2, 1, u"服务消费折扣："_s, m_serviceDiscount, values);
    putRow(grid, 3, 0, u"服务积分比率："_s, m_servicePoints, values, u"%"_s);
    putRow(grid, 3, 1, u"产品积分比率："_s, m_productPoints, values, u"%"_s);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(4, 1);

    auto *counted = new QWidget(m_pages);
    m_items = new QTableWidget(0, 4, counted);
    m_items->setObjectName(u"countedItems"_s);
    m_items->setAccessibleName(u"计次项目"_s);
    m_items->setHorizontalHeaderLabels({u"计次项目"_s, u"可用次数"_s, u"单次价格"_s, u"加次"_s});
    m_items->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_items->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key starts editing, so a number can be typed straight into a selected cell; only cells
    // that showItems marks editable open an editor.
    m_items->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    m_items->setItemDelegate(new NotNegativeDelegate(m_items));
    m_items->verticalHeader()->setVisible(false);
    m_items->verticalHeader()->setDefaultSectionSize(24);
    m_items->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    for (int c : {UsesColumn, PriceColumn, AddColumn})
        m_items->setColumnWidth(c, 110);
    // Only added uses change the total line; price edits need no recount.
    connect(m_items, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->column() == AddColumn)
            updateUsesTotal();
    });
    m_usesTotal = new QLabel(counted);
    m_usesTotal->setObjectName(u"usesTotal"_s);
    m_addItems = NamedButton(u"增加"_s, counted);
    m_removeItem = NamedButton(u"删除"_s, counted);
    connect(m_addItems, &QPushButton::clicked, this, &TVIPDepositForm::addItems);
    connect(m_removeItem, &QPushButton::clicked, this, &TVIPDepositForm::removeItem);
    auto *foot = new QHBoxLayout;
    foot->addWidget(m_usesTotal, 1);
    foot->addWidget(m_addItems);
    foot->addWidget(m_removeItem);
    auto *countedLayout = new QVBoxLayout(counted);
    countedLayout->addWidget(m_items, 1);
    countedLayout->addLayout(foot);

    m_pages->addTab(values, u"储值/折扣/积分卡信息"_s);
    // Added second, so this page is index 1, which showMember and focusField rely on.
    m_pages->addTab(counted, u"计次卡信息"_s);
    return m_pages;
}

QWidget *TVIPDepositForm::buildSale()
{
    auto *group = new QGroupBox(u"存款信息"_s, this);
    m_sellers = new SellerBoxes(m_ctx, group);
    m_received = AmountBox(u"实收金额："_s, group);
    m_deposit = AmountBox(u"存款金额："_s, group);
    auto *receivedLabel = new QLabel(u"实收金额："_s, group);
    receivedLabel->setBuddy(m_received);
    auto *depositLabel = new QLabel(u"存款金额："_s, group);
    depositLabel->setBuddy(m_deposit);
    m_print = new QCheckBox(u"打印存款小票"_s, group);
    m_print->setAccessibleName(u"打印存款小票"_s);
    m_sms = new QCheckBox(u"发送短信"_s, group);
    m_sms->setAccessibleName(u"发送短信"_s);

    auto *amounts = new QHBoxLayout;
    amounts->addWidget(receivedLabel);
    amounts->addWidget(m_received);
    amounts->addSpacing(16);
    amounts->addWidget(depositLabel);
    amounts->addWidget(m_deposit);
    amounts->addSpacing(24);
    amounts->addWidget(m_print);
    amounts->addWidget(m_sms);
    amounts->addStretch(1);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(m_sellers);
    layout->addLayout(amounts);
    return group;
}

QWidget *TVIPDepositForm::field(const QString &label) const
{
    for (QWidget *w : findChildren<QWidget *>()) {
        // "会员积分：" names both the member points field and the card points field; skipping the
        // latter makes the lookup return the member points field.
        if (w->accessibleName() == label && w != m_cardPoints)
            return w;
    }
    return nullptr;
}

bool TVIPDepositForm::otherShopAccepted() const
{
    // Cards from another shop are taken only when isYD is set in the configuration and a chip
    // reader is present.
    return m_ctx.config && m_ctx.config->isYD && m_ctx.cardReader &&
           m_ctx.cardReader->hasChipReader();
}

void TVIPDepositForm::clearLoaded()
{
    m_found.reset();
    m_otherShop.reset();
    // The amounts, seller boxes and card number are left as they are; only what came from the
    // loaded card is cleared.
    for (QLineEdit *e :
         {m_name, m_tel, m_sex, m_idCard, m_memberPoints, m_registered, m_cardName, m_kind,
          m_validity, m_opened, m_balance, m_spent, m_lastVisit, m_cardPoints, m_productDiscount,
          m_serviceDiscount, m_servicePoints, m_productPoints})
        e->clear();
    showItems({});
    updateButtons();
}

void TVIPDepositForm::updateButtons()
{
    // Saving needs either kind of card, while adding and removing counted items need a local
    // member, whose code those calls use.
    m_save->setEnabled(m_found.has_value() || m_otherShop.has_value());
    m_addItems->setEnabled(m_found.has_value());
    m_removeItem->setEnabled(m_found.has_value());
}

void TVIPDepositForm::showMember(const DepositMember &found)
{
    const Member &m = found.member;
    // Replaces any other-shop card, so the two loaded states never coexist. Every field below is
    // either set or cleared, which is why no clearLoaded is needed first.
    m_found = found;
    m_otherShop.reset();
    m_name->setText(m.NAME);
    m_tel->setText(m.TEL);
    m_sex->setText(found.sexName);
    m_idCard->setText(m.IDCARD);
    m_memberPoints->setText(QString::number(m.KJF));
    m_registered->setText(dateTimeText(m.MDATE));
    m_validity->setText(found.validityText());
    m_opened->setText(dateTimeText(m.KKDATE));
    m_balance->setText(m.KYE.toString());
    m_spent->setText(m.XFSUM.toString());
    m_lastVisit->setText(dateTimeText(m.LDATE));
    m_cardPoints->setText(QString::number(m.KJF));
    if (found.cardType) {
        const CardType &t = *found.cardType;
        m_cardName->setText(t.NAME);
        m_kind->setText(found.kindName);
        m_productDiscount->setText(t.CPZK.toString());
        m_serviceDiscount->setText(t.FWZK.toString());
        m_servicePoints->setText(t.FWJF.toString());
        m_productPoints->setText(t.CPJF.toString());
    } else {
        for (QLineEdit *e : {m_cardName, m_kind, m_productDiscount, m_serviceDiscount,
                             m_servicePoints, m_productPoints})
            e->clear();
    }
    showItems(found.items);
    // A counted card opens on the items page; any other type, or a missing one, opens on the
    // values page.
    const bool counted = found.cardType && found.cardType->LB == CardTypeService::Counted;
    m_pages->setCurrentIndex(counted ? 1 : 0);
    updateButtons();
}

void TVIPDepositForm::showOtherShop(const CardReading &card)
{
    // Cleared first, since only the card name, balance and points are known for such a card.
    clearLoaded();
    m_otherShop = card;
    m_cardName->setText(MemberDeposit::otherShopName());
    m_balance->setText(card.balance.toString());
    m_memberPoints->setText(QString::number(card.points));
    m_cardPoints->setText(QString::number(card.points));
    m_pages->setCurrentIndex(0);
    updateButtons();
}

void TVIPDepositForm::showItems(const QVector<CountedItem> &items)
{
    {
        // Blocks itemChanged while the rows are built, so the total is computed once at the end
        // instead of once per cell.
        const QSignalBlocker quiet(m_items);
        m_items->setRowCount(static_cast<int>(items.size()));
        for (int r = 0; r < items.size(); ++r) {
            const CountedItem &i = items.at(r);
            // Shows the item's own name when it has one, else its code. The code and row id ride
            // on this cell for collect and for the updates keyed by row id.
            auto *name = new QTableWidgetItem(i.JCXM_C.isEmpty() ? i.JCXM : i.JCXM_C);
            name->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            name->setData(ItemIdRole, i.id);
            name->setData(ItemCodeRole, i.JCXM);
            m_items->setItem(r, NameColumn, name);
            auto *uses = new QTableWidgetItem;
            uses->setData(Qt::DisplayRole, i.YC);
            // No ItemIsEditable flag: the current uses are shown but never typed, and changes go
            // through the add column.
            uses->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            uses->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_items->setItem(r, UsesColumn, uses);
            auto *price = new QTableWidgetItem;
            // The price is edited as a double, while the listed price in fen is kept beside it so
            // collect can tell an edited price from an untouched one.
            price->setData(Qt::EditRole, WidgetValue(i.JG));
            price->setData(PriceFenRole, i.JG.fen());
            price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_items->setItem(r, PriceColumn, price);
            auto *add = new QTableWidgetItem;
            add->setData(Qt::EditRole, 0);
            add->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_items->setItem(r, AddColumn, add);
        }
    }
    updateUsesTotal();
}

void TVIPDepositForm::updateUsesTotal()
{
    qint64 total = 0;
    qint64 adding = 0;
    for (int r = 0; r < m_items->rowCount(); ++r) {
        if (const QTableWidgetItem *uses = m_items->item(r, UsesColumn))
            total += uses->data(Qt::DisplayRole).toLongLong();
        if (const QTableWidgetItem *add = m_items->item(r, AddColumn))
            adding += add->data(Qt::EditRole).toLongLong();
    }
    // Example: rows with 5 and 3 uses and 2 added show "可用次数合计：8    加次合计：2"; with nothing added,
    // the second part is left out.
    m_usesTotal->setText(adding == 0
                             ? u"可用次数合计：%1"_s.arg(total)
                             : u"可用次数合计：%1    加次合计：%2"_s.arg(total).arg(adding));
}

bool TVIPDepositForm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on the card number searches; the member found, it moves on like
    // any field, else it stays on the number.
    if (watched == m_cardNo && isEnter(event))
        return !search();
    return TBaseForm::eventFilter(watched, event);
}

bool TVIPDepositForm::searchCard(const QString &cardNo)
{
    m_cardNo->setText(cardNo);
    return search();
}

bool TVIPDepositForm::search()
{
    const QString number = m_cardNo->text().trimmed();
    // Cleared before the lookup, so a failed search leaves nothing loaded and saving disabled.
    clearLoaded();
    // Starts as the not-found refusal; find overwrites it whenever it returns.
    Result<DepositMember> found = Result<DepositMember>::refuse(MemberDeposit::notFoundText());
    try {
        found = MemberDeposit(m_ctx.db, m_ctx.clock).find(number);
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
        return false;
    }
    if (found) {
        showMember(*found);
        return true;
    }
    // The other shop's card read last, searched again by its number.
    if (m_lastOtherShopRead && m_lastOtherShopRead->cardNo == number && otherShopAccepted()) {
        showOtherShop(*m_lastOtherShopRead);
        return true;
    }
    MessageBox::refusal(this, found);
    // The number is selected so the next keystrokes replace it.
    m_cardNo->setFocus();
    m_cardNo->selectAll();
    return false;
}

void TVIPDepositForm::readCard()
{
    std::optional<CardReading> otherShop;
    std::optional<Member> member;
    try {
        // Other-shop readings are asked for only when they would be accepted; otherwise the
        // pointer is null.
        member = ReadMemberCard(m_ctx, this, otherShopAccepted() ? &otherShop : nullptr);
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
        return;
    }
    if (member) {
        // A local member is searched again by card number, so the full record and its items load
        // the same way as after a typed search.
        searchCard(member->CARDNO);
        return;
    }
    if (otherShop) {
        // Remembered so that a later search by the same number finds this card again.
        m_lastOtherShopRead = otherShop;
        m_cardNo->setText(otherShop->cardNo);
        showOtherShop(*otherShop);
        // Focus moves to the received amount, the next thing to enter for a card that was read.
        m_received->setFocus();
    }
}

void TVIPDepositForm::addItems()
{
    if (!m_found)
        return;
    const QString code = m_found->member.BM;
    MemberDeposit deposit(m_ctx.db, m_ctx.clock);
    // The chooser stores the selected services through addCountedItems for this member and reports
    // how many it added. deposit lives in this stack frame, which outlives exec.
    TCardSetFWForm chooser(
        m_ctx, [&](const QStringList &services) { return deposit.addCountedItems(code, services); },
        this);
    if (chooser.exec() != QDialog::Accepted || chooser.addedCount() == 0)
        return;
    // The list read again, keeping what was typed into the rows already there.
    QHash<qint64, std::pair<QVariant, QVariant>> typed;
    // Commits an open cell editor first, so a value still being typed is among those kept.
    CommitOpenEditor(m_items);
    for (int r = 0; r < m_items->rowCount(); ++r) {
        // Keyed by row id, so values stay with their item even if the reloaded list orders its
        // rows differently.
        typed.insert(m_items->item(r, NameColumn)->data(ItemIdRole).toLongLong(),
                     {m_items->item(r, PriceColumn)->data(Qt::EditRole),
                      m_items->item(r, AddColumn)->data(Qt::EditRole)});
    }
    try {
        // Read again so the grid shows the items as stored, the new ones included.
        const Result<DepositMember> again = deposit.find(m_found->member.CARDNO);
        if (!again) {
            MessageBox::refusal(this, again);
            // A member who can no longer be found is unloaded rather than left on screen.
            clearLoaded();
            return;
        }
        m_found->items = again->items;
        showItems(again->items);
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
        return;
    }
    // Restores the kept values without itemChanged, then recounts once. The restored price keeps
    // the fen read from the database, so collect still sees it as changed.
    const QSignalBlocker quiet(m_items);
    for (int r = 0; r < m_items->rowCount(); ++r) {
        const auto kept =
            typed.constFind(m_items->item(r, NameColumn)->data(ItemIdRole).toLongLong());
        // Rows just added have no kept values and keep showItems' defaults.
        if (kept == typed.cend())
            continue;
        m_items->item(r, PriceColumn)->setData(Qt::EditRole, kept->first);
        m_items->item(r, AddColumn)->setData(Qt::EditRole, kept->second);
    }
    updateUsesTotal();
}

void TVIPDepositForm::removeItem()
{
    if (!m_found)
        return;
    const int row = m_items->currentRow();
    if (row < 0)
        return;
    const qint64 id = m_items->item(row, NameColumn)->data(ItemIdRole).toLongLong();
    UiInteraction ui(this);
    const Result<bool> removed =
        MemberDeposit(m_ctx.db, m_ctx.clock).removeCountedItem(m_found->member.BM, id, ui);
    // A refusal is shown; a false result leaves the row and the list untouched, with no message.
    if (!removed) {
        MessageBox::refusal(this, removed);
        return;
    }
    if (!*removed)
        return;
    // Only this one row goes, so what was typed into the other rows stays.
    m_items->removeRow(row);
    m_found->items.removeIf([id](const CountedItem &i) { return i.id == id; });
    updateUsesTotal();
}

DepositInput TVIPDepositForm::collect() const
{
    DepositInput in;
    if (m_found) {
        // Without a local member, the card number and code stay empty.
        in.cardNo = m_found->member.CARDNO;
        in.memberCode = m_found->member.BM;
    }
    in.received = MoneyOfWidget(m_received->value());
    in.deposit = MoneyOfWidget(m_deposit->value());
    in.sellers = m_sellers->sellers();
    for (int r = 0; r < m_items->rowCount(); ++r) {
        const QTableWidgetItem *name = m_items->item(r, NameColumn);
        const QTableWidgetItem *price = m_items->item(r, PriceColumn);
        const QTableWidgetItem *add = m_items->item(r, AddColumn);
        CountedItemChange c;
        c.id = name->data(ItemIdRole).toLongLong();
        c.item = name->data(ItemCodeRole).toString();
        c.addUses = add->data(Qt::EditRole).toLongLong();
        const Money shown = MoneyOfWidget(price->data(Qt::EditRole).toDouble());
        // Example: listed at 80.00, the cell holds 8000 fen; an edit to 75.5 gives 7550, which
        // differs, so the new price is sent. An untouched price leaves c.price unset.
        if (shown.fen() != price->data(PriceFenRole).toLongLong())
            c.price = shown;
        in.items.push_back(c);
    }
    return in;
}

void TVIPDepositForm::focusField(const QString &column)
{
    QWidget *to = nullptr;
    if (column == u"received")
        to = m_received;
    else if (column == u"deposit")
        to = m_deposit;
    else if (column == u"items") {
        // Switches to the counted page first, since a widget on a hidden tab cannot take focus.
        m_pages->setCurrentIndex(1);
        to = m_items;
    } else if (column.startsWith(u"SALE_MAN"))
        to = m_sellers->box(qBound(1, column.mid(8).toInt(), 4) - 1);
    if (to)
        to->setFocus();
}

void TVIPDepositForm::save()
{
    if (!m_found && !m_otherShop)
        return;
    // An open grid editor is committed here too, so a value still being typed is saved.
    CommitOpenEditor(m_items);
    UiInteraction ui(this);
    MemberDeposit deposit(m_ctx.db, m_ctx.clock, m_ctx.cardReader);

    // A card from another shop takes its own path: only its number and the two amounts go in, and
    // no text message is sent afterwards.
    if (m_otherShop) {
        const OtherShopDepositInput in{m_otherShop->cardNo, MoneyOfWidget(m_received->value()),
                                       MoneyOfWidget(m_deposit->value())};
        const Result<OtherShopDepositDone> done = deposit.saveOtherShop(in, ui, m_ctx.userName);
        if (!done) {
            // A refusal without a message only moves the focus.
            if (!done.message.isEmpty())
                MessageBox::refusal(this, done);
            focusField(done.field);
            return;
        }
        m_balance->setText(done->balance.toString());
        MessageBox::info(this, MemberDeposit::otherShopDoneText());
        if (m_print->isChecked()) {
            // A receipt or printing failure is only warned about; the deposit stays stored and the
            // window still closes.
            const Result<ReceiptJob> job = deposit.receipt(*done);
            const Result<void> printed =
                job ? PrintReceipt(m_ctx, *job) : Result<void>::refuse(job.message);
            if (!printed)
                MessageBox::warn(this, printed.message);
        }
        accept();
        return;
    }

    const Result<DepositDone> done = deposit.save(collect(), ui, m_ctx.userName);
    if (!done) {
        // No to the question: nothing to say.
        if (!done.message.isEmpty())
            MessageBox::refusal(this, done);
        focusField(done.field);
        return;
    }
    // The window shows the member as stored while the message is up.
    try {
        const Result<DepositMember> again = deposit.find(done->cardNo);
        if (again)
            showMember(*again);
    } catch (const DbError &) {
        // Stored all the same; only the figures on screen are older.
    }
    MessageBox::info(this, MemberDeposit::doneText());
    // Runs after the message is dismissed and before accept closes the window.
    afterDeposit(*done);
    accept();
}

void TVIPDepositForm::afterDeposit(const DepositDone &done)
{
    // The deposit is stored: nothing here undoes it, a failure is only told.
    if (m_sms->isChecked() && m_ctx.smsGateway) {
        // Used when the context has no configuration.
        const AppConfig none;
        UiInteraction ui(this);
        try {
            // Sends only when the box is ticked and a gateway is present; a database error becomes
            // a warning that gives the reason.
            AutoMessage(m_ctx.db, ui, *m_ctx.smsGateway, m_ctx.config ? *m_ctx.config : none)
                .afterDeposit(true, done.phone, done.cardTypeName, done.serviceDiscount,
                              done.credited, done.balance);
        } catch (const DbError &e) {
            MessageBox::warn(this, u"短信未发送：%1"_s.arg(e.message()));
        }
    }
    if (m_print->isChecked()) {
        // Built without the card reader, unlike the MemberDeposit in save; only the receipt is
        // asked of it.
        const Result<ReceiptJob> job = MemberDeposit(m_ctx.db, m_ctx.clock).receipt(done);
        const Result<void> printed =
            job ? PrintReceipt(m_ctx, *job) : Result<void>::refuse(job.message);
        if (!printed)
            MessageBox::warn(this, printed.message);
    }
}

} // namespace velora
