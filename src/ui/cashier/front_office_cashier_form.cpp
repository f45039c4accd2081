/*
 * Runs the cashier desk: a sales slip is opened, given a member (typed card, chip card or search)
 * or made a walk-in, filled with service and product lines, then held, settled, reversed,
 * previewed or deleted, beside a searchable slip list. Rules and storage go through SalesSlips,
 * Settlement and SlipReversal, and the form shows each Result, refusal or DbError message.
 * m_building marks a slip that was opened and never held, which closing or searching cancels.
 * m_editsDirty marks typed header fields not yet stored, and storeEdits runs before the form
 * leaves a slip. m_showing is raised while code fills widgets, so change handlers neither
 * recompute nor mark anything dirty.
 */
#include "ui/cashier/front_office_cashier_form.h"

#include "core/accounts/member_photo.h"
#include "core/base/clock.h"
#include "core/cashier/sales_receipt.h"
#include "core/cashier/settlement.h"
#include "core/cashier/slip_reversal.h"
#include "core/settings/shop_settings.h"
#include "core/shell/shop_folder.h"
#include "core/sms/auto_message.h"
#include "devices/card_reader.h"
#include "devices/cash_drawer.h"
#include "ui/accounts/consumer_enquiry_form.h"
#include "ui/accounts/jccx_form.h"
#include "ui/accounts/member_card_read.h"
#include "ui/cashier/sy_check_fw_form.h"
#include "ui/cashier/sy_check_product_form.h"
#include "ui/cashier/syjs_form.h"
#include "ui/cashier/ygcx_form.h"
#include "ui/receipts/receipt_printer.h"
#include "ui/widgets/admin_pwd_check_form.h"
#include "ui/widgets/commit_open_editor.h"
#include "ui/widgets/find_vip_info_form.h"
#include "ui/widgets/form_fields.h"
#include "ui/widgets/member_picture.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/table_model.h"
#include "ui/widgets/ui_context.h"
#include "ui/widgets/ui_interaction.h"
#include "ui/widgets/widget_amounts.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// The item data role on each line's code cell that carries the stored line's id. removeLine and
// lineEdited read it back to address the line in the database, whatever row it sits in.
constexpr int LineIdRole = Qt::UserRole;
// The photo label's fixed size. The picture itself is scaled to 4 pixels less each way (108 by 136
// minus 4, i.e. 108×132), so it fits inside the label's frame.
const QSize kPhotoSize(112, 136);

// The node keys that the toolbar's three window actions hand to m_openNode; setNodeOpener tests
// each key's availability to enable its action.
const QString kGiftKey = u"N8_2"_s;
const QString kIssueKey = u"N2_3"_s;
const QString kDepositKey = u"N2_4"_s;

// Named line edit whose object name is also its label, so field() can find it with findChild under
// the same caption.
QLineEdit *lineEdit(const QString &label, QWidget *parent, bool readOnly)
{
    QLineEdit *e = NamedLineEdit(label, parent, readOnly);
    e->setObjectName(label);
    return e;
}

// Money spin box named after its label, at least 90 pixels wide so amounts up to the millions stay
// readable.
QDoubleSpinBox *amountBox(const QString &label, QWidget *parent)
{
    QDoubleSpinBox *box = AmountBox(label, parent);
    box->setObjectName(label);
    box->setMinimumWidth(90);
    return box;
}

// Guest-count box for 0 to 999 without arrow buttons, named after its label so field() finds it.
QSpinBox *countBox(const QString &label, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(label);
    box->setAccessibleName(label);
    box->setRange(0, 999);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignRight);
    box->setMinimumWidth(50);
    return box;
}

QLabel *labelFor(const QString &caption, QWidget *field, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setBuddy(field);
    return label;
}

// An invalid date gives empty text, so a missing last-visit time shows a blank field rather than a
// formatting of nothing.
QString dateTimeText(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(u"yyyy-MM-dd HH:mm:ss"_s) : QString();
}

// Date part only. An invalid value, as in the empty snapshot of a walk-in, gives an empty field.
QString dateText(const QDateTime &dt)
{
    return dt.isValid() ? dt.date().toString(u"yyyy-MM-dd"_s) : QString();
}

// The cells of a line grid: prices and factors as the exact values they
// stand for, a quantity from 1, and the employee columns with the picker.
class LineDelegate : public QStyledItemDelegate
{
public:
    // Keeps the context by reference to open the employee picker from an editor; the grid owns the
    // delegate.
    LineDelegate(UiContext &ctx, QObject *parent) : QStyledItemDelegate(parent), m_ctx(ctx) {}

    // The three employee columns get a composite editor: a frameless line edit plus a "…" button
    // whose choice is written, committed and closes the editor. Every other column uses Qt's
    // default editor for the cell's value type, then narrows its range.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        const int column = index.column();
        // The employee columns follow all other line columns (see the header titles in
        // buildLinePage), so this test picks exactly those three.
        if (column >= TFrontOfficeCashierForm::Employee1Column) {
            // The code may be typed, or chosen with the button.
            auto *box = new QWidget(parent);
            box->setAutoFillBackground(true);
            auto *row = new QHBoxLayout(box);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            auto *edit = new QLineEdit(box);
            edit->setObjectName(u"employeeCode"_s);
            edit->setFrame(false);
            auto *pick = new QToolButton(box);
            pick->setText(u"…"_s);
            pick->setAccessibleName(u"员工查询"_s);
            row->addWidget(edit, 1);
            row->addWidget(pick);
            // Focus given to the cell editor goes straight to the line edit, so a keystroke that
            // starts editing types into it.
            box->setFocusProxy(edit);
            // createEditor is const, but commitData and closeEditor are signals, which are
            // non-const members; the cast lets the button's handler emit them.
            auto *self = const_cast<LineDelegate *>(this);
            // The editor box is the connection's context, so the handler disconnects when Qt
            // destroys the editor.
            QObject::connect(pick, &QToolButton::clicked, box, [self, box, edit] {
                const QString code = ChooseEmployee(self->m_ctx, box->window());
                // An empty code means nothing was chosen; the cell keeps its value and the editor
                // stays open.
                if (code.isEmpty())
                    return;
                edit->setText(code);
                // commitData sends the chosen code through setModelData, and so on to lineEdited;
                // closeEditor then ends the edit as a typed Enter would.
                emit self->commitData(box);
                emit self->closeEditor(box);
            });
            return box;
        }
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Quantity cells hold an int (showLines puts int(l.quantity)), so their editor is a
        // QSpinBox; a quantity of 0 cannot be typed.
        if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
            spin->setRange(1, 99999);
        } else if (auto *amount = qobject_cast<QDoubleSpinBox *>(editor)) {
            // Factor cells take four decimals up to 99.9999, e.g. 0.85 or 1. Price cells take
            // money with two decimals up to 99999999.99.
            if (column == TFrontOfficeCashierForm::FactorColumn) {
                amount->setRange(0, 99.9999);
                amount->setDecimals(4);
            } else {
                amount->setRange(0, 99999999.99);
                amount->setDecimals(2);
            }
        }
        return editor;
    }

    // The composite employee editor is recognised by its child named employeeCode; all other
    // editors take Qt's default handling.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *edit = editor->findChild<QLineEdit *>(u"employeeCode"_s)) {
            edit->setText(index.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    // The employee code is trimmed before it reaches the cell, so " E01 " is stored as "E01".
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        if (auto *edit = editor->findChild<QLineEdit *>(u"employeeCode"_s)) {
            model->setData(index, edit->text().trimmed(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    // Double cells are price and factor values, shown through MoneyOfWidget as money text. Ints
    // and strings keep the default text.
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        if (value.typeId() == QMetaType::Double)
            return MoneyOfWidget(value.toDouble()).toString();
        return QStyledItemDelegate::displayText(value, locale);
    }

private:
    UiContext &m_ctx;
};

// Factors show as the rate they are ("0.85", "1").
class FactorDelegate : public LineDelegate
{
public:
    using LineDelegate::LineDelegate;
    // Installed for the factor column only, so it replaces the money text LineDelegate would give
    // a double there.
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        return RateOfWidget(value.toDouble()).toString();
    }
};

// Maps the search combo's index to a field, in the order buildSearch adds its items. Index 0, and
// any other value such as -1 with no selection, searches by slip number.
SlipSearchField searchFieldAt(int index)
{
    switch (index) {
    case 1:
        return SlipSearchField::CardNo;
    case 2:
        return SlipSearchField::Name;
    case 3:
        return SlipSearchField::Phone;
    case 4:
        return SlipSearchField::HandNumber;
    default:
        return SlipSearchField::Number;
    }
}

// Plain Return or keypad Enter. The keypad modifier is masked because keypad Enter carries it;
// Shift+Enter or Ctrl+Enter do not count.
bool isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

// Builds the widgets top to bottom (toolbar, customer and member panels, line pages, totals,
// search), then lists today's slips and opens a new one.
TFrontOfficeCashierForm::TFrontOfficeCashierForm(UiContext &ctx, QWidget *parent)
    : TBaseForm(parent), m_ctx(ctx)
{
    setObjectName(u"TFrontOfficeCashierForm"_s);
    setWindowTitle(u"前台收银"_s);
    // A database error reading the setting is shown, and the window is still built.
    try {
        // Only the text "1" lets the cashier type prices, factors, the reduction and the amount
        // due.
        m_priceEditable = GetSetting(ctx.db, u"ZK"_s) == u"1";
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }

    contentLayout()->addWidget(buildToolBar());
    auto *top = new QHBoxLayout;
    top->addWidget(buildCustomer(), 0);
    top->addWidget(buildMemberPanel(), 1);
    contentLayout()->addLayout(top);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(u"linePages"_s);
    m_pages->addTab(buildLinePage(LineKind::Service), u"项目消费明细"_s);
    // Kept in a member, because showMember removes this tab for a counted card and adds it back
    // for anyone else.
    m_productPage = buildLinePage(LineKind::Product);
    m_pages->addTab(m_productPage, u"购买产品明细"_s);
    // Stretch factors give the line pages three parts of spare height and the slip search two.
    contentLayout()->addWidget(m_pages, 3);
    contentLayout()->addWidget(buildTotals());
    contentLayout()->addWidget(buildSearch(), 2);

    // F5 settles and F12 reads a chip card from anywhere in the window, matching the captions
    // "结算(F5)" and "IC读卡(F12)".
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, &TFrontOfficeCashierForm::settleSlip);
    auto *f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(f12, &QShortcut::activated, this, &TFrontOfficeCashierForm::readCard);

    resize(1180, 860);

    // The desk starts on today's slips with a new one begun.
    todaySlips();
    // The order matters. todaySlips lists and shows today's last slip while nothing is being
    // built; openSlip then starts a new slip. Run the other way round, the search would cancel the
    // newly opened slip as unheld.
    openSlip();
}

