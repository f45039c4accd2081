/*
 * Adds a member, edits one, or issues a card to an existing one, depending on the mode given to
 * the constructor. The constructor builds the personal, photo, card, page and sale panels, loads
 * the card types and then either proposes a code or loads the member. Picking a type fills the
 * read-only card fields and chooses which of the two tabs is shown. "确定" gathers everything into a
 * MemberEditorInput, writes a picked photo first, and hands the rest to CardIssuance::confirm. A
 * refusal removes that photo file and focuses the field the refusal names; a success with a card
 * sends the SMS and prints the receipt when those boxes are ticked.
 */
#include "ui/accounts/vip_info_add_form.h"

#include "core/accounts/member_photo.h"
#include "core/base/clock.h"
#include "core/cards/card_type_service.h"
#include "core/dictionary/dictionary.h"
#include "core/settings/app_config.h"
#include "core/settings/shop_settings.h"
#include "core/shell/shop_folder.h"
#include "core/sms/auto_message.h"
#include "devices/card_reader.h"
#include "ui/accounts/seller_boxes.h"
#include "ui/receipts/receipt_printer.h"
#include "ui/widgets/form_fields.h"
#include "ui/widgets/member_picture.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/optional_date_edit.h"
#include "ui/widgets/table_model.h"
#include "ui/widgets/ui_context.h"
#include "ui/widgets/ui_interaction.h"
#include "ui/widgets/widget_amounts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// JPEG quality on QImageWriter's 0–100 scale, used only when a picked photo is written to the shop
// folder.
constexpr int kJpegQuality = 75;
// The photo label's fixed size; pictures inside it are scaled to 4 px less each way, 128×156.
const QSize kPhotoSize(132, 160);

// The SMS step names its one notice "提示"; everything else is "信息提示".
class IssueInteraction : public UiInteraction
{
public:
    // The parent is held in a QPointer, which becomes null once that widget is destroyed.
    explicit IssueInteraction(QWidget *parent) : UiInteraction(parent), m_parent(parent) {}
    void inform(const QString &text) override
    {
        // The notice is matched by its exact text, so only AutoMessage's no-phone notice gets the
        // "提示" title; every other text goes to the base interaction.
        if (text == AutoMessage::noPhoneText())
            MessageBox::info(m_parent, text, u"提示"_s);
        else
            UiInteraction::inform(text);
    }

private:
    QPointer<QWidget> m_parent;
};

// label: field pairs in a grid, `columns` pairs to a row.
void putRow(QGridLayout *grid, int row, int pair, const QString &caption, QWidget *field,
            QWidget *parent, int span = 1)
{
    // A new label is made on each call and tied to the field as its buddy.
    auto *label = new QLabel(caption, parent);
    label->setBuddy(field);
    // Each pair takes two grid columns: pair 0 uses columns 0–1 and pair 1 uses columns 2–3. A
    // field with span 3 at pair 0 covers columns 1–3, the full width of a two-pair row.
    grid->addWidget(label, row, pair * 2, Qt::AlignRight);
    grid->addWidget(field, row, pair * 2 + 1, 1, span);
}

} // namespace

