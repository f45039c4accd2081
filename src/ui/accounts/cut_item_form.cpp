/*
 * Builds the member list dialog on TListEditForm. Rows and the footer totals come from
 * MemberSearch using m_filter, which the search bar sets only after the search check passes. The
 * member editor and the card operation windows are reached through openers given after
 * construction, and updateButtons enables their buttons according to which openers are present.
 * Any work that opens another window or writes to the database runs through aside(), which
 * releases the grid's cursor first and reloads afterwards.
 */
#include "ui/accounts/cut_item_form.h"

#include "core/io/exchange_kind.h"
#include "ui/cards/ic_init_form.h"
#include "ui/widgets/exchange_dialogs.h"
#include "ui/widgets/frozen_columns.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// The captions also serve as the buttons' object names and decide which slot each button gets in
// the connect loop.
const QString SearchCaption = u"查询"_s;
const QString EndSearchCaption = u"退出查询"_s;

// A check that reads the database; a failed read refuses with its reason.
Result<void> checked(const std::function<Result<void>()> &check)
{
    // A DbError becomes a refusal, so callers show a single kind of message.
    try {
        return check();
    } catch (const DbError &e) {
        return Result<void>::refuse(e.message());
    }
}

} // namespace

TCutItemForm::TCutItemForm(UiContext &ctx, QWidget *parent)
    : TListEditForm(ctx, parent), m_service(ctx.db, ctx.clock), m_search(ctx.db)
{
    setWindowTitle(u"会员管理"_s);
    setObjectName(u"TCutItemForm"_s);
    setColumns({
        {u"CARDNO"_s, u"会员卡号"_s, Format::Text, 100},
        {u"BM"_s, u"会员编码"_s, Format::Text, 70},
        {u"NAME"_s, u"会员姓名"_s, Format::Text, 80},
        {u"HYCARD_C"_s, u"会员卡类型"_s, Format::Text, 90},
        {u"SEX_C"_s, u"性别"_s, Format::Text, 45},
        {u"KST_C"_s, u"卡状态"_s, Format::Text, 55},
        {u"KYE"_s, u"卡余额"_s, Format::Money, 85},
        {u"KYC"_s, u"卡余次"_s, Format::Integer, 55},
        {u"KJF"_s, u"会员积分"_s, Format::Integer, 65},
        {u"KKDATE"_s, u"开卡日期"_s, Format::Date, 90},
        {u"BDAY"_s, u"出生日期"_s, Format::Date, 90},
        {u"TEL"_s, u"联系电话"_s, Format::Text, 110},
        {u"IDCARD"_s, u"身份证号码"_s, Format::Text, 165},
        {u"ADDR"_s, u"家庭地址"_s, Format::Text, 160},
        {u"POSTCODE"_s, u"车牌号码"_s, Format::Text, 80},
        {u"MDATE"_s, u"登记日期"_s, Format::DateTime, 145},
        {u"OPT_MAN"_s, u"登记人员"_s, Format::Text, 70},
        {u"MOD_MAN"_s, u"修改人员"_s, Format::Text, 70},
        {u"QQ"_s, u"QQ/MSN"_s, Format::Text, 90},
        {u"MAIL"_s, u"电子邮箱"_s, Format::Text, 140},
        {u"SM"_s, u"备注"_s, Format::Text, 120},
    });

    // The list's own operations on the first row, the card operations of the
    // current member on the second: all of them do not fit on one.
    addStandardButtons(Add | Edit);
    // Each button works on the current row, read when it is clicked.
    addButton(u"删除"_s, [this] { deleteMember(); });
    addButton(u"查找"_s, [this] { toggleSearchBar(); });
    addButton(u"办卡"_s, [this] { issueCard(); });
    addButton(u"IC卡初始化"_s, [this] { initialiseCard(); });
    addButton(u"导出"_s, [this] { exportMembers(); });
    addButton(u"导入"_s, [this] { importMembers(); });
    addStandardButtons(Exit);
    // The second row holds one button per card operation, and each opens its node key through
    // openNode.
    QHBoxLayout *cardRow = addButtonRow();
    for (const auto &[caption, key] : cardOperations())
        addButton(cardRow, caption, [this, key] { openNode(key); });

    // The search bar, hidden until "查找".
    m_searchBar = new QWidget(this);
    m_searchBar->setObjectName(u"searchBar"_s);
    auto *bar = new QHBoxLayout(m_searchBar);
    bar->setContentsMargins(0, 0, 0, 0);
    auto *keyLabel = new QLabel(u"查询条件："_s, m_searchBar);
    m_searchKey = new QComboBox(m_searchBar);
    m_searchKey->setObjectName(u"searchKey"_s);
    m_searchKey->setAccessibleName(u"查询条件："_s);
    keyLabel->setBuddy(m_searchKey);
    // The data is the MemberSearchKey value that runSearch casts back.
    m_searchKey->addItem(u"会员卡号"_s, int(MemberSearchKey::CardNo));
    m_searchKey->addItem(u"顾客姓名"_s, int(MemberSearchKey::Name));
    m_searchKey->addItem(u"顾客电话"_s, int(MemberSearchKey::Phone));
    m_searchKey->addItem(u"会员编码"_s, int(MemberSearchKey::Code));
    m_searchKey->addItem(u"拼音简码"_s, int(MemberSearchKey::Pinyin));
    m_searchText = new QLineEdit(m_searchBar);
    m_searchText->setObjectName(u"searchText"_s);
    m_searchText->setAccessibleName(u"关键字"_s);
    m_searchText->setPlaceholderText(u"请输入关键字"_s);
    m_searchText->setMinimumWidth(200);
    connect(m_searchText, &QLineEdit::returnPressed, this, &TCutItemForm::runSearch);
    bar->addWidget(keyLabel);
    bar->addWidget(m_searchKey);
    bar->addWidget(m_searchText);
    for (const QString &caption : {SearchCaption, EndSearchCaption}) {
        auto *b = new QPushButton(caption, m_searchBar);
        b->setAccessibleName(caption);
        b->setObjectName(caption);
        // With no auto-default, Enter in the text field fires only returnPressed and not a button
        // as well.
        b->setAutoDefault(false);
        bar->addWidget(b);
        connect(b, &QPushButton::clicked, this,
                caption == SearchCaption ? &TCutItemForm::runSearch : &TCutItemForm::endSearch);
    }
    bar->addStretch(1);
    m_searchBar->hide();
    // The bar goes just above the grid's body layout.
    contentLayout()->insertWidget(contentLayout()->indexOf(bodyLayout()), m_searchBar);

    grid()->setAccessibleName(u"会员管理"_s);
    // Card number, code and name stay in view while the grid scrolls sideways.
    new FrozenColumns(grid(), 3);

    resize(1120, 640);
    // No opener is set yet, so the editor and card buttons start disabled until setEditorOpener
    // and setNodeOpener are called.
    updateButtons();
    reload();
}