TFrontOfficeCashierForm::~TFrontOfficeCashierForm() = default;

// A context without a configuration falls back to the form's own default configuration.
const AppConfig &TFrontOfficeCashierForm::config() const
{
    return m_ctx.config ? *m_ctx.config : m_defaultConfig;
}

// A fresh SalesSlips over the shared database, clock and configuration on each call; the form
// keeps only the results it is handed.
SalesSlips TFrontOfficeCashierForm::slips() const
{
    return SalesSlips(m_ctx.db, m_ctx.clock, config());
}

// Each of the three window actions is enabled when an opener was given and either no availability
// test was given or the test accepts its key. Called with an empty opener, all three stay
// disabled.
void TFrontOfficeCashierForm::setNodeOpener(NodeOpener open, NodeAvailable available)
{
    m_openNode = std::move(open);
    m_nodeAvailable = std::move(available);
    for (auto [action, key] :
         {std::pair{m_giftAction, kGiftKey}, std::pair{m_issueAction, kIssueKey},
          std::pair{m_depositAction, kDepositKey}})
        action->setEnabled(m_openNode && (!m_nodeAvailable || m_nodeAvailable(key)));
}

// ---------------------------------------------------------------- building

QToolBar *TFrontOfficeCashierForm::buildToolBar()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(u"toolBar"_s);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Adds an action whose object name is its caption, gives its button the caption as accessible
    // name and a 56-pixel minimum width, and connects it to the given handler.
    const auto add = [this, bar](const QString &caption, auto slot) {
        QAction *action = bar->addAction(caption);
        action->setObjectName(caption);
        if (QWidget *w = bar->widgetForAction(action)) {
            w->setAccessibleName(caption);
            w->setMinimumWidth(56);
        }
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_openAction = add(u"开单"_s, [this] { openSlip(); });
    m_cancelAction = add(u"取消"_s, [this] { cancelSlip(); });
    m_saveAction = add(u"保存"_s, [this] { holdSlip(); });
    m_deleteAction = add(u"删除"_s, [this] { deleteSlip(); });
    bar->addSeparator();
    m_settleAction = add(u"结算"_s, [this] { settleSlip(); });
    m_reverseAction = add(u"撤单"_s, [this] { reverseSlip(); });
    m_previewAction = add(u"预览"_s, [this] { previewSlip(); });
    bar->addSeparator();
    // These three go to openNode, which depends on the opener that setNodeOpener installs.
    m_giftAction = add(u"兑换"_s, [this] { openNode(kGiftKey); });
    m_issueAction = add(u"会员开卡"_s, [this] { openNode(kIssueKey); });
    m_depositAction = add(u"会员存款"_s, [this] { openNode(kDepositKey); });
    add(u"开钱箱"_s, [this] { openDrawer(); });
    bar->addSeparator();
    add(u"退出"_s, [this] { reject(); });
    // Until the program says how these windows open, they do not.
    for (QAction *a : {m_giftAction, m_issueAction, m_depositAction})
        a->setEnabled(false);
    return bar;
}

// The customer panel: the card field with its search button, the member, chip-card and walk-in
// buttons, and the shown customer type, name, sex and phone.
QWidget *TFrontOfficeCashierForm::buildCustomer()
{
    auto *group = new QGroupBox(u"顾客信息"_s, this);
    m_cardNo = lineEdit(u"会员刷卡："_s, group, false);
    m_cardNo->setMinimumWidth(170);
    // The event filter turns Enter in this field into attachMember.
    m_cardNo->installEventFilter(this);
    m_findButton = NamedButton(u"…"_s, group);
    m_findButton->setAccessibleName(u"查找会员"_s);
    m_findButton->setFixedWidth(28);
    m_memberButton = NamedButton(u"会员消费"_s, group);
    m_readButton = NamedButton(u"IC读卡(F12)"_s, group);
    m_walkInButton = NamedButton(u"散客消费"_s, group);
    m_newCustomer = new QRadioButton(u"新客"_s, group);
    m_oldCustomer = new QRadioButton(u"老客"_s, group);
    m_customerType = lineEdit(u"顾客类型"_s, group, true);
    m_customerName = lineEdit(u"顾客姓名"_s, group, false);
    m_customerSex = lineEdit(u"性别"_s, group, false);
    m_customerPhone = lineEdit(u"电话"_s, group, false);
    connect(m_findButton, &QPushButton::clicked, this, &TFrontOfficeCashierForm::findMember);
    connect(m_memberButton, &QPushButton::clicked, this, &TFrontOfficeCashierForm::attachMember);
    connect(m_readButton, &QPushButton::clicked, this, &TFrontOfficeCashierForm::readCard);
    connect(m_walkInButton, &QPushButton::clicked, this, &TFrontOfficeCashierForm::makeWalkIn);
    // "新客"/"老客" only show which it is.
    for (QRadioButton *r : {m_newCustomer, m_oldCustomer})
        r->setAttribute(Qt::WA_TransparentForMouseEvents);
    // With mouse events and focus off, the "新客"/"老客" buttons change only through showMember.
    m_newCustomer->setFocusPolicy(Qt::NoFocus);
    m_oldCustomer->setFocusPolicy(Qt::NoFocus);
    // Reading needs a card reader with a chip unit; applyStatus later also requires an editable
    // slip.
    m_readButton->setEnabled(m_ctx.cardReader && m_ctx.cardReader->hasChipReader());

    auto *grid = new QGridLayout(group);
    grid->addWidget(labelFor(u"会员刷卡："_s, m_cardNo, group), 0, 0, Qt::AlignRight);
    auto *cardRow = new QHBoxLayout;
    cardRow->setSpacing(2);
    cardRow->addWidget(m_cardNo, 1);
    cardRow->addWidget(m_findButton);
    grid->addLayout(cardRow, 0, 1, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_memberButton);
    buttons->addWidget(m_readButton);
    buttons->addWidget(m_walkInButton);
    grid->addLayout(buttons, 1, 0, 1, 4);
    auto *kind = new QHBoxLayout;
    kind->addWidget(m_newCustomer);
    kind->addWidget(m_oldCustomer);
    kind->addStretch(1);
    grid->addLayout(kind, 2, 1, 1, 1);
    grid->addWidget(labelFor(u"顾客类型"_s, m_customerType, group), 2, 2, Qt::AlignRight);
    grid->addWidget(m_customerType, 2, 3);
    grid->addWidget(labelFor(u"顾客姓名"_s, m_customerName, group), 3, 0, Qt::AlignRight);
    grid->addWidget(m_customerName, 3, 1);
    grid->addWidget(labelFor(u"性别"_s, m_customerSex, group), 3, 2, Qt::AlignRight);
    grid->addWidget(m_customerSex, 3, 3);
    grid->addWidget(labelFor(u"电话"_s, m_customerPhone, group), 4, 0, Qt::AlignRight);
    grid->addWidget(m_customerPhone, 4, 1, 1, 3);
    m_customerType->setMaximumWidth(70);
    m_customerSex->setMaximumWidth(70);
    grid->setRowStretch(5, 1);
    return group;
}

