/*
 * Lays out the batch card window and drives batch issuing and deleting through BatchCards. The
 * constructor fills the type chooser from BatchCards' list, with each type's code as item data.
 * chooseCardType then loads the chosen type and copies its values into the fields, showing the
 * counted-slot group only for a counted card. Both buttons end in run, which hands the type code
 * and number range to BatchCards together with an administrator-password callback and a sink that
 * appends each reported line to the progress list. A refused run empties the list and moves focus
 * to the field the result names.
 */
#include "ui/accounts/vip_card_quantity_operate_form.h"

#include "ui/widgets/admin_pwd_check_form.h"
#include "ui/widgets/form_fields.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"
#include "ui/widgets/ui_interaction.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Places a caption and its field at a pair position of a row: pair 0 uses columns 0 and 1, pair 1
// uses columns 2 and 3, which is why columns 1 and 3 get the stretch.
void putRow(QGridLayout *grid, int row, int pair, const QString &caption, QWidget *field,
            QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setBuddy(field);
    grid->addWidget(label, row, pair * 2, Qt::AlignRight);
    grid->addWidget(field, row, pair * 2 + 1);
}

} // namespace

TVIPCardQuantityOperateForm::TVIPCardQuantityOperateForm(UiContext &ctx, QWidget *parent)
    : TBaseForm(parent), m_ctx(ctx)
{
    setObjectName(u"TVIPCardQuantityOperateForm"_s);
    setWindowTitle(u"会员卡批量发卡/删卡"_s);

    auto *typeGroup = new QGroupBox(u"会员卡信息"_s, this);
    m_cardType = new QComboBox(typeGroup);
    m_cardType->setAccessibleName(u"会员卡名称："_s);
    m_kind = NamedLineEdit(u"会员卡类型："_s, typeGroup, true);
    m_validity = NamedLineEdit(u"卡有效期："_s, typeGroup, true);
    m_faceValue = NamedLineEdit(u"卡面值："_s, typeGroup, true);
    m_serviceDiscount = NamedLineEdit(u"服务消费折扣："_s, typeGroup, true);
    m_productDiscount = NamedLineEdit(u"产品消费折扣："_s, typeGroup, true);
    m_openingPoints = NamedLineEdit(u"开卡送积分："_s, typeGroup, true);
    m_servicePoints = NamedLineEdit(u"服务积分比率："_s, typeGroup, true);
    m_productPoints = NamedLineEdit(u"产品积分比率："_s, typeGroup, true);
    m_depositPoints = NamedLineEdit(u"存款积分比率："_s, typeGroup, true);
    auto *typeGrid = new QGridLayout(typeGroup);
    putRow(typeGrid, 0, 0, u"会员卡名称："_s, m_cardType, typeGroup);
    putRow(typeGrid, 0, 1, u"会员卡类型："_s, m_kind, typeGroup);
    putRow(typeGrid, 1, 0, u"卡有效期："_s, m_validity, typeGroup);
    putRow(typeGrid, 1, 1, u"卡面值："_s, m_faceValue, typeGroup);
    putRow(typeGrid, 2, 0, u"服务消费折扣："_s, m_serviceDiscount, typeGroup);
    putRow(typeGrid, 2, 1, u"产品消费折扣："_s, m_productDiscount, typeGroup);
    putRow(typeGrid, 3, 0, u"开卡送积分："_s, m_openingPoints, typeGroup);
    putRow(typeGrid, 3, 1, u"存款积分比率："_s, m_depositPoints, typeGroup);
    putRow(typeGrid, 4, 0, u"服务积分比率："_s, m_servicePoints, typeGroup);
    putRow(typeGrid, 4, 1, u"产品积分比率："_s, m_productPoints, typeGroup);
    typeGrid->setColumnStretch(1, 1);
    typeGrid->setColumnStretch(3, 1);

    m_counted = new QGroupBox(u"计次卡信息"_s, this);
    m_counted->setObjectName(u"countedPage"_s);
    auto *slotGrid = new QGridLayout(m_counted);
    // Every slot's use field shares the caption "可用次数：", so field() finds only the first of them
    // by that name.
    for (int i = 0; i < 4; ++i) {
        const QString item = u"项目%1："_s.arg(i + 1);
        m_slotNames[i] = NamedLineEdit(item, m_counted, true);
        m_slotUses[i] = NamedLineEdit(u"可用次数："_s, m_counted, true);
        putRow(slotGrid, i, 0, item, m_slotNames[i], m_counted);
        putRow(slotGrid, i, 1, u"可用次数："_s, m_slotUses[i], m_counted);
    }
    slotGrid->setColumnStretch(1, 2);
    slotGrid->setColumnStretch(3, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(typeGroup, 3);
    top->addWidget(m_counted, 2);
    contentLayout()->addLayout(top);

    auto *runGroup = new QGroupBox(u"卡号范围"_s, this);
    // Numbers only: the card number drops leading zeros, and a sign or a
    // letter would make no number at all.
    auto *digits = new QRegularExpressionValidator(QRegularExpression(u"\\d{0,18}"_s), this);
    m_first = NamedLineEdit(u"开始卡号："_s, runGroup);
    m_first->setValidator(digits);
    m_last = NamedLineEdit(u"结束卡号："_s, runGroup);
    m_last->setValidator(digits);
    m_prefix = NamedLineEdit(u"前缀："_s, runGroup);
    m_issue = NamedButton(u"发卡"_s, runGroup, 80);
    m_remove = NamedButton(u"删卡"_s, runGroup, 80);
    QPushButton *quit = NamedButton(u"退出"_s, runGroup, 80);
    auto *runRow = new QHBoxLayout(runGroup);
    // The labels are made here rather than by putRow because the range sits in one horizontal row,
    // with stretch on each edit.
    for (const auto &[caption, edit] :
         {std::pair{u"开始卡号："_s, m_first}, std::pair{u"结束卡号："_s, m_last},
          std::pair{u"前缀："_s, m_prefix}}) {
        auto *label = new QLabel(caption, runGroup);
        label->setBuddy(edit);
        runRow->addWidget(label);
        runRow->addWidget(edit, 1);
    }
    runRow->addSpacing(16);
    runRow->addWidget(m_issue);
    runRow->addWidget(m_remove);
    runRow->addWidget(quit);
    contentLayout()->addWidget(runGroup);

    m_progress = new QListWidget(this);
    m_progress->setObjectName(u"progress"_s);
    m_progress->setAccessibleName(u"操作结果"_s);
    m_progress->setSelectionMode(QAbstractItemView::NoSelection);
    contentLayout()->addWidget(m_progress, 1);

    connect(m_issue, &QPushButton::clicked, this, &TVIPCardQuantityOperateForm::issue);
    connect(m_remove, &QPushButton::clicked, this, &TVIPCardQuantityOperateForm::remove);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    // A failed load is reported and the form still opens, with an empty type chooser.
    try {
        const Table types = BatchCards(ctx.db, ctx.clock).cardTypes();
        for (int r = 0; r < types.rowCount(); ++r)
            m_cardType->addItem(types.value(r, u"NAME").toString(),
                                types.value(r, u"BM").toString());
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    // Connected only after the box is filled, so adding the first item, which moves the current
    // index from -1 to 0, does not trigger it; the single explicit call below does instead.
    connect(m_cardType, &QComboBox::currentIndexChanged, this, [this] { chooseCardType(); });
    // The first type offered is the one chosen.
    chooseCardType();
    resize(860, 560);
    m_first->setFocus();
}

QWidget *TVIPCardQuantityOperateForm::field(const QString &label) const
{
    // Returns the first child whose accessible name matches. Captions get no accessible name here,
    // so only inputs are found, and for a repeated caption the earliest child wins.
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w->accessibleName() == label)
            return w;
    }
    return nullptr;
}

