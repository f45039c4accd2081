/*
 * The window for one card use after issuance. The constructor builds a search row, a read-only
 * member group and, for password change, replacement, renewal and type change, a group of the
 * use's own inputs. It then adds either a lone "退出" button, when the use has no confirm caption,
 * or a confirm button that starts disabled. A search through CardOperations::find goes through
 * showHolder, which stores m_holder, fills the member group and enables confirm; editing the
 * number afterwards clears all three. confirm calls runConfirmed, which picks the CardOperations
 * call for m_use and accepts the dialog only when that call succeeds.
 */
#include "ui/accounts/vip_other_feature_form.h"

#include "core/base/clock.h"
#include "core/cards/card_type_service.h"
#include "devices/card_reader.h"
#include "ui/accounts/member_card_read.h"
#include "ui/widgets/admin_pwd_check_form.h"
#include "ui/widgets/form_fields.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"
#include "ui/widgets/ui_interaction.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

QLineEdit *passwordEdit(const QString &label, QWidget *parent)
{
    // The third argument is false here, as for the editable card number; the read-only member
    // values pass true.
    QLineEdit *e = NamedLineEdit(label, parent, false);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

// A label and its field at the given pair of grid columns; a unit after the
// field ("次", "月") when given.
void putPair(QGridLayout *grid, int row, int pair, const QString &caption, QWidget *field,
             const QString &unit = {})
{
    auto *label = new QLabel(caption, grid->parentWidget());
    label->setBuddy(field);
    // Each pair takes three columns: label at 3*pair, field at 3*pair+1, unit at 3*pair+2. For
    // example, pair 1 puts its label in column 3, its field in 4 and its unit in 5, so column 2 is
    // the gap between pairs that the callers widen to 16.
    grid->addWidget(label, row, pair * 3, Qt::AlignRight);
    grid->addWidget(field, row, pair * 3 + 1);
    if (!unit.isEmpty())
        grid->addWidget(new QLabel(unit, grid->parentWidget()), row, pair * 3 + 2);
}

bool isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    // Keypad Enter carries KeypadModifier, so that flag is masked out; Shift+Enter or Ctrl+Enter
    // are not counted.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool showsStatus(CardUse use)
{
    // Only these four uses get the extra row with status and remaining uses; every other use shows
    // the eight base values.
    return use == CardUse::Replacement || use == CardUse::Cancellation ||
           use == CardUse::LossReport || use == CardUse::Activation;
}

} // namespace

