/*
 * Lists members through MemberSearch so their points can be changed, on top of TListEditForm.
 * loadRows reads with m_filter. runSearch sets the filter after a trial search succeeds, endSearch
 * clears it, and each action ends in reload. Editing, 清零 and 全部清零 each pass administrator(), which
 * releases the list's cursor before the password prompt. Adding and deleting are refused. Point
 * changes go through a PointsAdjustment built per call from the context's database, clock and user
 * name.
 */
#include "ui/points/integral_modify_form.h"

#include "core/points/points_adjustment.h"
#include "devices/card_reader.h"
#include "ui/points/integral_value_form.h"
#include "ui/widgets/admin_pwd_check_form.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

TIntegralModifyForm::TIntegralModifyForm(UiContext &ctx, QWidget *parent)
    : TListEditForm(ctx, parent), m_search(ctx.db)
{
    setWindowTitle(u"积分修改"_s);
    setObjectName(u"TIntegralModifyForm"_s);
    // Each entry gives the record field, the column caption, its display format and its width.
    setColumns({
        {u"BM"_s, u"会员编码"_s, Format::Text, 70},
        {u"CARDNO"_s, u"会员卡号"_s, Format::Text, 100},
        {u"HYCARD_C"_s, u"会员卡类型"_s, Format::Text, 90},
        {u"NAME"_s, u"会员姓名"_s, Format::Text, 80},
        {u"SEX_C"_s, u"性别"_s, Format::Text, 45},
        {u"KST_C"_s, u"卡状态"_s, Format::Text, 55},
        {u"KYE"_s, u"卡余额"_s, Format::Money, 85},
        {u"KKDATE"_s, u"开卡日期"_s, Format::Date, 90},
        {u"KJF"_s, u"会员积分"_s, Format::Integer, 65},
        {u"TEL"_s, u"联系电话"_s, Format::Text, 110},
        {u"IDCARD"_s, u"身份证号码"_s, Format::Text, 165},
        {u"ADDR"_s, u"家庭地址"_s, Format::Text, 160},
        {u"POSTCODE"_s, u"车牌号码"_s, Format::Text, 80},
        {u"MDATE"_s, u"登记日期"_s, Format::DateTime, 145},
        {u"QQ"_s, u"QQ/MSN"_s, Format::Text, 90},
        {u"MAIL"_s, u"电子邮件"_s, Format::Text, 140},
    });
    // Buttons are added in this order: 查找, the standard edit button, 清零, 全部清零, then exit.
    addButton(u"查找"_s, [this] { toggleSearchPanel(); });
    addStandardButtons(Edit);
    addButton(u"清零"_s, [this] { clearPoints(); });
    addButton(u"全部清零"_s, [this] { clearAllPoints(); });
    addStandardButtons(Exit);

    // The search panel, hidden until "查找".
    auto *panel = new QGroupBox(u"查找参数栏"_s, this);
    m_searchPanel = panel;
    m_searchPanel->setObjectName(u"searchPanel"_s);
    auto *bar = new QHBoxLayout(panel);
    auto *keyLabel = new QLabel(u"选择查询项目："_s, panel);
    m_searchKey = new QComboBox(panel);
    m_searchKey->setAccessibleName(keyLabel->text());
    keyLabel->setBuddy(m_searchKey);
    // Each item holds its MemberSearchKey as an int; runSearch reads it back from currentData.
    m_searchKey->addItem(u"顾客姓名"_s, int(MemberSearchKey::Name));
    m_searchKey->addItem(u"顾客电话"_s, int(MemberSearchKey::Phone));
    m_searchKey->addItem(u"会员卡号"_s, int(MemberSearchKey::CardNo));
    m_searchText = new QLineEdit(panel);
    m_searchText->setAccessibleName(u"查询内容"_s);
    m_searchText->setPlaceholderText(u"请输入关键字"_s);
    m_searchText->setMinimumWidth(200);
    connect(m_searchText, &QLineEdit::returnPressed, this, &TIntegralModifyForm::runSearch);
    bar->addWidget(keyLabel);
    bar->addWidget(m_searchKey);
    bar->addWidget(m_searchText);
    for (const QString &caption : {u"查询"_s, u"退出查询"_s}) {
        auto *b = new QPushButton(caption, panel);
        b->setAccessibleName(caption);
        b->setAutoDefault(false);
        bar->addWidget(b);
        // One loop builds both buttons, and the caption picks the slot.
        connect(b, &QPushButton::clicked, this,
                caption == u"查询" ? &TIntegralModifyForm::runSearch
                                   : &TIntegralModifyForm::endSearch);
    }
    bar->addStretch(1);
    m_searchPanel->hide();
    // The panel goes directly above the body layout, so it shows over the grid when visible.
    contentLayout()->insertWidget(contentLayout()->indexOf(bodyLayout()), m_searchPanel);

    grid()->setAccessibleName(u"会员列表"_s);
    resize(1120, 620);
    reload();
}

