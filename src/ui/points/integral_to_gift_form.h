#pragma once

#include "ui/widgets/base_form.h"

QT_BEGIN_NAMESPACE
class QPushButton;
class QTableView;
QT_END_NAMESPACE

namespace velora {

struct GiftExchanged;
class PointsMemberPanel;
class TableModel;
struct UiContext;

// "积分兑换": a member takes a gift for points, or gives one back. The
// member is found by card number or chip card; "礼品列表：" lists the
// catalogue, "已兑礼品：" the member's gift exchanges. "兑换" (or a double
// click, or Enter on the gift) exchanges the gift after "您是否确定兑换此礼品",
// and prints the receipt as SYPT says; "取消" (or a double click on an
// exchange) undoes one after "您是否确定取消兑换此礼品". Every rule is
// PointsExchange's; the window shows the member and lists afresh after each.
class TIntegralToGiftForm : public TBaseForm
{
    Q_OBJECT

public:
    explicit TIntegralToGiftForm(UiContext &ctx, QWidget *parent = nullptr);

    PointsMemberPanel *memberPanel() const { return m_member; }
    QTableView *giftGrid() const { return m_giftGrid; }
    QTableView *exchangedGrid() const { return m_exchangedGrid; }
    TableModel *giftModel() const { return m_gifts; }
    TableModel *exchangedModel() const { return m_exchanged; }

    void exchangeGift(); // "兑换"
    void undoExchange(); // "取消"
    void save();         // "保存"

private:
    void memberChanged();
    void loadGifts();
    void printReceipt(const GiftExchanged &exchange);

    UiContext &m_ctx;
    PointsMemberPanel *m_member = nullptr;
    QTableView *m_giftGrid = nullptr;
    QTableView *m_exchangedGrid = nullptr;
    TableModel *m_gifts = nullptr;
    TableModel *m_exchanged = nullptr;
    QPushButton *m_exchangeButton = nullptr;
    QPushButton *m_undoButton = nullptr;
};

} // namespace velora