TVIPOtherFeatureForm::TVIPOtherFeatureForm(UiContext &ctx, CardUse use, const QString &cardNo,
                                           QWidget *parent)
    : TBaseForm(parent), m_ctx(ctx), m_use(use), m_initialCardNo(cardNo.trimmed())
{
    // The caption becomes the title, and an empty confirmCaption picks the single-button layout
    // below.
    const CardUseInfo &info = CardOperations::info(use);
    setObjectName(u"TVIPOtherFeatureForm"_s);
    setWindowTitle(info.caption);

    // The search row.
    auto *searchRow = new QHBoxLayout;
    auto *cardLabel = new QLabel(u"会员卡号："_s, this);
    m_cardNo = NamedLineEdit(u"会员卡号："_s, this, false);
    m_cardNo->setObjectName(u"cardNo"_s);
    cardLabel->setBuddy(m_cardNo);
    // The filter catches Enter in the number so it searches instead of reaching the dialog's
    // default button.
    m_cardNo->installEventFilter(this);
    auto *find = new QPushButton(u"查询"_s, this);
    find->setAccessibleName(u"查询"_s);
    // Not auto-default, so Enter never presses "查询" through the dialog; Enter is handled only by
    // the event filter.
    find->setAutoDefault(false);
    connect(find, &QPushButton::clicked, this, [this] { search(); });
    m_readCard = new QPushButton(u"IC读卡(F12)"_s, this);
    m_readCard->setAccessibleName(u"IC读卡(F12)"_s);
    m_readCard->setAutoDefault(false);
    // Enabled only with a chip reader; the F12 shortcut below calls readCard regardless.
    m_readCard->setEnabled(ctx.cardReader && ctx.cardReader->hasChipReader());
    connect(m_readCard, &QPushButton::clicked, this, [this] { readCard(); });
    // F12 also at a desk without a reader, which then says so.
    auto *f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(f12, &QShortcut::activated, this, [this] { readCard(); });
    searchRow->addWidget(cardLabel);
    searchRow->addWidget(m_cardNo, 1);
    searchRow->addWidget(find);
    searchRow->addWidget(m_readCard);
    contentLayout()->addLayout(searchRow);
    contentLayout()->addWidget(buildMember());
    // buildUse returns null for uses without inputs of their own, which then show only the member
    // group.
    if (QWidget *own = buildUse())
        contentLayout()->addWidget(own);
    contentLayout()->addStretch(1);

    if (info.confirmCaption.isEmpty()) {
        // The enquiry only shows: "退出" is its one button.
        auto *quit = new QPushButton(u"退出"_s, this);
        quit->setAccessibleName(u"退出"_s);
        quit->setAutoDefault(false);
        connect(quit, &QPushButton::clicked, this, &QDialog::reject);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(quit);
        contentLayout()->addLayout(buttons);
    } else {
        contentLayout()->addLayout(makeConfirmButtons([this] { confirm(); }, info.confirmCaption));
        m_confirm = confirmButton();
        // Only showHolder enables it, and only when a member was found.
        m_confirm->setEnabled(false);
    }

    // A number typed after a search is not the member found: nothing to
    // confirm until it is searched.
    connect(m_cardNo, &QLineEdit::textEdited, this, [this] {
        // The comparison is trimmed, so adding spaces around the found number keeps the member.
        if (m_holder && m_cardNo->text().trimmed() != m_holder->member.CARDNO.trimmed())
            showHolder(std::nullopt);
    });

    // setText emits textChanged but not textEdited, so the clearing lambda above is not triggered;
    // the search itself waits for showEvent.
    m_cardNo->setText(m_initialCardNo);
    resize(620, 0);
    m_cardNo->setFocus();
}

QWidget *TVIPOtherFeatureForm::buildMember()
{
    auto *group = new QGroupBox(u"会员信息"_s, this);
    m_name = NamedLineEdit(u"会员姓名："_s, group, true);
    m_tel = NamedLineEdit(u"电话号码："_s, group, true);
    m_sex = NamedLineEdit(u"会员性别："_s, group, true);
    m_idCard = NamedLineEdit(u"身份证号："_s, group, true);
    m_points = NamedLineEdit(u"会员积分："_s, group, true);
    m_registered = NamedLineEdit(u"登记日期："_s, group, true);
    m_cardName = NamedLineEdit(u"卡名称："_s, group, true);
    m_balance = NamedLineEdit(u"卡余额："_s, group, true);
    // Points and balance are numbers and are right-aligned.
    for (QLineEdit *e : {m_points, m_balance})
        e->setAlignment(Qt::AlignRight);

    auto *grid = new QGridLayout(group);
    putPair(grid, 0, 0, u"会员姓名："_s, m_name);
    putPair(grid, 0, 1, u"电话号码："_s, m_tel);
    putPair(grid, 1, 0, u"会员性别："_s, m_sex);
    putPair(grid, 1, 1, u"身份证号："_s, m_idCard);
    putPair(grid, 2, 0, u"会员积分："_s, m_points);
    putPair(grid, 2, 1, u"登记日期："_s, m_registered);
    putPair(grid, 3, 0, u"卡名称："_s, m_cardName);
    putPair(grid, 3, 1, u"卡余额："_s, m_balance);
    // Outside these uses m_status and m_uses stay null, and showHolder's text helper skips null
    // edits.
    if (showsStatus(m_use)) {
        m_status = NamedLineEdit(u"卡状态："_s, group, true);
        m_uses = NamedLineEdit(u"卡余次："_s, group, true);
        m_uses->setAlignment(Qt::AlignRight);
        putPair(grid, 4, 0, u"卡状态："_s, m_status);
        putPair(grid, 4, 1, u"卡余次："_s, m_uses, u"次"_s);
    }
    // The same column scheme as putPair: fields in columns 1 and 4 stretch, and column 2 is the
    // gap.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    grid->setColumnMinimumWidth(2, 16);
    return group;
}

