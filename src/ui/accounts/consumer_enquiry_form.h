#pragma once

#include "ui/widgets/base_form.h"

QT_BEGIN_NAMESPACE
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTableView;
class QTabWidget;
QT_END_NAMESPACE

namespace velora {

class TableModel;
struct UiContext;

// "顾客消费查询": sales slips, settled or not, found by one of their fields
// ("查询项目：" and "值：") over the days entered; the slip at hand shows its
// service and product lines on two pages. The search is ConsumerEnquiry's.
class TConsumerEnquiryForm : public TBaseForm
{
    Q_OBJECT

public:
    explicit TConsumerEnquiryForm(UiContext &ctx, QWidget *parent = nullptr);

    QComboBox *itemBox() const { return m_item; }
    QLineEdit *valueEdit() const { return m_value; }
    QDateEdit *fromEdit() const { return m_from; }
    QDateEdit *toEdit() const { return m_to; }
    QTableView *slipGrid() const { return m_slipGrid; }
    TableModel *slips() const { return m_slips; }
    QTabWidget *linePages() const { return m_pages; }
    TableModel *serviceLines() const { return m_services; }
    TableModel *productLines() const { return m_products; }

    void query(); // "查询"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showLines(int row);

    UiContext &m_ctx;
    QComboBox *m_item = nullptr;
    QLineEdit *m_value = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QTableView *m_slipGrid = nullptr;
    TableModel *m_slips = nullptr;
    QTabWidget *m_pages = nullptr;
    TableModel *m_services = nullptr;
    TableModel *m_products = nullptr;
};

} // namespace velora