// Sixteen read-only member fields in rows of three pairs. Field i sits at row i/3, label column
// (i%3)*2 and edit one further right; e.g. "卡余额" (i = 7) goes to row 2, label column 2, edit
// column 3. The photo takes column 6 over five rows, and the buttons row 6.
QWidget *TFrontOfficeCashierForm::buildMemberPanel()
{
    auto *group = new QGroupBox(u"会员信息"_s, this);
    auto *grid = new QGridLayout(group);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    const QStringList labels = {u"会员卡号"_s, u"卡类别"_s,   u"卡名称"_s,   u"服务折扣"_s,
                                u"产品折扣"_s, u"会员编码"_s, u"卡面值"_s,   u"卡余额"_s,
                                u"会员积分"_s, u"卡总余次"_s, u"总消费"_s,   u"有效期"_s,
                                u"开卡日期"_s, u"上次消费"_s, u"车牌号码"_s, u"备注"_s};
    constexpr int perRow = 3;
    for (int i = 0; i < labels.size(); ++i) {
        const QString &label = labels.at(i);
        QLineEdit *e = lineEdit(label, group, true);
        // Labels map to edits, so showMember fills fields by label and field() finds them the same
        // way.
        m_memberFields.insert(label, e);
        const int row = i / perRow;
        const int col = (i % perRow) * 2;
        grid->addWidget(labelFor(label, e, group), row, col, Qt::AlignRight);
        grid->addWidget(e, row, col + 1);
    }
    m_photo = new QLabel(group);
    m_photo->setObjectName(u"photo"_s);
    m_photo->setAccessibleName(u"会员照片"_s);
    m_photo->setFixedSize(kPhotoSize);
    m_photo->setFrameShape(QFrame::StyledPanel);
    m_photo->setAlignment(Qt::AlignCenter);
    // perRow*2 is 6, the first column right of the three label and edit pairs.
    grid->addWidget(m_photo, 0, perRow * 2, 5, 1, Qt::AlignTop);

    m_enquiryButton = NamedButton(u"消费查询"_s, group);
    m_countedButton = NamedButton(u"计次项目余次查询"_s, group);
    // The enquiry is fixed to the attached member: the item set to card number, item and value
    // locked, the date from the day of issue, and the query run before the window shows.
    connect(m_enquiryButton, &QPushButton::clicked, this, [this] {
        if (!m_member)
            return;
        TConsumerEnquiryForm form(m_ctx, this);
        // This member's slips only, from the day the card was issued.
        const int item = form.itemBox()->findText(u"顾客会员卡号码"_s);
        // When the enquiry form has no item with that caption, its current item stays.
        if (item >= 0)
            form.itemBox()->setCurrentIndex(item);
        form.valueEdit()->setText(m_member->cardNo);
        form.itemBox()->setEnabled(false);
        form.valueEdit()->setReadOnly(true);
        if (m_member->issued.isValid())
            form.fromEdit()->setDate(m_member->issued.date());
        form.query();
        form.exec();
    });
    connect(m_countedButton, &QPushButton::clicked, this, [this] {
        // Only a member of this shop has counted items here; a card from another shop shows none.
        if (m_member && !m_member->otherShop)
            ShowCountedItemEnquiry(m_ctx, m_member->memberCode, this);
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_enquiryButton);
    buttons->addWidget(m_countedButton);
    grid->addLayout(buttons, 6, 0, 1, perRow * 2 + 1);
    return group;
}

// Builds the service or product page the same way, with kind-specific object names, a name title,
// and the counted column hidden for products. The new grid and barcode field are stored in the
// kind's members.
QWidget *TFrontOfficeCashierForm::buildLinePage(LineKind kind)
{
    const bool services = kind == LineKind::Service;
    auto *page = new QWidget(this);
    auto *add = NamedButton(u"增加"_s, page);
    auto *remove = NamedButton(u"删除"_s, page);
    QLineEdit *barcode = lineEdit(u"条码："_s, page, false);
    barcode->setObjectName(services ? u"serviceBarcode"_s : u"productBarcode"_s);
    // Enter in the barcode field adds the scanned item through addBarcode.
    barcode->installEventFilter(this);
    barcode->setMaximumWidth(220);
    connect(add, &QPushButton::clicked, this, [this, kind] { addLines(kind); });
    connect(remove, &QPushButton::clicked, this, [this, kind] { removeLine(kind); });
    // applyStatus enables these add and delete buttons of both pages together.
    m_lineButtons << add << remove;

    auto *grid = new QTableWidget(0, LineColumnCount, page);
    grid->setObjectName(services ? u"serviceGrid"_s : u"productGrid"_s);
    grid->setAccessibleName(services ? u"项目消费明细"_s : u"购买产品明细"_s);
    QStringList titles = {u"编码"_s,     services ? u"项目名称"_s : u"产品名称"_s,
                          u"单位"_s,     u"单价(元)"_s,
                          u"数量"_s,     u"折扣"_s,
                          u"合计(元)"_s, u"计次"_s};
    // Employee column titles come from settings YG1 to YG3. An empty value, or a DbError while
    // reading, falls back to "员工1" to "员工3".
    for (int i = 1; i <= 3; ++i) {
        QString title;
        try {
            title = GetSetting(m_ctx.db, u"YG%1"_s.arg(i)).trimmed();
        } catch (const DbError &) {
        }
        titles << (title.isEmpty() ? u"员工%1"_s.arg(i) : title);
    }
    grid->setHorizontalHeaderLabels(titles);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(24);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setColumnWidth(CodeColumn, 70);
    grid->setColumnWidth(NameColumn, 160);
    grid->setColumnWidth(UnitColumn, 50);
    grid->setColumnWidth(PriceColumn, 80);
    grid->setColumnWidth(QuantityColumn, 50);
    grid->setColumnWidth(FactorColumn, 60);
    grid->setColumnWidth(TotalColumn, 80);
    grid->setColumnWidth(CountedColumn, 45);
    for (int c = Employee1Column; c <= Employee3Column; ++c)
        grid->setColumnWidth(c, 100);
    // One delegate for every cell, with the factor column overridden so factors show as rates
    // rather than money.
    grid->setItemDelegate(new LineDelegate(m_ctx, grid));
    grid->setItemDelegateForColumn(FactorColumn, new FactorDelegate(m_ctx, grid));
    // Any key starts editing a cell, but only cells whose flags showLines made editable open an
    // editor.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    if (!services)
        grid->setColumnHidden(CountedColumn, true);
    // showLines blocks the grid's signals while filling it, so only edits by the user reach
    // lineEdited.
    connect(grid, &QTableWidget::cellChanged, this,
            [this, kind](int row, int column) { lineEdited(kind, row, column); });

    auto *bar = new QHBoxLayout;
    bar->addWidget(add);
    bar->addWidget(remove);
    bar->addSpacing(20);
    bar->addWidget(labelFor(u"条码："_s, barcode, page));
    bar->addWidget(barcode);
    bar->addStretch(1);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(grid, 1);

    if (services) {
        m_serviceGrid = grid;
        m_serviceBarcode = barcode;
    } else {
        m_productGrid = grid;
        m_productBarcode = barcode;
    }
    return page;
}

// The totals row: total, reduction and amount due, guest counts, memo, hand slip number, and the
// settle and save buttons.
QWidget *TFrontOfficeCashierForm::buildTotals()
{
    auto *panel = new QWidget(this);
    m_total = amountBox(u"合计金额"_s, panel);
    m_reduction = amountBox(u"优惠金额"_s, panel);
    m_due = amountBox(u"应收金额"_s, panel);
    m_maleGuests = countBox(u"男客人数"_s, panel);
    m_femaleGuests = countBox(u"女客人数"_s, panel);
    m_memo = lineEdit(u"消费备注"_s, panel, false);
    m_handNumber = lineEdit(u"手工单号"_s, panel, false);
    m_settleButton = NamedButton(u"结算(F5)"_s, panel);
    m_saveButton = NamedButton(u"保存"_s, panel);
    // Enter in the amount due settles the slip (see eventFilter).
    m_due->installEventFilter(this);
    connect(m_settleButton, &QPushButton::clicked, this, &TFrontOfficeCashierForm::settleSlip);
    connect(m_saveButton, &QPushButton::clicked, this, &TFrontOfficeCashierForm::holdSlip);

    // A typed reduction sets the due as total minus reduction in money, e.g. 200.00 − 15.50 =
    // 184.50, and marks the header dirty. Under m_showing nothing happens, so filling the
    // reduction from a slip leaves its stored due alone.
    connect(m_reduction, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (m_showing)
            return;
        m_showing = true;
        m_due->setValue(WidgetValue(MoneyOfWidget(m_total->value()) - MoneyOfWidget(value)));
        m_showing = false;
        m_editsDirty = true;
    });
    // Only changes made by the user (m_showing down) mark the header for storing.
    const auto dirty = [this] {
        if (!m_showing)
            m_editsDirty = true;
    };
    connect(m_due, &QDoubleSpinBox::valueChanged, this, dirty);
    connect(m_maleGuests, &QSpinBox::valueChanged, this, dirty);
    connect(m_femaleGuests, &QSpinBox::valueChanged, this, dirty);
    connect(m_memo, &QLineEdit::textEdited, this, dirty);
    connect(m_handNumber, &QLineEdit::textEdited, this, dirty);
    // Leaving a field stores what it holds on the unsettled slip.
    for (QWidget *w :
         {static_cast<QWidget *>(m_reduction), static_cast<QWidget *>(m_due),
          static_cast<QWidget *>(m_maleGuests), static_cast<QWidget *>(m_femaleGuests)})
        connect(qobject_cast<QAbstractSpinBox *>(w), &QAbstractSpinBox::editingFinished, this,
                &TFrontOfficeCashierForm::storeEdits);
    // Memo and hand number are stored when the field is left, as are the spin boxes connected
    // above.
    connect(m_memo, &QLineEdit::editingFinished, this, &TFrontOfficeCashierForm::storeEdits);
    connect(m_handNumber, &QLineEdit::editingFinished, this, &TFrontOfficeCashierForm::storeEdits);
    // A walk-in's name and number are the slip's own (the SMS goes there).
    for (QLineEdit *e : {m_customerName, m_customerPhone}) {
        // edits() sends name and phone only for a slip without a member, so a member's shown
        // details are never written back.
        connect(e, &QLineEdit::textEdited, this, dirty);
        connect(e, &QLineEdit::editingFinished, this, &TFrontOfficeCashierForm::storeEdits);
    }

    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    int col = 0;
    // Puts a right-aligned label at col and the field after it across span columns, moving col
    // past both. Row 0 uses columns 0 to 9, so settle lands in column 10. Row 1 is memo 0–5 and
    // hand number 6–9, so save also lands in column 10.
    const auto put = [&](const QString &caption, QWidget *field, int row, int span = 1) {
        grid->addWidget(labelFor(caption, field, panel), row, col++, Qt::AlignRight);
        grid->addWidget(field, row, col, 1, span);
        col += span;
    };
    put(u"合计金额"_s, m_total, 0);
    put(u"优惠金额"_s, m_reduction, 0);
    put(u"应收金额"_s, m_due, 0);
    put(u"男客人数"_s, m_maleGuests, 0);
    put(u"女客人数"_s, m_femaleGuests, 0);
    grid->addWidget(m_settleButton, 0, col, 1, 1);
    // Column 10 here; save goes under settle in the same column.
    const int buttonsAt = col;
    col = 0;
    put(u"消费备注"_s, m_memo, 1, 5);
    put(u"手工单号"_s, m_handNumber, 1, 3);
    grid->addWidget(m_saveButton, 1, buttonsAt, 1, 1);
    // The amount due shows 1.3 times larger and bold.
    QFont big = m_due->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    m_due->setFont(big);
    m_settleButton->setMinimumHeight(30);
    return panel;
}