QWidget *TVIPOtherFeatureForm::buildUse()
{
    QGroupBox *group = nullptr;
    QGridLayout *grid = nullptr;
    // makeGroup sets the group and grid the cases fill; the default case returns before any group
    // exists.
    const auto makeGroup = [&](const QString &title) {
        group = new QGroupBox(title, this);
        grid = new QGridLayout(group);
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(4, 1);
        grid->setColumnMinimumWidth(2, 16);
    };
    switch (m_use) {
    case CardUse::PasswordChange:
        makeGroup(u"修改密码"_s);
        m_oldPassword = passwordEdit(u"原密码："_s, group);
        m_newPassword = passwordEdit(u"新密码："_s, group);
        m_confirmPassword = passwordEdit(u"确认密码："_s, group);
        putPair(grid, 0, 0, u"原密码："_s, m_oldPassword);
        putPair(grid, 1, 0, u"新密码："_s, m_newPassword);
        putPair(grid, 2, 0, u"确认密码："_s, m_confirmPassword);
        break;
    case CardUse::Replacement: {
        makeGroup(u"补卡"_s);
        m_newCardNo = NamedLineEdit(u"新会员卡号："_s, group, false);
        putPair(grid, 0, 0, u"新会员卡号："_s, m_newCardNo);
        auto *note = new QLabel(u"注：会员卡损坏或挂失后可以办理补卡手续。"_s, group);
        note->setStyleSheet(u"color: #a03020;"_s);
        grid->addWidget(note, 1, 0, 1, 6);
        break;
    }
    case CardUse::Renewal:
        makeGroup(u"续期"_s);
        m_expiry = NamedLineEdit(u"有效期到:"_s, group, true);
        // The start date defaults to today by the context clock; the months run from 1 to 1200, 12
        // by default.
        m_start = new QDateEdit(m_ctx.clock.today(), group);
        m_start->setAccessibleName(u"起始日期："_s);
        m_start->setCalendarPopup(true);
        m_start->setDisplayFormat(u"yyyy-MM-dd"_s);
        m_months = new QSpinBox(group);
        m_months->setAccessibleName(u"续期："_s);
        m_months->setRange(1, 1200);
        m_months->setValue(12);
        m_months->setAlignment(Qt::AlignRight);
        putPair(grid, 0, 0, u"有效期到:"_s, m_expiry);
        putPair(grid, 1, 0, u"起始日期："_s, m_start);
        putPair(grid, 1, 1, u"续期："_s, m_months, u"月"_s);
        break;
    case CardUse::TypeChange:
        makeGroup(u"更改类型"_s);
        m_kind = NamedLineEdit(u"卡类型："_s, group, true);
        m_validity = NamedLineEdit(u"有效期:"_s, group, true);
        m_validity->setAlignment(Qt::AlignRight);
        m_newType = new QComboBox(group);
        m_newType->setAccessibleName(u"变更为卡："_s);
        putPair(grid, 0, 0, u"卡类型："_s, m_kind);
        putPair(grid, 0, 1, u"有效期:"_s, m_validity, u"月"_s);
        putPair(grid, 1, 0, u"变更为卡："_s, m_newType);
        // The entries carry the type's BM as item data, which runConfirmed passes to changeType.
        loadCardTypes();
        break;
    default:
        return nullptr;
    }
    return group;
}