// In New mode the member id is forced to 0, whatever id was passed.
TVipInfoAddForm::TVipInfoAddForm(UiContext &ctx, Mode mode, qint64 memberId, QWidget *parent)
    : TBaseForm(parent), m_ctx(ctx), m_mode(mode), m_memberId(mode == Mode::New ? 0 : memberId)
{
    setObjectName(u"TVipInfoAddForm"_s);
    setWindowTitle(mode == Mode::New    ? u"增加会员信息"_s
                   : mode == Mode::Edit ? u"修改会员信息"_s
                                        : u"会员办卡"_s);

    auto *top = new QHBoxLayout;
    top->addWidget(buildPersonal(), 1);
    top->addWidget(buildPhoto());
    auto *middle = new QHBoxLayout;
    middle->addWidget(buildCard(), 1);
    middle->addWidget(buildPages(), 1);
    contentLayout()->addLayout(top);
    contentLayout()->addLayout(middle, 1);
    contentLayout()->addWidget(buildSale());
    // The confirm buttons call confirm(), which does all the checking and storing.
    contentLayout()->addLayout(makeConfirmButtons([this] { confirm(); }));

    // The types are loaded before the signal is connected, so filling the combo does not run
    // chooseCardType while the form is half built.
    loadCardTypes();
    connect(m_cardTypeBox, &QComboBox::currentIndexChanged, this, [this] { chooseCardType(); });
    connect(m_issue, &QCheckBox::toggled, this, [this](bool on) { setIssuing(on); });

    // A database error here is reported once, and the form stays open with whatever had been
    // filled before the error.
    try {
        // A setting ticks its box only when it is exactly "1"; any other value leaves the box
        // unticked.
        m_sms->setChecked(GetSetting(ctx.db, u"STSMS2"_s) == u"1");
        m_print->setChecked(GetSetting(ctx.db, u"PT_SY"_s) == u"1");
        MemberService members(ctx.db, ctx.clock);
        if (mode == Mode::New) {
            // A new member gets a proposed code, the current time as the registration time, and
            // the no-photo picture.
            m_code->setText(members.proposeCode());
            m_registered = ctx.clock.now();
            showPhoto({});
        } else {
            // Edit and issue modes fill the form from the stored member, and loadMember also sets
            // m_registered.
            loadMember(m_memberId);
        }
        // Ticking the box emits toggled, which enables the card and sale fields through
        // setIssuing.
        if (mode != Mode::Edit)
            m_issue->setChecked(true);
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    // This runs after the try block, so the registration field is filled even when loading failed.
    m_registeredEdit->setText(m_registered.toString(u"yyyy-MM-dd HH:mm:ss"_s));
    // This is called again because toggled never fires when the box stays unticked, as in Edit
    // mode or after an error.
    setIssuing(m_issue->isChecked());

    // Hidden widgets are left out of Tab order, while disabled ones stay visible as read-only
    // values.
    if (mode == Mode::Edit) {
        // Details only: no amounts, no card, nothing to print or send.
        for (QWidget *w : std::initializer_list<QWidget *>{m_received, m_receivedLabel, m_deposit,
                                                           m_depositLabel, m_issue, m_print, m_sms})
            w->hide();
        for (QWidget *w :
             std::initializer_list<QWidget *>{m_cardNo, m_cardPwd, m_cardTypeBox, m_sellers})
            w->setEnabled(false);
    }
    resize(920, 660);
    m_name->setFocus();
}

// The sex combo starts with a blank entry whose data is empty; a stored code that is not in the
// dictionary falls back to it.
QWidget *TVipInfoAddForm::buildPersonal()
{
    auto *group = new QGroupBox(u"顾客信息"_s, this);
    m_code = NamedLineEdit(u"顾客编码："_s, group);
    m_name = NamedLineEdit(u"顾客姓名："_s, group);
    m_sex = new QComboBox(group);
    m_sex->setAccessibleName(u"顾客性别："_s);
    m_sex->addItem(QString(), QString());
    // Dictionary entries are shown by name and stored by code, which becomes Member::SEX in
    // collect().
    try {
        for (const DictEntry &entry : Dictionary(m_ctx.db).entries(Dict::Sex))
            m_sex->addItem(entry.name, entry.code);
    } catch (const DbError &) {
        // An unreadable list stays empty; "确定" reports the database itself.
    }
    // An unset birthday is allowed; confirm() only refuses text that is typed but is not a date.
    m_birth = new OptionalDateEdit(group);
    m_birth->setAccessibleName(u"出生日期："_s);
    // Most customers were born a generation back, not this month.
    m_birth->setEmptyPage(m_ctx.clock.today().addYears(-30));
    m_qq = NamedLineEdit(u"QQ/MSN  ："_s, group);
    m_tel = NamedLineEdit(u"联系电话："_s, group);
    m_mail = NamedLineEdit(u"电子邮箱："_s, group);
    m_plate = NamedLineEdit(u"车牌号码："_s, group);
    m_idCard = NamedLineEdit(u"身份证号："_s, group);
    m_registeredEdit = NamedLineEdit(u"登记日期："_s, group, true);
    m_address = NamedLineEdit(u"顾客地址："_s, group);
    m_remark = NamedLineEdit(u"备注信息："_s, group);

    auto *grid = new QGridLayout(group);
    putRow(grid, 0, 0, u"顾客编码："_s, m_code, group);
    putRow(grid, 0, 1, u"顾客姓名："_s, m_name, group);
    putRow(grid, 1, 0, u"顾客性别："_s, m_sex, group);
    putRow(grid, 1, 1, u"出生日期："_s, m_birth, group);
    putRow(grid, 2, 0, u"QQ/MSN  ："_s, m_qq, group);
    putRow(grid, 2, 1, u"联系电话："_s, m_tel, group);
    putRow(grid, 3, 0, u"电子邮箱："_s, m_mail, group);
    putRow(grid, 3, 1, u"车牌号码："_s, m_plate, group);
    putRow(grid, 4, 0, u"身份证号："_s, m_idCard, group);
    putRow(grid, 4, 1, u"登记日期："_s, m_registeredEdit, group);
    putRow(grid, 5, 0, u"顾客地址："_s, m_address, group, 3);
    putRow(grid, 6, 0, u"备注信息："_s, m_remark, group, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return group;
}

// The photo can be picked by clicking the label, through eventFilter, or with "选择"; both paths end
// in pickPhoto().
QWidget *TVipInfoAddForm::buildPhoto()
{
    auto *panel = new QWidget(this);
    m_photo = new QLabel(panel);
    m_photo->setObjectName(u"photo"_s);
    m_photo->setAccessibleName(u"照片"_s);
    m_photo->setFixedSize(kPhotoSize);
    m_photo->setFrameShape(QFrame::Box);
    m_photo->setAlignment(Qt::AlignCenter);
    m_photo->setCursor(Qt::PointingHandCursor);
    m_photo->setToolTip(u"单击选择照片"_s);
    m_photo->installEventFilter(this);
    auto *choose = new QPushButton(u"选择"_s, panel);
    choose->setAccessibleName(u"选择"_s);
    // With auto-default off, pressing Enter in a field of the dialog does not press this button.
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, [this] { pickPhoto(); });
    // There is no camera to take a picture with.
    auto *camera = new QPushButton(u"拍照"_s, panel);
    camera->setAccessibleName(u"拍照"_s);
    camera->setAutoDefault(false);
    // The camera button is shown but always disabled.
    camera->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(choose);
    buttons->addWidget(camera);
    // The buttons at the foot, level with the last row of the details: Tab
    // reaches them after the details.
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(m_photo, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addLayout(buttons);
    return panel;
}

// Everything below the type combo is filled by chooseCardType() and cleared when no type is
// chosen.
QWidget *TVipInfoAddForm::buildCard()
{
    auto *group = new QGroupBox(u"会员卡信息"_s, this);
    m_cardNo = NamedLineEdit(u"会员卡号："_s, group);
    m_cardPwd = NamedLineEdit(u"设置密码："_s, group);
    m_cardPwd->setEchoMode(QLineEdit::Password);
    m_cardTypeBox = new QComboBox(group);
    m_cardTypeBox->setAccessibleName(u"会员卡名称："_s);
    m_kind = NamedLineEdit(u"会员卡类型："_s, group, true);
    m_validity = NamedLineEdit(u"卡有效期："_s, group, true);
    m_faceValue = NamedLineEdit(u"卡面值："_s, group, true);

    auto *grid = new QGridLayout(group);
    putRow(grid, 0, 0, u"会员卡号："_s, m_cardNo, group);
    putRow(grid, 1, 0, u"设置密码："_s, m_cardPwd, group);
    putRow(grid, 2, 0, u"会员卡名称："_s, m_cardTypeBox, group);
    putRow(grid, 3, 0, u"会员卡类型："_s, m_kind, group);
    putRow(grid, 4, 0, u"卡有效期："_s, m_validity, group);
    putRow(grid, 5, 0, u"卡面值："_s, m_faceValue, group);
    grid->setColumnStretch(1, 1);
    // The stretch row below the last field keeps the rows packed at the top of the group.
    grid->setRowStretch(6, 1);
    return group;
}

// Builds two tabs, stored-value/discount/points and counted items; chooseCardType() keeps exactly
// one of them visible.
QWidget *TVipInfoAddForm::buildPages()
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(u"cardPages"_s);
    // Only the page of the chosen kind is shown: its tab is a title, not a choice.
    m_pages->tabBar()->setFocusPolicy(Qt::NoFocus);

    auto *values = new QWidget(m_pages);
    m_serviceDiscount = NamedLineEdit(u"服务消费折扣："_s, values, true);
    m_productDiscount = NamedLineEdit(u"产品消费折扣："_s, values, true);
    m_openingPoints = NamedLineEdit(u"开卡送积分："_s, values, true);
    m_servicePoints = NamedLineEdit(u"服务积分比率："_s, values, true);
    m_productPoints = NamedLineEdit(u"产品积分比率："_s, values, true);
    // This label has no colon because it reads as a sentence with the unit label after the field:
    // "每充值存款 N 元积一分".
    m_depositPoints = NamedLineEdit(u"每充值存款"_s, values, true);
    auto *grid = new QGridLayout(values);
    putRow(grid, 0, 0, u"服务消费折扣："_s, m_serviceDiscount, values);
    putRow(grid, 1, 0, u"产品消费折扣："_s, m_productDiscount, values);
    putRow(grid, 2, 0, u"开卡送积分："_s, m_openingPoints, values);
    putRow(grid, 3, 0, u"服务积分比率："_s, m_servicePoints, values);
    // The unit labels sit in column 2, right after the field of that row.
    grid->addWidget(new QLabel(u"%"_s, values), 3, 2);
    putRow(grid, 4, 0, u"产品积分比率："_s, m_productPoints, values);
    grid->addWidget(new QLabel(u"%"_s, values), 4, 2);
    putRow(grid, 5, 0, u"每充值存款"_s, m_depositPoints, values);
    grid->addWidget(new QLabel(u"元积一分"_s, values), 5, 2);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(1, 1);

    auto *counted = new QWidget(m_pages);
    m_itemModel = new TableModel(counted);
    // The grid shows the item name, the uses and the price per use; the JCXM code column filled by
    // showCountedItems is kept in the table but not shown.
    m_itemModel->setColumns({{u"JCXM_C"_s, u"计次项目"_s},
                             {u"YC"_s, u"可用次数"_s, TableModel::Format::Integer},
                             {u"JG"_s, u"单次价格"_s, TableModel::Format::Money}});
    m_itemGrid = new QTableView(counted);
    m_itemGrid->setObjectName(u"countedItems"_s);
    m_itemGrid->setAccessibleName(u"计次项目"_s);
    m_itemGrid->setModel(m_itemModel);
    m_itemGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_itemGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_itemGrid->verticalHeader()->hide();
    m_itemGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_usesTotal = new QLabel(counted);
    m_usesTotal->setObjectName(u"usesTotal"_s);
    auto *countedLayout = new QVBoxLayout(counted);
    countedLayout->addWidget(m_itemGrid, 1);
    countedLayout->addWidget(m_usesTotal);

    m_pages->addTab(values, u"储值/折扣/积分卡信息"_s);
    m_pages->addTab(counted, u"计次卡信息"_s);
    // The counted tab stays hidden until a counted type is chosen, and the empty list sets the
    // footer to a total of 0.
    m_pages->setTabVisible(1, false);
    showCountedItems({});
    return m_pages;
}

// The amount labels are built here rather than by putRow so that Edit mode can hide them together
// with their boxes.
QWidget *TVipInfoAddForm::buildSale()
{
    auto *group = new QGroupBox(u"销售信息"_s, this);
    m_sellers = new SellerBoxes(m_ctx, group);
    m_received = AmountBox(u"实收金额："_s, group);
    m_deposit = AmountBox(u"存款金额："_s, group);
    m_receivedLabel = new QLabel(u"实收金额："_s, group);
    m_receivedLabel->setBuddy(m_received);
    m_depositLabel = new QLabel(u"存款金额："_s, group);
    m_depositLabel->setBuddy(m_deposit);
    m_issue = new QCheckBox(u"办理会员卡"_s, group);
    m_issue->setAccessibleName(u"办理会员卡"_s);
    m_print = new QCheckBox(u"打印开卡小票"_s, group);
    m_print->setAccessibleName(u"打印开卡小票"_s);
    m_sms = new QCheckBox(u"发送短信"_s, group);
    m_sms->setAccessibleName(u"发送短信"_s);

    auto *amounts = new QHBoxLayout;
    amounts->addWidget(m_receivedLabel);
    amounts->addWidget(m_received);
    amounts->addSpacing(16);
    amounts->addWidget(m_depositLabel);
    amounts->addWidget(m_deposit);
    amounts->addSpacing(24);
    amounts->addWidget(m_issue);
    amounts->addWidget(m_print);
    amounts->addWidget(m_sms);
    amounts->addStretch(1);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(m_sellers);
    layout->addLayout(amounts);
    return group;
}

// Returns the first child, in findChildren order, whose accessible name equals `label`, or nullptr
// if none matches.
QWidget *TVipInfoAddForm::field(const QString &label) const
{
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w->accessibleName() == label)
            return w;
    }
    return nullptr;
}