// The slip search panel: field and value, date range, query and today buttons, a red legend, and
// the slip list below.
QWidget *TFrontOfficeCashierForm::buildSearch()
{
    auto *group = new QGroupBox(u"单据查询"_s, this);
    m_searchField = new QComboBox(group);
    m_searchField->setAccessibleName(u"查询项目："_s);
    m_searchField->addItems(
        {u"消费单据号码"_s, u"顾客会员卡号"_s, u"顾客姓名"_s, u"顾客手机号码"_s, u"手工单号"_s});
    m_searchText = lineEdit(u"值："_s, group, false);
    m_searchText->installEventFilter(this);
    // Both dates start on the clock's today, the range todaySlips sets again.
    const QDate today = m_ctx.clock.today();
    m_from = new QDateEdit(today, group);
    m_to = new QDateEdit(today, group);
    for (auto [edit, label] : {std::pair{m_from, u"查询日期："_s}, std::pair{m_to, u"到："_s}}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(u"yyyy-MM-dd"_s);
        edit->setAccessibleName(label);
    }
    QPushButton *query = NamedButton(u"查询"_s, group);
    QPushButton *today_ = NamedButton(u"今日单据"_s, group);
    connect(query, &QPushButton::clicked, this, &TFrontOfficeCashierForm::search);
    connect(today_, &QPushButton::clicked, this, &TFrontOfficeCashierForm::todaySlips);

    auto *row = new QHBoxLayout;
    row->addWidget(labelFor(u"查询项目："_s, m_searchField, group));
    row->addWidget(m_searchField);
    row->addWidget(labelFor(u"值："_s, m_searchText, group));
    row->addWidget(m_searchText, 1);
    row->addWidget(labelFor(u"查询日期："_s, m_from, group));
    row->addWidget(m_from);
    row->addWidget(labelFor(u"到："_s, m_to, group));
    row->addWidget(m_to);
    row->addWidget(query);
    row->addWidget(today_);
    auto *swatch = new QLabel(group);
    swatch->setFixedSize(14, 14);
    // A red swatch keyed to the row colour set below for unsettled slips.
    swatch->setStyleSheet(u"background-color: red;"_s);
    row->addSpacing(12);
    row->addWidget(swatch);
    row->addWidget(new QLabel(u"表示记录未结算"_s, group));

    m_slipModel = new TableModel(this);
    m_slipModel->setDictionary(&m_ctx.db);
    using F = TableModel::Format;
    // Each entry gives a field, its column title and optionally a format; the money columns use
    // Currency and points use Integer.
    m_slipModel->setColumns({
        {u"DNO"_s, u"流水单号码"_s},
        {u"M_SDNO"_s, u"手工单号"_s},
        {u"DSTATUS_C"_s, u"状态"_s},
        {u"KH_TYPE_C"_s, u"类型"_s},
        {u"KH_NAME"_s, u"姓名"_s},
        {u"M_HJ"_s, u"合计"_s, F::Currency},
        {u"M_YH"_s, u"优惠"_s, F::Currency},
        {u"M_YS"_s, u"应收"_s, F::Currency},
        {u"M_XJ"_s, u"现金消费"_s, F::Currency},
        {u"M_HY"_s, u"会员卡消费"_s, F::Currency},
        {u"M_XY"_s, u"银行卡消费"_s, F::Currency},
        {u"M_DJ"_s, u"代金券消费"_s, F::Currency},
        {u"M_JF"_s, u"积分消费"_s, F::Integer},
        {u"M_DX"_s, u"积分抵现"_s, F::Currency},
        {u"M_MD"_s, u"免单"_s, F::Currency},
        {u"RU_MAN"_s, u"操作员"_s},
        {u"RU_DATE"_s, u"下单时间"_s},
    });
    // Rows whose DSTATUS is the unsettled code are drawn red; others keep the default colour.
    m_slipModel->setRowTextColour([](const Table &rows, int row) {
        return rows.value(row, u"DSTATUS").toString() == SlipCode::Unsettled ? QColor(Qt::red)
                                                                             : QColor();
    });
    m_slipGrid = new QTableView(group);
    m_slipGrid->setObjectName(u"slipGrid"_s);
    m_slipGrid->setAccessibleName(u"单据列表"_s);
    m_slipGrid->setModel(m_slipModel);
    m_slipGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_slipGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_slipGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_slipGrid->verticalHeader()->setVisible(false);
    m_slipGrid->verticalHeader()->setDefaultSectionSize(22);
    m_slipGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Moving the current row shows that slip, except while listSlips sets the row itself; it
    // decides on its own whether to show it.
    connect(m_slipGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!m_showing && current.isValid())
                    showListedSlip(current.row());
            });

    auto *layout = new QVBoxLayout(group);
    layout->addLayout(row);
    layout->addWidget(m_slipGrid, 1);
    return group;
}

// ---------------------------------------------------------------- access

QWidget *TFrontOfficeCashierForm::field(const QString &label) const
{
    // Member panel fields are found by label first, then any child whose object name is the label,
    // as the helpers at the top set.
    if (QLineEdit *e = m_memberFields.value(label))
        return e;
    return findChild<QWidget *>(label);
}