void TVIPOtherFeatureForm::loadCardTypes()
{
    try {
        const Table types = CardTypeService(m_ctx.db).enabled();
        for (int r = 0; r < types.rowCount(); ++r)
            m_newType->addItem(types.value(r, u"NAME").toString(),
                               types.value(r, u"BM").toString());
    } catch (const DbError &e) {
        // After a database error the list keeps only the rows added so far, possibly none.
        MessageBox::error(this, e.message());
    }
}

QWidget *TVIPOtherFeatureForm::field(const QString &label) const
{
    // The first child in findChildren order whose accessible name matches wins; buttons are
    // skipped so captions like "查询" never match.
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w->accessibleName() == label && !qobject_cast<QPushButton *>(w))
            return w;
    }
    return nullptr;
}

void TVIPOtherFeatureForm::showEvent(QShowEvent *event)
{
    TBaseForm::showEvent(event);
    // The member the window was opened for, once the window is there to
    // show what the search says.
    if (!m_shown) {
        m_shown = true;
        if (!m_initialCardNo.isEmpty() && search())
            focusAfterSearch();
    }
}

void TVIPOtherFeatureForm::showHolder(const std::optional<CardHolder> &holder)
{
    m_holder = holder;
    // With no holder a default Member only feeds the expressions, and text() writes empty strings,
    // so points show empty rather than "0".
    const Member m = holder ? holder->member : Member();
    const auto text = [&](QLineEdit *e, const QString &value) {
        if (e)
            e->setText(holder ? value : QString());
    };
    text(m_name, m.NAME);
    text(m_tel, m.TEL);
    text(m_sex, holder ? holder->sexName : QString());
    text(m_idCard, m.IDCARD);
    text(m_points, QString::number(m.KJF));
    text(m_registered, m.MDATE.toString(u"yyyy-MM-dd HH:mm:ss"_s));
    text(m_cardName, holder ? holder->cardTypeName : QString());
    text(m_balance, m.KYE.toString());
    text(m_status, holder ? holder->statusName : QString());
    text(m_uses, QString::number(m.KYC));
    text(m_expiry, holder ? holder->expiryText() : QString());
    text(m_kind, holder ? holder->kindName : QString());
    text(m_validity, QString::number(holder ? holder->validityMonths : 0));
    if (m_newType && holder)
        m_newType->setCurrentIndex(m_newType->count() > 0 ? 0 : -1);
    if (m_confirm)
        m_confirm->setEnabled(holder.has_value());
}

bool TVIPOtherFeatureForm::search()
{
    // find gets the use together with the typed number; a refusal is shown as it comes back.
    const Result<CardHolder> found =
        CardOperations(m_ctx.db, m_ctx.clock).find(m_use, m_cardNo->text());
    if (!found) {
        showHolder(std::nullopt);
        MessageBox::refusal(this, found);
        m_cardNo->setFocus();
        m_cardNo->selectAll();
        return false;
    }
    showHolder(*found);
    // The number as the member holds it, so that an edit is noticed.
    m_cardNo->setText(found->member.CARDNO);
    return true;
}

void TVIPOtherFeatureForm::readCard()
{
    const std::optional<Member> read = ReadMemberCard(m_ctx, this);
    // Nothing read, for whatever reason, leaves the number and the found member as they were.
    if (!read)
        return;
    m_cardNo->setText(read->CARDNO);
    if (search())
        focusAfterSearch();
}

void TVIPOtherFeatureForm::focusAfterSearch()
{
    // Each of these is built by one use only, so at most one is non-null. For example, renewal
    // focuses m_start; uses without inputs fall through to the confirm button, if there is one.
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_oldPassword, m_newCardNo, m_start, m_newType}) {
        if (w) {
            w->setFocus();
            return;
        }
    }
    if (m_confirm)
        m_confirm->setFocus();
}