void TVIPCardQuantityOperateForm::chooseCardType()
{
    try {
        m_type = BatchCards(m_ctx.db, m_ctx.clock).cardType(m_cardType->currentData().toString());
    } catch (const DbError &e) {
        // A failed load resets m_type, which clears every value field, empties the slots and hides
        // the counted group.
        m_type.reset();
        MessageBox::error(this, e.message());
    }
    const bool counted = m_type && m_type->isCounted();
    if (!m_type) {
        for (QLineEdit *e : {m_kind, m_validity, m_faceValue, m_serviceDiscount, m_productDiscount,
                             m_openingPoints, m_servicePoints, m_productPoints, m_depositPoints})
            e->clear();
    } else {
        const CardType &t = m_type->type;
        m_kind->setText(m_type->kindName);
        m_validity->setText(QString::number(t.VM));
        m_faceValue->setText(t.MZ.toString());
        m_serviceDiscount->setText(t.FWZK.toString());
        m_productDiscount->setText(t.CPZK.toString());
        m_openingPoints->setText(QString::number(t.ZSJF));
        m_servicePoints->setText(t.FWJF.toString());
        m_productPoints->setText(t.CPJF.toString());
        m_depositPoints->setText(t.CKJF.toShortest());
    }
    for (int i = 0; i < 4; ++i) {
        // A slot with no name of its own shows its slotServices entry instead; for a type that is
        // not counted, all four slots are blanked.
        m_slotNames[i]->setText(counted ? (m_type->slotNames[i].isEmpty() ? m_type->slotServices[i]
                                                                          : m_type->slotNames[i])
                                        : QString());
        m_slotUses[i]->setText(counted ? QString::number(m_type->slotUses[i]) : QString());
    }
    m_counted->setVisible(counted);
}