QTableWidget *TFrontOfficeCashierForm::lineGrid(LineKind kind) const
{
    return kind == LineKind::Service ? m_serviceGrid : m_productGrid;
}

QLineEdit *TFrontOfficeCashierForm::barcodeEdit(LineKind kind) const
{
    return kind == LineKind::Service ? m_serviceBarcode : m_productBarcode;
}

// False with no slip at all, so every guarded action also stops when nothing is shown.
bool TFrontOfficeCashierForm::slipUnsettled() const
{
    return m_slip && !m_slip->settled();
}

// Snapshot of the typed header for storing or settling; the slip number is left empty when no slip
// is shown.
HeaderEdits TFrontOfficeCashierForm::edits() const
{
    HeaderEdits e;
    if (m_slip)
        e.dno = m_slip->DNO;
    e.maleGuests = m_maleGuests->value();
    e.femaleGuests = m_femaleGuests->value();
    e.reduction = MoneyOfWidget(m_reduction->value());
    e.amountDue = MoneyOfWidget(m_due->value());
    e.memo = m_memo->text();
    e.handNumber = m_handNumber->text();
    // A member's name and phone belong to the member, so only a walk-in's typed ones travel with
    // the slip.
    if (!m_member) {
        e.customerName = m_customerName->text();
        e.phone = m_customerPhone->text();
    }
    return e;
}

// ---------------------------------------------------------------- keys