void TVIPOtherFeatureForm::focusField(const QString &name)
{
    // Maps the field name carried by a refusal to its input; unknown names and inputs not built
    // for this use leave focus where it is.
    QWidget *to = name == u"oldPassword"       ? static_cast<QWidget *>(m_oldPassword)
                  : name == u"confirmPassword" ? static_cast<QWidget *>(m_confirmPassword)
                  : name == u"newCardNo"       ? static_cast<QWidget *>(m_newCardNo)
                  : name == u"start"           ? static_cast<QWidget *>(m_start)
                  : name == u"months"          ? static_cast<QWidget *>(m_months)
                  : name == u"cardType"        ? static_cast<QWidget *>(m_newType)
                                               : nullptr;
    if (!to)
        return;
    to->setFocus();
    if (auto *e = qobject_cast<QLineEdit *>(to))
        e->selectAll();
}

bool TVIPOtherFeatureForm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on the card number searches; found, the focus moves on to what
    // the use asks for next, else it stays on the number.
    if (watched == m_cardNo && isEnter(event)) {
        if (search())
            focusAfterSearch();
        // Consumed even when the search fails, so Enter never reaches the dialog.
        return true;
    }
    return TBaseForm::eventFilter(watched, event);
}

void TVIPOtherFeatureForm::confirm()
{
    // There is no m_confirm in the enquiry layout, and no holder before a successful search; in
    // either case nothing runs.
    if (!m_holder || !m_confirm)
        return;
    if (runConfirmed())
        accept();
}

// The use's operation on the member found; true when it is stored.
bool TVIPOtherFeatureForm::runConfirmed()
{
    // Unlike the lookup in search, this instance also gets the card reader.
    CardOperations ops(m_ctx.db, m_ctx.clock, m_ctx.cardReader);
    const CardHolder &h = *m_holder;
    const QString &user = m_ctx.userName;
    // Every case that does not return early overwrites this.
    Result<void> done = Result<void>::success();
    switch (m_use) {
    case CardUse::PasswordChange:
        done = ops.changePassword(h, m_oldPassword->text(), m_newPassword->text(),
                                  m_confirmPassword->text(), user);
        break;
    case CardUse::Replacement: {
        UiInteraction ui(this);
        done = ops.replaceCard(h, m_newCardNo->text(), ui, user);
        break;
    }
    case CardUse::Cancellation:
        // The window closes either way.
        if (!MessageBox::ask(this, u"是否删除这条记录"_s)) {
            // A "no" rejects the window, so the caller sees nothing stored.
            reject();
            return false;
        }
        done = ops.cancel(h, user);
        break;
    case CardUse::LossReport:
        done = ops.reportLoss(h, user);
        break;
    case CardUse::Activation:
        done = ops.activate(h, user);
        break;
    case CardUse::BalanceEnquiry:
        // Nothing to store.
        return false;
    case CardUse::Renewal:
        done = ops.renew(h, m_start->date(), m_months->value(), user);
        break;
    case CardUse::PasswordClearing:
        // Clearing opens the card to anyone who holds it: an administrator
        // says so, not only the one at the desk.
        if (!AskAdminPassword(m_ctx, this))
            return false;
        done = ops.clearPassword(h, user);
        break;
    case CardUse::TypeChange:
        done = ops.changeType(h, m_newType->currentData().toString(), user);
        break;
    }
    if (!done) {
        MessageBox::refusal(this, done);
        // Moves to the input the refusal names, if this use built it.
        focusField(done.field);
        return false;
    }
    // The window shows the card as it now stands before it closes.
    if (m_use == CardUse::Renewal)
        search();
    MessageBox::info(this, done.message);
    return true;
}

bool OpenCardOperation(UiContext &ctx, QWidget *parent, CardUse use, const QString &cardNo)
{
    TVIPOtherFeatureForm form(ctx, use, cardNo, parent);
    // Accepted is reached only through confirm's accept, so cancellation answered "no", "退出" and
    // closing all return false.
    return form.exec() == QDialog::Accepted;
}

} // namespace velora
