#pragma once

#include "core/cards/card_item_discount_service.h"

#include <QWidget>

QT_BEGIN_NAMESPACE
class QComboBox;
class QTabWidget;
class QTableWidget;
QT_END_NAMESPACE

namespace velora {

class InPlaceGridEdits;
struct UiContext;

// Page "会员卡折扣|积分比率设定" of the card type window: choosing a service
// item or product lists its per-card-type discounts, which "增加", "取消",
// "删除" and "保存" maintain. An added row, or a changed one, is pending
// until it is stored; choosing another item stores the pending rows first,
// and closing the window asks about them (confirmClose()).
class CardTypeDiscountPage : public QWidget
{
    Q_OBJECT

public:
    explicit CardTypeDiscountPage(UiContext &ctx, QWidget *parent = nullptr);

    // Reads the items and the card types again (card types change on the
    // first page); rows not stored yet stay as they are.
    void refresh();
    // For the window's close: "是否保存" when rows are pending. True when the
    // window may close.
    bool confirmClose();

    QTabWidget *kinds() const { return m_kinds; }
    QTableWidget *serviceGrid() const { return m_serviceGrid; }
    QTableWidget *productGrid() const { return m_productGrid; }
    QTableWidget *overrideGrid() const { return m_overrides; }
    // The card type chooser of one override row.
    QComboBox *cardTypeBox(int row) const;

    void addOverride();    // "增加"
    void cancelEdits();    // "取消"
    void deleteOverride(); // "删除"
    bool saveOverrides();  // "保存": false after showing a refusal

private:
    enum Column { CardTypeColumn = 0, FactorColumn = 1, RateColumn = 2 };

    QTableWidget *itemGrid(const QString &xmlb) const;
    QString currentKind() const;
    QString currentItem() const;
    void fillItems(QTableWidget *grid, const QString &xmlb);
    void itemChanged(QTableWidget *grid, int row, int previousRow);
    void loadOverrides();
    void appendRow(const CardItemDiscount &d);

    UiContext &m_ctx;
    CardItemDiscountService m_service;
    Table m_cardTypes;
    QString m_shownKind; // the item whose overrides the grid holds
    QString m_shownItem;
    bool m_loading = false;
    QTabWidget *m_kinds = nullptr;
    QTableWidget *m_serviceGrid = nullptr;
    QTableWidget *m_productGrid = nullptr;
    QTableWidget *m_overrides = nullptr;
    InPlaceGridEdits *m_edits = nullptr;
};

} // namespace velora