bool TFrontOfficeCashierForm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in each watched field runs that field's action and is consumed, so it goes no further.
    if (isEnter(event)) {
        if (watched == m_cardNo) {
            attachMember();
            return true;
        }
        if (watched == m_serviceBarcode) {
            addBarcode(LineKind::Service);
            return true;
        }
        if (watched == m_productBarcode) {
            addBarcode(LineKind::Product);
            return true;
        }
        if (watched == m_searchText) {
            search();
            return true;
        }
        if (watched == m_due) {
            // Takes the typed text into the value first, so settling uses the amount on screen
            // even before the field is left.
            m_due->interpretText();
            settleSlip();
            return true;
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

void TFrontOfficeCashierForm::reject()
{
    // A slip opened and never held is cancelled before the window goes.
    dropUnheld();
    TBaseForm::reject();
}

void TFrontOfficeCashierForm::closeEvent(QCloseEvent *event)
{
    dropUnheld();
    TBaseForm::closeEvent(event);
}

// Cancels a slip only while m_building is set. Failures go to the log, as the window is closing.
// Clearing m_building means a second call, as with reject then closeEvent, does nothing.
void TFrontOfficeCashierForm::dropUnheld()
{
    if (!m_building || !m_slip)
        return;
    try {
        const Result<void> dropped = slips().cancel(m_slip->DNO);
        if (!dropped)
            qWarning("cashier: %s", qUtf8Printable(dropped.message));
    } catch (const DbError &e) {
        qWarning("cashier: %s", qUtf8Printable(e.message()));
    }
    m_building = false;
}

// ---------------------------------------------------------------- showing

void TFrontOfficeCashierForm::showSlip(const SlipHeader &slip)
{
    // Fills the header fields under m_showing and then clears m_editsDirty, so showing a slip
    // never counts as editing it.
    m_slip = slip;
    m_showing = true;
    m_reduction->setValue(WidgetValue(slip.M_YH));
    m_due->setValue(WidgetValue(slip.M_YS));
    m_maleGuests->setValue(slip.C_MK);
    m_femaleGuests->setValue(slip.C_WK);
    m_memo->setText(slip.RU_MEMO);
    m_handNumber->setText(slip.M_SDNO);
    m_showing = false;
    m_editsDirty = false;

    std::optional<MemberSnapshot> member;
    try {
        // A refusal or database error leaves the member empty, and the slip shows as one without a
        // member.
        const Result<std::optional<MemberSnapshot>> found = slips().memberOf(slip);
        if (!found)
            MessageBox::refusal(this, found);
        else
            member = *found;
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    m_cardNo->setText(slip.CARDNO);
    showMember(member);
    // With no member, the name and phone come from the slip's own columns.
    if (!member) {
        // The slip's own customer columns stand (a walk-in's are empty).
        m_customerName->setText(slip.KH_NAME);
        m_customerPhone->setText(slip.KH_TEL);
    }
    reloadLines();
    applyStatus();
}

void TFrontOfficeCashierForm::showMember(const std::optional<MemberSnapshot> &member)
{
    // An empty member uses a default snapshot; the money and count fields are left blank rather
    // than showing zero.
    m_member = member;
    const auto set = [this](const QString &label, const QString &text) {
        if (QLineEdit *e = m_memberFields.value(label)) {
            e->setText(text);
            e->setCursorPosition(0);
        }
    };
    const MemberSnapshot m = member.value_or(MemberSnapshot{});
    const bool has = member.has_value();
    set(u"会员卡号"_s, m.cardNo);
    set(u"卡类别"_s, m.cardCategoryName);
    set(u"卡名称"_s, m.cardTypeName);
    set(u"服务折扣"_s, has ? m.serviceDiscount.toString() : QString());
    set(u"产品折扣"_s, has ? m.productDiscount.toString() : QString());
    set(u"会员编码"_s, m.memberCode);
    set(u"卡面值"_s, has ? m.faceValue.toString() : QString());
    set(u"卡余额"_s, has ? m.balance.toString() : QString());
    set(u"会员积分"_s, has ? QString::number(m.points) : QString());
    set(u"卡总余次"_s, has ? QString::number(m.uses) : QString());
    set(u"总消费"_s, has ? m.spending.toString() : QString());
    set(u"有效期"_s, m.validityText);
    set(u"开卡日期"_s, dateText(m.issued));
    set(u"上次消费"_s, dateTimeText(m.lastVisit));
    set(u"车牌号码"_s, m.postcode);
    set(u"备注"_s, m.memo);
    m_customerType->setText(has ? u"会员"_s : u"散客"_s);
    m_customerName->setText(m.name);
    m_customerSex->setText(m.sexName);
    m_customerPhone->setText(m.phone);
    (has ? m_oldCustomer : m_newCustomer)->setChecked(true);
    // The photo path is resolved under the shop folder's root through MemberPhoto::safePath. With
    // no member or no photo, MemberPicture gets an empty path.
    const QString photo =
        has && !m.photo.isEmpty() ? MemberPhoto::safePath(m_ctx.folder.root(), m.photo) : QString();
    m_photo->setPixmap(MemberPicture(photo, kPhotoSize - QSize(4, 4)));

    // A counted card buys no products at the desk.
    const bool counted = has && m.kind() == CustomerKind::Counted;
    // indexOf gives -1 while the product tab is out, so each branch fires only when the tab has to
    // change: out for a counted card, back in otherwise.
    const int at = m_pages->indexOf(m_productPage);
    if (counted && at >= 0) {
        m_pages->removeTab(at);
    } else if (!counted && at < 0) {
        m_pages->addTab(m_productPage, u"购买产品明细"_s);
    }
    // Counted items can be looked up only for a member of this shop.
    m_countedButton->setEnabled(has && !m.otherShop);
}

// Rereads the slip's lines and its shortage flag from the database, then repaints the grids and
// totals. With no slip the grids and totals are emptied.
void TFrontOfficeCashierForm::reloadLines()
{
    m_lines.clear();
    if (m_slip) {
        try {
            const Result<QVector<SlipLine>> read = slips().lines(m_slip->DNO);
            if (read)
                m_lines = *read;
            else
                MessageBox::refusal(this, read);
            // Shortage is asked only for an unsettled slip; a refused answer counts as no
            // shortage.
            if (slipUnsettled()) {
                const Result<bool> shortage = slips().hasShortage(m_slip->DNO, memberPtr());
                m_shortage = shortage && *shortage;
            } else {
                m_shortage = false;
            }
        } catch (const DbError &e) {
            MessageBox::error(this, e.message());
        }
    }
    showLines();
    showTotals();
}

void TFrontOfficeCashierForm::showLines()
{
    // Cells are editable only on an unsettled slip. Price and factor additionally need
    // m_priceEditable, while quantity and employee codes need nothing more.
    const bool editable = slipUnsettled();
    m_showing = true;
    for (LineKind kind : {LineKind::Service, LineKind::Product}) {
        QTableWidget *grid = lineGrid(kind);
        QVector<const SlipLine *> rows;
        for (const SlipLine &l : m_lines) {
            if (l.kind == kind)
                rows << &l;
        }
        // The cells are filled in place: a line is shown again while its own
        // edit is being handed over, so its cell must stay the same object.
        const QSignalBlocker block(grid);
        grid->setRowCount(int(rows.size()));
        for (int r = 0; r < rows.size(); ++r) {
            const SlipLine &l = *rows.at(r);
            const auto put = [&](int column, const QVariant &value, bool canEdit,
                                 bool right = false) {
                QTableWidgetItem *item = grid->item(r, column);
                if (!item) {
                    item = new QTableWidgetItem;
                    grid->setItem(r, column, item);
                }
                Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
                if (canEdit && editable)
                    flags |= Qt::ItemIsEditable;
                item->setFlags(flags);
                item->setData(Qt::EditRole, value);
                if (right)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                return item;
            };
            // The code cell carries the line id under LineIdRole for later updates and deletions.
            put(CodeColumn, l.BM, false)->setData(LineIdRole, l.id);
            put(NameColumn, l.name, false);
            put(UnitColumn, l.unitName, false);
            put(PriceColumn, WidgetValue(l.price), m_priceEditable, true);
            put(QuantityColumn, int(l.quantity), true, true);
            put(FactorColumn, WidgetValue(l.factor), m_priceEditable, true);
            // The line total is put as text, so it is never editable and the money delegate leaves
            // it as given.
            put(TotalColumn, l.total().toString(), false, true);
            put(CountedColumn, l.counted ? u"是"_s : u"否"_s, false);
            // Each employee cell holds the code, with the employee's name as its tooltip.
            for (int i = 0; i < 3; ++i) {
                put(Employee1Column + i, l.employees.at(size_t(i)), true)
                    ->setToolTip(l.employeeNames.at(size_t(i)));
            }
        }
    }
    m_showing = false;
}

// Shows the sum of the lines as the total, and on an unsettled slip resets the due when that sum
// moved.
void TFrontOfficeCashierForm::showTotals()
{
    const SlipTotals totals = slips().totals(m_lines);
    m_showing = true;
    // The due is reset only when the total changed. E.g. lines from 100.00 to 150.00 with a
    // reduction of 10.00 give a due of 140.00; a typed due stands as long as the lines do not move
    // the total.
    const Money total = totals.total();
    const bool changed = MoneyOfWidget(m_total->value()) != total;
    m_total->setValue(WidgetValue(total));
    // The amount due follows the lines on an unsettled slip; a settled slip
    // shows what it was settled for.
    if (slipUnsettled() && changed)
        m_due->setValue(WidgetValue(total - MoneyOfWidget(m_reduction->value())));
    m_showing = false;
    // The new due was set by code, so it is marked dirty here for storeEdits to keep.
    if (slipUnsettled() && changed)
        m_editsDirty = true;
}

void TFrontOfficeCashierForm::applyStatus()
{
    // Customer, total and button controls follow one rule: enabled only on an unsettled slip.
    // Read, enquiry and counted buttons are then narrowed below.
    const bool editable = slipUnsettled();
    const QList<QWidget *> controls = {
        m_cardNo,         m_findButton,     m_memberButton, m_walkInButton,  m_newCustomer,
        m_oldCustomer,    m_customerName,   m_customerSex,  m_customerPhone, m_enquiryButton,
        m_serviceBarcode, m_productBarcode, m_total,        m_reduction,     m_due,
        m_maleGuests,     m_femaleGuests,   m_memo,         m_handNumber,    m_settleButton,
        m_saveButton};
    for (QWidget *w : controls)
        w->setEnabled(editable);
    for (QWidget *w : m_lineButtons)
        w->setEnabled(editable);
    // The read button is set again after the list, because it also needs a chip reader.
    m_readButton->setEnabled(editable && m_ctx.cardReader && m_ctx.cardReader->hasChipReader());
    // Enquiry is narrowed after the list enabled it: it needs an editable slip and a member of
    // this shop.
    m_enquiryButton->setEnabled(editable && m_member && !m_member->otherShop);
    // Counted items can be looked up on a settled slip as well.
    m_countedButton->setEnabled(m_member && !m_member->otherShop);
    // The sum of the lines is never typed; price, discount and the amounts
    // only where the shop allows it (ZK).
    m_total->setReadOnly(true);
    m_reduction->setReadOnly(!m_priceEditable);
    m_due->setReadOnly(!m_priceEditable);
    // While a slip is being built, no other can be opened and the list cannot switch away from it.
    m_openAction->setEnabled(!m_building);
    m_slipGrid->setEnabled(!m_building);
}

void TFrontOfficeCashierForm::setBrowse()
{
    m_building = false;
    applyStatus();
}

void TFrontOfficeCashierForm::setBuilding()
{
    m_building = true;
    applyStatus();
}

// Loads the slip list and makes current the row whose DNO is keep, or else the last row (e.g. keep
// absent from 5 rows gives row 4). The row is shown only when nothing is being built, so a slip
// under construction stays on screen.
void TFrontOfficeCashierForm::listSlips(const Result<Table> &rows, const QString &keep)
{
    // A refused search leaves the list as it was.
    if (!rows) {
        MessageBox::refusal(this, rows);
        return;
    }
    m_showing = true;
    m_slipModel->setTable(*rows);
    m_showing = false;
    int row = keep.isEmpty() ? -1 : m_slipModel->findRow(u"DNO", keep);
    if (row < 0)
        row = m_slipModel->rowCount() - 1;
    // An empty list selects and shows nothing; the slip on screen stays.
    if (row < 0)
        return;
    m_showing = true;
    m_slipGrid->setCurrentIndex(m_slipModel->index(row, 0));
    m_showing = false;
    if (!m_building)
        showListedSlip(row);
}

// ---------------------------------------------------------------- slips

void TFrontOfficeCashierForm::openSlip()
{
    // The reduction is zeroed under m_showing, so the due does not move and nothing is marked
    // dirty.
    m_showing = true;
    m_reduction->setValue(0);
    m_showing = false;
    // Only one slip is built at a time.
    if (m_building)
        return;
    // Pending edits of the slip shown are stored before it is left.
    storeEdits();
    Result<SlipHeader> opened = Result<SlipHeader>::refuse(QString());
    try {
        opened = slips().open(m_ctx.userName);
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
        return;
    }
    if (!opened) {
        MessageBox::refusal(this, opened);
        return;
    }
    // Set before showSlip so applyStatus inside it already treats the new slip as being built.
    m_building = true;
    // A card reading from an earlier slip must not follow onto the new one.
    m_lastRead.reset();
    showSlip(*opened);
    m_cardNo->clear();
    setBuilding();
    // The cashier starts by swiping or typing the card.
    m_cardNo->setFocus();
}

// Cancels the shown slip through core, which may refuse. On success the form is emptied and the
// list searched again.
void TFrontOfficeCashierForm::cancelSlip()
{
    if (!m_slip)
        return;
    const QString dno = m_slip->DNO;
    try {
        const Result<void> cancelled = slips().cancel(dno);
        if (!cancelled) {
            MessageBox::refusal(this, cancelled);
            return;
        }
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
        return;
    }
    m_building = false;
    clearSlip();
    search();
}

// Stores typed header fields only on an unsettled slip, only when something is dirty, and never
// while code fills widgets.
void TFrontOfficeCashierForm::storeEdits()
{
    if (!slipUnsettled() || !m_editsDirty || m_showing)
        return;
    try {
        const Result<SlipHeader> stored = slips().storeEdits(edits());
        if (!stored) {
            MessageBox::refusal(this, stored);
            return;
        }
        // The figures typed stay as they are; the header follows them.
        m_slip = *stored;
        m_editsDirty = false;
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
}

// Holds an unsettled slip after its check passes. If the cashier answers yes to the hold question,
// the slip is settled instead. After holding, the list is refreshed on the held slip and the form
// switches to browsing.
void TFrontOfficeCashierForm::holdSlip()
{
    if (!m_slip)
        return;
    if (m_slip->settled()) {
        MessageBox::error(this, Settlement::settledText());
        return;
    }
    CommitOpenEditor(m_serviceGrid);
    CommitOpenEditor(m_productGrid);
    UiInteraction ui(this);
    try {
        const Result<void> checked = slips().checkHold(m_slip->DNO, memberPtr());
        if (!checked) {
            MessageBox::refusal(this, checked);
            return;
        }
        // Answering yes hands over to settlement, which stores the edits itself.
        if (MessageBox::ask(this, SalesSlips::holdQuestion())) {
            settleSlip();
            return;
        }
        const Result<SlipHeader> held = slips().hold(edits(), memberPtr(), m_ctx.userName);
        if (!held) {
            MessageBox::refusal(this, held);
            return;
        }
        m_editsDirty = false;
        m_building = false;
        const QString dno = held->DNO;
        m_slip = *held;
        // listSlips shows the held slip when the current search lists it; otherwise it is shown
        // directly below.
        listSlips(slips().search(currentSearch()), dno);
        if (!m_slip || m_slip->DNO != dno)
            showSlip(*held);
        setBrowse();
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
}

// remove may ask through ui. A false answer means the cashier declined, and the slip stays.
void TFrontOfficeCashierForm::deleteSlip()
{
    if (!m_slip)
        return;
    UiInteraction ui(this);
    try {
        const Result<bool> removed = slips().remove(m_slip->DNO, ui);
        if (!removed) {
            MessageBox::refusal(this, removed);
            return;
        }
        if (!*removed)
            return;
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
        return;
    }
    m_building = false;
    clearSlip();
    search();
}

// Stores edits, cancels a slip that is being built and never held, then lists again on the slip
// shown and refreshes the controls.
void TFrontOfficeCashierForm::search()
{
    storeEdits();
    // Nothing is left half-built behind the list: a never-held slip goes.
    if (m_building) {
        dropUnheld();
        clearSlip();
    }
    try {
        listSlips(slips().search(currentSearch()), m_slip ? m_slip->DNO : QString());
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    applyStatus();
}

// Field, trimmed value and date range as the search panel shows them.
SlipSearch TFrontOfficeCashierForm::currentSearch() const
{
    return {searchFieldAt(m_searchField->currentIndex()), m_searchText->text().trimmed(),
            m_from->date(), m_to->date()};
}

// Forgets the slip, its lines, member and card reading, and empties grids and header fields. The
// fields are emptied under m_showing so nothing is marked dirty.
void TFrontOfficeCashierForm::clearSlip()
{
    m_slip.reset();
    m_lines.clear();
    m_shortage = false;
    m_editsDirty = false;
    m_lastRead.reset();
    m_cardNo->clear();
    showMember(std::nullopt);
    showLines();
    m_showing = true;
    for (QDoubleSpinBox *box : {m_total, m_reduction, m_due})
        box->setValue(0);
    m_maleGuests->setValue(0);
    m_femaleGuests->setValue(0);
    m_memo->clear();
    m_handNumber->clear();
    m_showing = false;
}

// Sets both dates to today and searches with the current field and value.
void TFrontOfficeCashierForm::todaySlips()
{
    const QDate today = m_ctx.clock.today();
    m_from->setDate(today);
    m_to->setDate(today);
    search();
}

// Shows the slip listed at the row, read fresh from the database after the previous slip's edits
// are stored. A row without DNO is ignored.
void TFrontOfficeCashierForm::showListedSlip(int row)
{
    const QString dno = m_slipModel->record(row).value(u"DNO"_s).toString();
    if (dno.isEmpty())
        return;
    storeEdits();
    try {
        const Result<SlipHeader> slip = slips().header(dno);
        if (!slip) {
            MessageBox::refusal(this, slip);
            return;
        }
        m_lastRead.reset();
        showSlip(*slip);
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
}

// ---------------------------------------------------------------- customer

void TFrontOfficeCashierForm::attachMember()
{
    attachCard(m_cardNo->text().trimmed());
}

// Attaches the member with this card number to an unsettled slip. The last card reading is passed
// only when it belongs to the same number, e.g. an other-shop card read by readCard and not
// retyped. After attaching, lines and totals are reread and the cursor goes to the service
// barcode.
void TFrontOfficeCashierForm::attachCard(const QString &cardNo)
{
    if (!slipUnsettled() || cardNo.isEmpty())
        return;
    // A different typed number gets no reading, so core looks it up on its own.
    const CardReading *read = m_lastRead && m_lastRead->cardNo == cardNo ? &*m_lastRead : nullptr;
    try {
        // One SalesSlips serves both the lookup and the attach.
        SalesSlips s = slips();
        const Result<MemberSnapshot> found = s.findMember(cardNo, read);
        if (!found) {
            MessageBox::refusal(this, found);
            // On refusal the number stays selected for retyping.
            m_cardNo->setFocus();
            m_cardNo->selectAll();
            return;
        }
        const Result<SlipHeader> attached = s.attachMember(m_slip->DNO, *found, m_ctx.userName);
        if (!attached) {
            MessageBox::refusal(this, attached);
            return;
        }
        m_slip = *attached;
        showMember(*found);
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
        return;
    }
    reloadLines();
    storeEdits();
    applyStatus();
    // On to the lines.
    m_pages->setCurrentIndex(0);
    m_serviceBarcode->setFocus();
}

void TFrontOfficeCashierForm::findMember()
{
    if (!slipUnsettled())
        return;
    // Nothing chosen (no value or an empty one) leaves the slip as it is.
    const std::optional<QString> cardNo = FindMemberCardNo(m_ctx, this);
    if (!cardNo || cardNo->isEmpty())
        return;
    m_cardNo->setText(*cardNo);
    attachMember();
}

void TFrontOfficeCashierForm::readCard()
{
    if (!slipUnsettled())
        return;
    std::optional<CardReading> otherShop;
    std::optional<Member> member;
    try {
        // When the configuration sets isYD, a card not found here comes back as a reading in
        // otherShop rather than a member.
        member = ReadMemberCard(m_ctx, this, config().isYD ? &otherShop : nullptr);
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
        return;
    }
    if (member) {
        m_cardNo->setText(member->CARDNO);
        attachMember();
    } else if (otherShop) {
        // The reading is kept so attachCard can pass it for this card number.
        m_lastRead = otherShop;
        m_cardNo->setText(otherShop->cardNo);
        attachMember();
    }
}

// Turns the unsettled slip into a walk-in's, forgets the card and its reading, and rereads lines
// and totals.
void TFrontOfficeCashierForm::makeWalkIn()
{
    if (!slipUnsettled())
        return;
    try {
        const Result<SlipHeader> walkIn = slips().makeWalkIn(m_slip->DNO, m_ctx.userName);
        if (!walkIn) {
            MessageBox::refusal(this, walkIn);
            return;
        }
        m_slip = *walkIn;
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
        return;
    }
    m_lastRead.reset();
    m_cardNo->clear();
    showMember(std::nullopt);
    reloadLines();
    storeEdits();
    applyStatus();
}

// ---------------------------------------------------------------- lines

void TFrontOfficeCashierForm::addLines(LineKind kind)
{
    // Adds service or product lines chosen in the matching picker. Nothing chosen adds nothing.
    if (!m_slip)
        return;
    if (m_slip->settled()) {
        MessageBox::error(this, SalesSlips::settledLineText());
        return;
    }
    QStringList codes;
    if (kind == LineKind::Service) {
        TSYCheckFWForm picker(m_ctx, this);
        picker.exec();
        codes = picker.chosenCodes();
    } else {
        TSYCheckProductForm picker(m_ctx, this);
        picker.exec();
        codes = picker.chosenCodes();
    }
    if (codes.isEmpty())
        return;
    try {
        const Result<QVector<SlipLine>> added =
            slips().addItems(m_slip->DNO, kind, codes, memberPtr(), LineSource::Picker);
        if (!added)
            MessageBox::refusal(this, added);
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    // Lines are reread even after a refusal, so the grid shows what is stored.
    reloadLines();
    storeEdits();
}

// Adds the item whose barcode is typed. On success the field is cleared and refocused for the next
// scan; on refusal the text stays.
void TFrontOfficeCashierForm::addBarcode(LineKind kind)
{
    if (!m_slip)
        return;
    QLineEdit *box = barcodeEdit(kind);
    try {
        const Result<std::optional<SlipLine>> added =
            slips().addByBarcode(m_slip->DNO, kind, box->text().trimmed(), memberPtr());
        if (!added) {
            MessageBox::refusal(this, added);
            box->setFocus();
            return;
        }
        if (!*added)
            return; // no enabled item has the barcode
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
        return;
    }
    box->clear();
    reloadLines();
    storeEdits();
    box->setFocus();
}

void TFrontOfficeCashierForm::removeLine(LineKind kind)
{
    if (!m_slip)
        return;
    if (m_slip->settled()) {
        MessageBox::error(this, SalesSlips::settledLineText());
        return;
    }
    QTableWidget *grid = lineGrid(kind);
    const int row = grid->currentRow();
    // No current row, or a row without a code cell, deletes nothing.
    if (row < 0 || !grid->item(row, CodeColumn))
        return;
    const qint64 id = grid->item(row, CodeColumn)->data(LineIdRole).toLongLong();
    try {
        const Result<void> removed = slips().removeLine(id);
        if (!removed)
            MessageBox::refusal(this, removed);
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    reloadLines();
    storeEdits();
    // The cursor stays on the same row or the last one, e.g. deleting row 4 of five leaves row 3
    // current.
    if (grid->rowCount() > 0)
        grid->setCurrentCell(qMin(row, grid->rowCount() - 1), CodeColumn);
}

// Turns one edited cell into a LineEdit for core; only price, quantity, factor and employee
// columns do. Code fills and settled slips are ignored.
void TFrontOfficeCashierForm::lineEdited(LineKind kind, int row, int column)
{
    if (m_showing || !slipUnsettled())
        return;
    QTableWidget *grid = lineGrid(kind);
    QTableWidgetItem *code = grid->item(row, CodeColumn);
    QTableWidgetItem *cell = grid->item(row, column);
    if (!code || !cell)
        return;
    LineEdit edit;
    const QVariant value = cell->data(Qt::EditRole);
    switch (column) {
    case PriceColumn:
        // Prices and factors come back from the editor as doubles and are turned into money and a
        // rate.
        edit.price = MoneyOfWidget(value.toDouble());
        break;
    case QuantityColumn:
        edit.quantity = value.toLongLong();
        break;
    case FactorColumn:
        edit.factor = RateOfWidget(value.toDouble());
        break;
    case Employee1Column:
    case Employee2Column:
    case Employee3Column:
        // The employee index is the column's offset from the first employee column, 0 to 2.
        edit.employees.at(size_t(column - Employee1Column)) = value.toString().trimmed();
        break;
    default:
        return;
    }
    const qint64 id = code->data(LineIdRole).toLongLong();
    try {
        const Result<LineChange> changed = slips().updateLine(id, edit, memberPtr());
        if (!changed)
            MessageBox::refusal(this, changed);
        else if (changed->shortage)
            MessageBox::warn(this, SalesSlips::shortageText());
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    // Shown as stored; the grid keeps its rows, so the cursor stays put.
    reloadLines();
    storeEdits();
    grid->setCurrentCell(row, column);
}

// Writes an employee code into the current row's cell numbered which (0 to 2). The cell change
// reaches lineEdited like a typed edit.
void TFrontOfficeCashierForm::setEmployee(LineKind kind, int which, const QString &code)
{
    QTableWidget *grid = lineGrid(kind);
    const int row = grid->currentRow();
    if (row < 0 || which < 0 || which > 2)
        return;
    if (QTableWidgetItem *cell = grid->item(row, Employee1Column + which))
        cell->setData(Qt::EditRole, code);
}

// ---------------------------------------------------------------- settlement

void TFrontOfficeCashierForm::settleSlip()
{
    // Settles the shown slip. Current edits are stored and sent with the member and user. Core
    // prepares a payment plan, the payment window collects the payment, and core settles. The list
    // then refreshes on the settled slip and the follow-up runs.
    if (!m_slip)
        return;
    CommitOpenEditor(m_serviceGrid);
    CommitOpenEditor(m_productGrid);
    // Stored first, so settlement reads the header as it stands on screen.
    storeEdits();
    const SettleRequest request{edits(), m_member, m_ctx.userName};
    Settlement settlement(m_ctx.db, m_ctx.clock, config(), m_ctx.cardReader);
    UiInteraction ui(this);
    std::optional<Payment> payment;
    try {
        const Result<PaymentPlan> plan = settlement.prepare(request, ui);
        if (!plan) {
            // An empty refusal message means nothing to tell, and nothing is shown.
            if (!plan.message.isEmpty())
                MessageBox::refusal(this, plan);
            return;
        }
        // The payment window gets a card number only for a member of this shop; otherwise it gets
        // an empty one.
        const QString passwordCard =
            m_member && !m_member->otherShop ? m_member->cardNo : QString();
        TSYJSForm dialog(m_ctx, *plan, passwordCard, this);
        dialog.exec();
        payment = dialog.payment();
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
        return;
    }
    if (!payment) {
        // Nothing stored: the slip stays as it was, the drawer opens all
        // the same when the shop wants it.
        if (config().openCashDrawer)
            openDrawer();
        return;
    }
    Result<SettlementDone> done = Result<SettlementDone>::refuse(QString());
    try {
        done = settlement.settle(request, *payment, ui);
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
        return;
    }
    if (!done) {
        if (!done.message.isEmpty())
            MessageBox::refusal(this, done);
        return;
    }
    // The slip is settled, so it is no longer a slip to cancel on close.
    m_building = false;
    m_editsDirty = false;
    try {
        listSlips(slips().search(currentSearch()), done->dno);
        // If the current search does not list the settled slip, its header is read and shown
        // directly.
        if (!m_slip || m_slip->DNO != done->dno) {
            const Result<SlipHeader> settled = slips().header(done->dno);
            if (settled)
                showSlip(*settled);
        }
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    setBrowse();
    afterSettlement(*done);
}

// SMS, receipt and cash drawer after a settled sale. Each failure is only warned about.
void TFrontOfficeCashierForm::afterSettlement(const SettlementDone &done)
{
    // The sale is stored: what follows never undoes it; failures are told.
    UiInteraction ui(this);
    // Without an SMS gateway, no message is sent.
    if (m_ctx.smsGateway) {
        try {
            AutoMessage messages(m_ctx.db, ui, *m_ctx.smsGateway, config());
            SendSettlementMessage(messages, done);
        } catch (const DbError &e) {
            MessageBox::warn(this, u"短信未发送：%1"_s.arg(e.message()));
        }
    }
    try {
        const ReceiptMode mode = SalesReceiptMode(m_ctx.db);
        // Print mode prints, Ask prints on a yes, and any other mode prints nothing.
        const bool print = mode == ReceiptMode::Print ||
                           (mode == ReceiptMode::Ask && MessageBox::ask(this, PrintQuestion()));
        if (print) {
            const SalesReceiptInput input{done.dno, done.memberName, done.pointsShown,
                                          m_ctx.userName};
            const Result<ReceiptJob> job =
                SalesReceipt(m_ctx.db, m_ctx.clock, input, SalesReceiptUse::Settlement);
            const Result<void> printed =
                job ? PrintReceipt(m_ctx, *job) : Result<void>::refuse(job.message);
            if (!printed)
                MessageBox::warn(this, printed.message);
        }
    } catch (const DbError &e) {
        MessageBox::warn(this, e.message());
    }
    if (config().openCashDrawer)
        openDrawer();
}

// Reverses a settled slip once the administrator password is given. The slip is then reread, the
// list refreshed, and the slip shown again unless the list already shows it as no longer settled.
void TFrontOfficeCashierForm::reverseSlip()
{
    if (!m_slip)
        return;
    if (!m_slip->settled()) {
        MessageBox::error(this, SlipReversal::unsettledText());
        return;
    }
    // A wrong or withheld password stops here.
    if (!AskAdminPassword(m_ctx, this))
        return;
    const QString dno = m_slip->DNO;
    UiInteraction ui(this);
    try {
        const Result<ReversalDone> reversed =
            SlipReversal(m_ctx.db, m_ctx.clock, config(), m_ctx.cardReader).reverse(dno, ui);
        if (!reversed) {
            if (!reversed.message.isEmpty())
                MessageBox::refusal(this, reversed);
            return;
        }
        const Result<SlipHeader> slip = slips().header(dno);
        listSlips(slips().search(currentSearch()), dno);
        // The reread header is shown when nothing is shown, another slip is shown, or the shown
        // copy still reads as settled.
        if (slip && (!m_slip || m_slip->DNO != dno || m_slip->settled()))
            showSlip(*slip);
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
}

// Previews the receipt of the shown slip, settled or not, with the name in the customer field and
// the member's points, or 0 with no member.
void TFrontOfficeCashierForm::previewSlip()
{
    if (!m_slip)
        return;
    try {
        const SalesReceiptInput input{m_slip->DNO, m_customerName->text(),
                                      m_member ? m_member->points : 0, m_ctx.userName};
        const Result<ReceiptJob> job =
            SalesReceipt(m_ctx.db, m_ctx.clock, input, SalesReceiptUse::Preview);
        const Result<void> shown =
            job ? PreviewReceipt(m_ctx, *job, this) : Result<void>::refuse(job.message);
        if (!shown)
            MessageBox::refusal(this, shown);
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
}

// Without a cash drawer in the context, nothing happens.
void TFrontOfficeCashierForm::openDrawer()
{
    if (m_ctx.cashDrawer)
        OpenCashDrawer(*m_ctx.cashDrawer);
}

// Opens another window through the installed opener, then rereads the member on the slip.
void TFrontOfficeCashierForm::openNode(const QString &key)
{
    if (!m_openNode)
        return;
    m_openNode(key);
    // A deposit or an exchange may have changed the member on the slip.
    if (m_slip && m_member && !m_member->otherShop) {
        // Only a member of this shop is reread; a failed or empty answer keeps the panel as it
        // was.
        try {
            const Result<std::optional<MemberSnapshot>> again = slips().memberOf(*m_slip);
            if (again && *again)
                showMember(*again);
        } catch (const DbError &) {
            // The panel keeps the figures it had.
        }
    }
}

} // namespace velora