const QList<std::pair<QString, QString>> &TCutItemForm::cardOperations()
{
    // Maps each caption to its node key. Both the button row and updateButtons use this list, so
    // the two stay aligned.
    static const QList<std::pair<QString, QString>> operations = {
        {u"存款"_s, u"N2_4"_s},  {u"改密"_s, u"N2_5"_s},     {u"补卡"_s, u"N2_B"_s},
        {u"销卡"_s, u"N2_8"_s},  {u"挂失"_s, u"N2_6"_s},     {u"激活"_s, u"N2_7"_s},
        {u"续期"_s, u"N2_9"_s},  {u"密码清除"_s, u"N2_A"_s}, {u"类型更改"_s, u"N2_E"_s},
        {u"转账"_s, u"N2_40"_s},
    };
    return operations;
}

void TCutItemForm::setEditorOpener(MemberEditorOpener opener)
{
    // Re-enables the editor buttons now that an opener exists.
    m_editorOpener = std::move(opener);
    updateButtons();
}

void TCutItemForm::setNodeOpener(NodeOpener open, NodeAvailable available)
{
    m_nodeOpener = std::move(open);
    m_nodeAvailable = std::move(available);
    // Card buttons depend on both callbacks, so the state is refreshed here.
    updateButtons();
}

void TCutItemForm::updateButtons()
{
    const bool editor = bool(m_editorOpener);
    for (const QString &caption : {u"增加"_s, u"修改"_s, u"办卡"_s})
        button(caption)->setEnabled(editor);
    for (const auto &[caption, key] : cardOperations())
        button(caption)->setEnabled(m_nodeOpener && m_nodeAvailable && m_nodeAvailable(key));
    // IC card initialisation needs a reader in the context.
    button(u"IC卡初始化"_s)->setEnabled(context().cardReader != nullptr);
}

TableCursor TCutItemForm::loadRows()
{
    // The footer first: on PostgreSQL any later statement would end the
    // rows' cursor early. A failed read leaves it at nothing.
    m_totals = {};
    m_totals = m_search.totals(m_filter);
    return m_search.rows(m_filter);
}