CardRun TVIPCardQuantityOperateForm::collect() const
{
    // The range and prefix are passed exactly as typed, without trimming.
    return {m_cardType->currentData().toString(), m_first->text(), m_last->text(),
            m_prefix->text()};
}

void TVIPCardQuantityOperateForm::issue()
{
    run(true);
}

void TVIPCardQuantityOperateForm::remove()
{
    run(false);
}

void TVIPCardQuantityOperateForm::run(bool issuing)
{
    UiInteraction ui(this);
    // Called by BatchCards when it needs the administrator password; issuing also passes the user
    // name, while deleting does not.
    const BatchCards::AdminCheck admin = [this] { return AskAdminPassword(m_ctx, this); };
    bool started = false;
    QElapsedTimer sincePaint;
    sincePaint.start();
    // Lines come as the run makes them; the list repaints now and then so a
    // long run shows how far it got, without taking any input meanwhile.
    const BatchCards::LineSink show = [&](const QString &line) {
        // The previous run's lines stay until the new run reports its first line, and then the
        // list starts afresh.
        if (!started) {
            m_progress->clear();
            started = true;
        }
        m_progress->addItem(line);
        // Repaints at most about every 50 ms. processEvents lets the list redraw while excluding
        // keyboard and mouse input, so clicks and keys are not handled in the middle of a run.
        if (sincePaint.elapsed() > 50) {
            m_progress->scrollToBottom();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sincePaint.restart();
        }
    };
    BatchCards batch(m_ctx.db, m_ctx.clock);
    const Result<BatchOutcome> done = issuing
                                          ? batch.issue(collect(), ui, admin, m_ctx.userName, show)
                                          : batch.remove(collect(), ui, admin, show);
    // A final scroll, since the last lines may have arrived within 50 ms of the previous repaint.
    m_progress->scrollToBottom();
    if (done)
        return;
    // Nothing of a refused run was stored, whatever it listed before.
    m_progress->clear();
    MessageBox::refusal(this, done);
    // The result's field names the input to return to: "cardType", "first" or "last". Any other
    // value leaves focus where it is.
    if (done.field == u"cardType"_s)
        m_cardType->setFocus();
    else if (done.field == u"first"_s)
        m_first->setFocus();
    else if (done.field == u"last"_s)
        m_last->setFocus();
}

} // namespace velora