// The leading blank entry has an empty code and stands for "no type chosen".
void TVipInfoAddForm::loadCardTypes()
{
    m_cardTypeBox->addItem(QString(), QString());
    try {
        const Table types = CardTypeService(m_ctx.db).enabled();
        for (int r = 0; r < types.rowCount(); ++r)
            m_cardTypeBox->addItem(types.value(r, u"NAME").toString(),
                                   types.value(r, u"BM").toString());
    } catch (const DbError &) {
        // No types to offer; "确定" then asks for one.
    }
}

// If the member is gone, only an error is shown and the form keeps its empty fields.
void TVipInfoAddForm::loadMember(qint64 id)
{
    MemberService members(m_ctx.db, m_ctx.clock);
    const std::optional<Member> m = members.load(id);
    if (!m) {
        MessageBox::error(this, u"该顾客已被删除，请刷新列表"_s);
        return;
    }
    // The loaded member is kept as the base for collect(), so stored fields that the form does not
    // show are written back unchanged.
    m_loaded = *m;
    m_registered = m->MDATE;
    m_code->setText(m->BM);
    m_name->setText(m->NAME);
    // A sex code that is not in the combo selects the blank first entry instead of leaving the old
    // choice.
    const int sex = m_sex->findData(m->SEX);
    m_sex->setCurrentIndex(sex >= 0 ? sex : 0);
    m_birth->setDate(m->BDAY);
    m_qq->setText(m->QQ);
    m_tel->setText(m->TEL);
    m_mail->setText(m->MAIL);
    m_plate->setText(m->POSTCODE);
    m_idCard->setText(m->IDCARD);
    m_address->setText(m->ADDR);
    m_remark->setText(m->SM);
    const QString photo = MemberPhoto::safePath(m_ctx.folder.root(), m->photo);
    m_photo->setPixmap(MemberPicture(photo, kPhotoSize - QSize(4, 4)));

    // Only Edit mode shows the member's current card; the issue mode leaves the card fields free
    // for the new card.
    if (m_mode == Mode::Edit) {
        m_cardNo->setText(m->CARDNO);
        if (!m->HYCARD.isEmpty()) {
            int at = m_cardTypeBox->findData(m->HYCARD);
            // A type no longer offered is still the one the member holds.
            if (at < 0) {
                const std::optional<CardType> held = CardTypeService(m_ctx.db).find(m->HYCARD);
                m_cardTypeBox->addItem(held ? held->NAME : m->HYCARD, m->HYCARD);
                at = m_cardTypeBox->count() - 1;
            }
            m_cardTypeBox->setCurrentIndex(at);
            // This is called directly because setCurrentIndex emits no signal when the index does
            // not change.
            chooseCardType();
        }
    }
    // What the member holds, not what a new card of the type would get.
    showCountedItems(members.countedItems(m->BM));
}

