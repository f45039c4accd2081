#pragma once

#include "ui/widgets/base_form.h"

#include <QString>

QT_BEGIN_NAMESPACE
class QTableView;
QT_END_NAMESPACE

namespace velora {

class TableModel;
struct UiContext;

// "计次项目查询": the counted items a member has left ("服务项目", "价格",
// "剩余次数"), for the member the cashier has at hand.
class TJCCXForm : public TBaseForm
{
    Q_OBJECT

public:
    TJCCXForm(UiContext &ctx, const QString &memberCode, QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    TableModel *items() const { return m_items; }

private:
    QTableView *m_grid = nullptr;
    TableModel *m_items = nullptr;
};

// Shows the counted items of the member with that code, modally.
void ShowCountedItemEnquiry(UiContext &ctx, const QString &memberCode, QWidget *parent = nullptr);

} // namespace velora