QString TIntegralModifyForm::clearAllQuestion()
{
    return u"是否将全部会员的积分清零"_s;
}

TableCursor TIntegralModifyForm::loadRows()
{
    return m_search.rows(m_filter);
}

bool TIntegralModifyForm::administrator()
{
    model()->releaseCursor();
    return AskAdminPassword(context(), this);
}

// Handles only editing. Adding, an empty row, or a failed prompt returns false. The points are
// read afresh by member code. If the member is gone, 此会员不存在 is shown and the list is reloaded.
// Otherwise TIntegralValueForm runs, and the method returns whether it was accepted, reloading the
// list itself on cancel.
bool TIntegralModifyForm::openEditor(bool isAdd, const Record &current)
{
    if (isAdd || current.isEmpty() || !administrator())
        return false;
    const QString code = current.value(u"BM"_s).toString();
    std::optional<qint64> points;
    try {
        points = PointsAdjustment(context().db, context().clock, context().userName).points(code);
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
        return false;
    }
    if (!points) {
        MessageBox::error(this, u"此会员不存在"_s);
        reload();
        return false;
    }
    TIntegralValueForm dialog(context(), code, *points, this);
    const bool stored = dialog.exec() == QDialog::Accepted;
    if (!stored)
        reload();
    return stored;
}

Result<void> TIntegralModifyForm::removeRow(const Record &)
{
    // The list deletes nobody.
    return Result<void>::refuse({});
}

void TIntegralModifyForm::clearPoints()
{
    // Each path below ends in reload, so the list is read again after the prompt and after any
    // change.
    const Record row = currentRow();
    if (row.isEmpty() || !administrator()) {
        reload();
        return;
    }
    const Result<void> cleared = PointsAdjustment(context().db, context().clock, context().userName)
                                     .clear(row.value(u"BM"_s).toString());
    if (!cleared)
        MessageBox::refusal(this, cleared);
    reload();
}

void TIntegralModifyForm::clearAllPoints()
{
    model()->releaseCursor();
    // The question comes before the password, so a "no" never shows the prompt.
    if (!MessageBox::ask(this, clearAllQuestion()) || !administrator()) {
        reload();
        return;
    }
    const Result<qint64> cleared =
        PointsAdjustment(context().db, context().clock, context().userName).clearAll();
    if (!cleared)
        MessageBox::refusal(this, cleared);
    reload();
}

void TIntegralModifyForm::toggleSearchPanel()
{
    m_searchPanel->setVisible(!m_searchPanel->isVisible());
    if (m_searchPanel->isVisible())
        m_searchText->setFocus();
}

// Runs the search once only to test the key and text, and drops the cursor it returns. On success
// the same key and text become m_filter for reload. On a refusal, focus goes back to the text box
// and the old filter stays.
void TIntegralModifyForm::runSearch()
{
    const auto key = MemberSearchKey(m_searchKey->currentData().toInt());
    const QString text = m_searchText->text();
    try {
        const Result<TableCursor> found = m_search.search(key, text);
        if (!found) {
            MessageBox::refusal(this, found);
            m_searchText->setFocus();
            return;
        }
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
        return;
    }
    // The two trailing members are left at their defaults.
    m_filter = MemberSearch::Filter{key, text, {}, {}};
    reload();
}

void TIntegralModifyForm::endSearch()
{
    m_searchPanel->hide();
    // Resetting the filter lists every member again.
    m_filter = {};
    reload();
}

void OpenIntegralModify(UiContext &ctx, QWidget *parent)
{
    // The check depends only on the configured card reader; a refusal is shown and no window
    // opens.
    const Result<void> allowed = PointsAdjustment::checkOpen(ctx.cardReader);
    if (!allowed) {
        MessageBox::refusal(parent, allowed);
        return;
    }
    TIntegralModifyForm form(ctx, parent);
    form.exec();
}

} // namespace velora