// Fills the card fields from the chosen type; an empty or unknown choice, or a database error,
// clears them all.
void TVipInfoAddForm::chooseCardType()
{
    const QString code = m_cardTypeBox->currentData().toString();
    try {
        m_cardType = CardIssuance(m_ctx.db, m_ctx.clock).cardType(code);
    } catch (const DbError &e) {
        m_cardType.reset();
        MessageBox::error(this, e.message());
    }
    // Decides which tab and which amount boxes are shown.
    const bool counted = m_cardType && m_cardType->isCounted();
    if (!m_cardType) {
        for (QLineEdit *e : {m_kind, m_validity, m_faceValue, m_serviceDiscount, m_productDiscount,
                             m_openingPoints, m_servicePoints, m_productPoints, m_depositPoints})
            e->clear();
        showCountedItems({});
    } else {
        const CardType &t = m_cardType->type;
        m_kind->setText(m_cardType->kindName);
        m_validity->setText(QString::number(t.VM));
        m_faceValue->setText(t.MZ.toString());
        m_serviceDiscount->setText(t.FWZK.toString());
        m_productDiscount->setText(t.CPZK.toString());
        m_openingPoints->setText(QString::number(t.ZSJF));
        m_servicePoints->setText(t.FWJF.toString());
        m_productPoints->setText(t.CPJF.toString());
        m_depositPoints->setText(t.CKJF.toShortest());
        showCountedItems(m_cardType->items);
        // The face value is what the customer pays and, for a card that holds
        // money, what it opens with. A counted card's box is only hidden: its
        // value is not used.
        m_received->setValue(WidgetValue(t.MZ));
        m_deposit->setValue(WidgetValue(t.MZ));
    }
    // The new tab is shown and selected before the other is hidden, so at no moment are both tabs
    // hidden.
    m_pages->setTabVisible(counted ? 1 : 0, true);
    m_pages->setCurrentIndex(counted ? 1 : 0);
    m_pages->setTabVisible(counted ? 0 : 1, false);
    // In Edit mode the constructor has already hidden the deposit box, so it is left hidden here.
    if (m_mode != Mode::Edit) {
        m_deposit->setVisible(!counted);
        m_depositLabel->setVisible(!counted);
    }
}

