/*
 * Shows, read-only, the counted items MemberReports finds for one member code. The table is filled
 * once, in the constructor, and is not read again while the window is open. A database error is
 * shown as a message and the window still opens. ShowCountedItemEnquiry makes the form on its own
 * stack and runs it modally, so the form is gone once exec returns.
 */
#include "ui/accounts/jccx_form.h"

#include "core/accounts/member_reports.h"
#include "core/db/database.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/table_model.h"
#include "ui/widgets/ui_context.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

using namespace Qt::Literals::StringLiterals;

namespace velora {

TJCCXForm::TJCCXForm(UiContext &ctx, const QString &memberCode, QWidget *parent) : TBaseForm(parent)
{
    setObjectName(u"TJCCXForm"_s);
    setWindowTitle(u"计次项目查询"_s);

    m_items = new TableModel(this);
    m_items->setColumns(TableModel::reportColumns(MemberReports::countedItemColumns()));
    m_grid = new QTableView(this);
    m_grid->setObjectName(u"countedItems"_s);
    m_grid->setAccessibleName(u"计次项目"_s);
    m_grid->setModel(m_items);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    // Only the first column stretches to take the spare width; the others keep their size.
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    contentLayout()->addWidget(m_grid, 1);

    auto *quit = new QPushButton(u"退出"_s, this);
    quit->setAccessibleName(quit->text());
    // Off, so that the button does not become the default one when it has focus.
    quit->setAutoDefault(false);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(quit);
    contentLayout()->addLayout(buttons);
    resize(420, 320);

    try {
        m_items->setTable(MemberReports::countedItems(ctx.db, memberCode));
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
}

void ShowCountedItemEnquiry(UiContext &ctx, const QString &memberCode, QWidget *parent)
{
    TJCCXForm form(ctx, memberCode, parent);
    form.exec();
}

} // namespace velora