void TCutItemForm::afterReload()
{
    // For example, "合计    记录数：12    卡余额：" followed by the balance text, using the totals read in
    // loadRows.
    setFooterText(
        u"合计    记录数：%1    卡余额：%2"_s.arg(m_totals.count).arg(m_totals.balance.toString()));
}

void TCutItemForm::aside(const std::function<void()> &work)
{
    // The cursor is released before the work issues its own statements, which would otherwise end
    // it early. reload then reads the rows again.
    model()->releaseCursor();
    work();
    reload();
}

bool TCutItemForm::openEditor(bool isAdd, const Record &current)
{
    if (!m_editorOpener)
        return false;
    const MemberService::EditorMode mode =
        isAdd ? MemberService::EditorMode::New : MemberService::EditorMode::Edit;
    // A new member has no ID yet, so 0 is passed.
    const qint64 id = isAdd ? 0 : current.value(u"ID"_s).toLongLong();
    // As aside(), but the list reads itself again after a stored change.
    model()->releaseCursor();
    const bool stored = m_editorOpener(this, mode, id);
    // When nothing was stored, this reload restores the rows released above.
    if (!stored)
        reload();
    return stored;
}

void TCutItemForm::issueCard()
{
    const Record row = currentRow();
    // Does nothing without a current row or an editor opener.
    if (row.isEmpty() || !m_editorOpener)
        return;
    const qint64 id = row.value(u"ID"_s).toLongLong();
    aside([&] {
        // The check runs inside aside so that the cursor is already released when it queries.
        const Result<void> allowed = checked([&] { return m_service.checkIssueToExisting(id); });
        if (!allowed) {
            MessageBox::refusal(this, allowed);
            return;
        }
        // The editor's result is not used because aside reloads the list in either case.
        m_editorOpener(this, MemberService::EditorMode::IssueToExisting, id);
    });
}

Result<void> TCutItemForm::removeRow(const Record &current)
{
    // The refusal from MemberService is passed back unchanged to the caller.
    return m_service.remove(current.value(u"ID"_s).toLongLong());
}

void TCutItemForm::deleteMember()
{
    const Record row = currentRow();
    if (row.isEmpty())
        return;
    const qint64 id = row.value(u"ID"_s).toLongLong();
    aside([&] {
        // A member whose card still holds money is refused before the question.
        const Result<void> allowed = checked([&] { return m_service.checkRemove(id); });
        if (!allowed) {
            MessageBox::refusal(this, allowed);
            return;
        }
        // The question comes only after the check has passed.
        if (!MessageBox::ask(this, u"是否删除这条记录"_s))
            return;
        const Result<void> removed = removeRow(row);
        if (!removed)
            MessageBox::refusal(this, removed);
    });
}

void TCutItemForm::toggleSearchBar()
{
    m_searchBar->setVisible(!m_searchBar->isVisible());
    if (m_searchBar->isVisible())
        m_searchText->setFocus();
}

void TCutItemForm::runSearch()
{
    // The combo box data holds the MemberSearchKey as an int.
    const auto key = MemberSearchKey(m_searchKey->currentData().toInt());
    const QString text = m_searchText->text();
    try {
        // Only the check: the rows are read with the footer, footer first
        // (see loadRows).
        const Result<TableCursor> found = m_search.search(key, text);
        // On refusal the previous filter and rows stay, and focus returns to the keyword.
        if (!found) {
            MessageBox::refusal(this, found);
            m_searchText->setFocus();
            return;
        }
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
        return;
    }
    // The filter changes only after the check passes. The last two fields are left empty.
    m_filter = MemberSearch::Filter{key, text, {}, {}};
    reload();
}

void TCutItemForm::endSearch()
{
    m_searchBar->hide();
    // An empty filter lists all members again.
    m_filter = {};
    reload();
}

void TCutItemForm::exportMembers()
{
    // Export and import run through aside so they read and write with the grid's cursor released,
    // and the list reloads afterwards.
    aside([this] { ExportKind(context(), MemberExchange(), u"会员资料"_s, this); });
}

void TCutItemForm::importMembers()
{
    aside([this] { ImportKind(context(), MemberExchange(), this); });
}

void TCutItemForm::initialiseCard()
{
    // The button is already disabled without a reader, and this guard also covers direct calls.
    if (!context().cardReader)
        return;
    TICQCForm form(context(), *context().cardReader, this);
    form.exec();
}

void TCutItemForm::openNode(const QString &key)
{
    // aside runs the work before it returns, so capturing key by reference is valid here.
    if (m_nodeOpener)
        aside([&] { m_nodeOpener(key); });
}

} // namespace velora