// A row whose display name JCXM_C is empty shows the JCXM code instead. The footer sums YC over
// all rows: items with 10 and 5 uses give "可用次数合计：15".
void TVipInfoAddForm::showCountedItems(const QVector<CountedItem> &items)
{
    Table rows(QStringList{u"JCXM"_s, u"JCXM_C"_s, u"YC"_s, u"JG"_s});
    qint64 total = 0;
    for (const CountedItem &item : items) {
        rows.appendRow(
            {item.JCXM, item.JCXM_C.isEmpty() ? item.JCXM : item.JCXM_C, item.YC, item.JG.toDb()});
        total += item.YC;
    }
    m_itemModel->setTable(rows);
    m_usesTotal->setText(u"可用次数合计：%1"_s.arg(total));
}

// Enables or disables every card and sale input except the SMS box; in Edit mode the constructor
// has already fixed these states, so nothing changes.
void TVipInfoAddForm::setIssuing(bool on)
{
    if (m_mode == Mode::Edit)
        return;
    for (QWidget *w : std::initializer_list<QWidget *>{m_cardNo, m_cardPwd, m_cardTypeBox,
                                                       m_sellers, m_received, m_deposit, m_print})
        w->setEnabled(on);
}

// A mouse release on the photo opens the picker and is consumed; every other event goes to the
// base form.
bool TVipInfoAddForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_photo && event->type() == QEvent::MouseButtonRelease) {
        pickPhoto();
        return true;
    }
    return TBaseForm::eventFilter(watched, event);
}

// Cancelling the dialog returns an empty path and changes nothing. Auto-transform applies the
// orientation stored in the image file. An unreadable file keeps the earlier pick.
void TVipInfoAddForm::pickPhoto()
{
    const QString path = QFileDialog::getOpenFileName(
        this, u"选择照片"_s, QString(), u"图片文件 (*.jpg *.jpeg *.png *.bmp *.gif)"_s);
    if (path.isEmpty())
        return;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        MessageBox::error(this, u"无法读取图片：%1"_s.arg(reader.errorString()));
        return;
    }
    setPickedPhoto(image);
}

void TVipInfoAddForm::setPickedPhoto(const QImage &image)
{
    // The full image is kept for saving at confirm time; only the shown copy is scaled.
    m_picked = image;
    showPhoto(QPixmap::fromImage(image));
}

void TVipInfoAddForm::showPhoto(const QPixmap &picture)
{
    // A null picture shows the no-photo placeholder instead.
    if (!picture.isNull()) {
        m_photo->setPixmap(picture.scaled(kPhotoSize - QSize(4, 4), Qt::KeepAspectRatio,
                                          Qt::SmoothTransformation));
        return;
    }
    m_photo->setPixmap(NoPhotoPicture(kPhotoSize - QSize(4, 4)));
}

// Starts from the loaded member, or an empty one when creating, so fields without an input keep
// their stored values.
MemberEditorInput TVipInfoAddForm::collect() const
{
    MemberEditorInput in;
    Member &m = in.member;
    m = m_loaded;
    m.id = m_memberId;
    m.BM = m_code->text();
    m.NAME = m_name->text();
    m.SEX = m_sex->currentData().toString();
    // An empty birthday is stored as an invalid QDate.
    m.BDAY = m_birth->date().value_or(QDate());
    m.QQ = m_qq->text();
    m.TEL = m_tel->text();
    m.MAIL = m_mail->text();
    m.POSTCODE = m_plate->text();
    m.IDCARD = m_idCard->text();
    m.ADDR = m_address->text();
    m.SM = m_remark->text();
    m.MDATE = m_registered;
    // In Edit mode the loaded card number and type are kept, because those inputs are disabled.
    if (m_mode != Mode::Edit) {
        m.CARDNO = m_cardNo->text();
        m.HYCARD = m_cardTypeBox->currentData().toString();
    }
    // Edit mode never issues a card, whatever the hidden box holds.
    in.issueCard = m_mode != Mode::Edit && m_issue->isChecked();
    in.cardPassword = m_cardPwd->text();
    in.received = MoneyOfWidget(m_received->value());
    in.deposit = MoneyOfWidget(m_deposit->value());
    in.sellers = m_sellers->sellers();
    return in;
}

// Turns the field named in a refusal into the input that holds it; an unknown name leaves focus
// where it is.
void TVipInfoAddForm::focusField(const QString &column)
{
    QWidget *to = nullptr;
    if (column == u"BM")
        to = m_code;
    else if (column == u"NAME")
        to = m_name;
    else if (column == u"CARDNO")
        to = m_cardNo;
    else if (column == u"HYCARD")
        to = m_cardTypeBox;
    else if (column == u"received")
        to = m_received;
    else if (column == u"deposit")
        to = m_deposit;
    else if (column.startsWith(u"SALE_MAN"))
        to = m_sellers->box(qBound(1, column.mid(8).toInt(), 4) - 1);
    if (!to)
        return;
    to->setFocus();
    if (auto *e = qobject_cast<QLineEdit *>(to))
        e->selectAll();
}

// Returns the relative path that is stored in the member row, or an empty string after reporting a
// write failure.
QString TVipInfoAddForm::savePickedPhoto(const QString &code)
{
    const QString relative = MemberPhoto::relativeFileName(code, m_ctx.clock.now());
    const QString path = QDir(m_ctx.folder.root()).filePath(relative);
    // The folder for the file is created first, since the writer does not create missing
    // directories.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImageWriter writer(path, "jpg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(m_picked)) {
        MessageBox::error(this, u"照片保存失败：%1"_s.arg(writer.errorString()));
        return {};
    }
    return relative;
}

// The order matters: the birthday check and the photo write both come before anything is stored,
// so a refusal leaves no member row behind, and the photo file is removed again.
void TVipInfoAddForm::confirm()
{
    // A typed birthday that is no date is refused, never stored as none.
    if (!m_birth->hasValidInput()) {
        MessageBox::error(this, m_birth->refusal());
        m_birth->setFocus();
        return;
    }
    MemberEditorInput in = collect();
    QString newPhoto;
    if (!m_picked.isNull()) {
        newPhoto = savePickedPhoto(in.member.BM);
        // A photo that could not be written stops the whole confirm.
        if (newPhoto.isEmpty())
            return;
        in.member.photo = newPhoto;
    }

    // The form's interaction goes to the issuance, so its notices and questions appear over this
    // dialog.
    IssueInteraction ui(this);
    CardIssuance issuance(m_ctx.db, m_ctx.clock, m_ctx.cardReader);
    const Result<MemberEditorOutcome> out = issuance.confirm(m_mode, in, ui, m_ctx.userName);
    if (!out) {
        // The member was not stored, so the photo written just before is deleted.
        if (!newPhoto.isEmpty())
            QFile::remove(QDir(m_ctx.folder.root()).filePath(newPhoto));
        MessageBox::refusal(this, out);
        focusField(out.field);
        return;
    }
    // OpenMemberEditor reads this id to tell whether anything was stored.
    m_storedId = out->memberId;
    // A card is present only when one was issued.
    if (out->card)
        afterIssue(*out->card);
    MessageBox::info(this, u"操作成功"_s);
    accept();
}

void TVipInfoAddForm::afterIssue(const IssuedCard &card)
{
    // The issue is stored: nothing here undoes it, a failure is only told.
    if (m_sms->isChecked() && m_ctx.smsGateway) {
        // Used when the context has no config, so AutoMessage always gets one.
        const AppConfig none;
        IssueInteraction ui(this);
        try {
            // Only database errors are caught here, and each one becomes a warning.
            AutoMessage(m_ctx.db, ui, *m_ctx.smsGateway, m_ctx.config ? *m_ctx.config : none)
                .afterCardIssue(true, card.phone, card.cardTypeName, card.serviceDiscount,
                                card.credited);
        } catch (const DbError &e) {
            MessageBox::warn(this, u"短信未发送：%1"_s.arg(e.message()));
        }
    }
    if (m_print->isChecked()) {
        // A receipt that cannot be built is turned into a print failure, so a single warning
        // covers both cases.
        const Result<ReceiptJob> job = CardIssuance(m_ctx.db, m_ctx.clock).openingReceipt(card);
        const Result<void> printed =
            job ? PrintReceipt(m_ctx, *job) : Result<void>::refuse(job.message);
        if (!printed)
            MessageBox::warn(this, printed.message);
    }
}

// Checks in the database before building the form: an issue must be allowed for the member, and an
// edit needs a member that still exists. Returns true only when the dialog was accepted and a
// member id was stored.
bool OpenMemberEditor(UiContext &ctx, QWidget *parent, MemberService::EditorMode mode,
                      qint64 memberId)
{
    if (mode != MemberService::EditorMode::New) {
        try {
            MemberService members(ctx.db, ctx.clock);
            if (mode == MemberService::EditorMode::IssueToExisting) {
                const Result<void> allowed = members.checkIssueToExisting(memberId);
                if (!allowed) {
                    MessageBox::refusal(parent, allowed);
                    return false;
                }
            } else if (!members.load(memberId)) {
                MessageBox::error(parent, u"该顾客已被删除，请刷新列表"_s);
                return false;
            }
        } catch (const DbError &e) {
            MessageBox::error(parent, e.message());
            return false;
        }
    }
    TVipInfoAddForm form(ctx, mode, memberId, parent);
    // exec() runs the form modally, and the stored id is read after the dialog closes.
    return form.exec() == QDialog::Accepted && form.storedId() != 0;
}

} // namespace velora
