#pragma once

#include "core/cards/card_type_service.h"
#include "ui/widgets/base_form.h"

QT_BEGIN_NAMESPACE
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
QT_END_NAMESPACE

namespace velora {

struct UiContext;
class CardTypeDiscountPage;

// "会员卡类型设置": the card types with their editor and counted items, the
// per-item discounts, and the shop-wide points settings with the conversion
// of accumulated spending into points. Every rule is in core.
class TCardTypeSetForm : public TBaseForm
{
    Q_OBJECT

public:
    explicit TCardTypeSetForm(UiContext &ctx, QWidget *parent = nullptr);

    QTabWidget *pages() const { return m_pages; }
    QTabWidget *subPages() const { return m_subPages; }
    QTableWidget *typeGrid() const { return m_typeGrid; }
    QTableWidget *countedGrid() const { return m_countedGrid; }
    CardTypeDiscountPage *discountPage() const { return m_discountPage; }
    // The code of the type last loaded or proposed.
    QString referenceCode() const { return m_reference; }
    bool isEditingNew() const { return m_editingNew; }
    // The editor input labelled `label` (without its colon).
    QWidget *field(const QString &label) const;
    // A button of the given page (0, 1, 2) or of the window (-1); on the first
    // page the counted items' buttons are countedAdd()/countedDelete().
    QPushButton *button(const QString &caption, int page = 0) const;
    QPushButton *countedAdd() const { return m_countedAdd; }
    QPushButton *countedDelete() const { return m_countedDelete; }

    void moveTo(int row);      // "首笔", "上笔", "下笔", "尾笔" and clicks in the list
    void newType();            // "新建"
    bool saveType();           // "保存"
    void cancelEdit();         // "取消"
    void deleteType();         // "删除"
    void addCountedItems();    // "增加" on "计次卡设置"
    void deleteCountedItem();  // "删除" on "计次卡设置"
    void savePointsSettings(); // "确定" on "消费积分设置"
    void convertSpending();    // "转换"

protected:
    // Closing asks about per-item discounts typed and not stored yet.
    void done(int result) override;

private:
    enum CountedColumn { ItemCodeColumn = 0, ItemNameColumn, UsesColumn, PriceColumn };

    QWidget *buildListPage();
    QWidget *buildPointsPage();
    QPushButton *makeButton(const QString &caption, QWidget *parent);

    void reloadTypes(const QString &selectCode);
    void loadType(const QString &code);
    void clearEditor();
    void fillEditor(const CardType &t);
    CardType collect() const;
    void showSubPagesFor(const QString &kind);
    void setBrowsing(bool browsing);
    void loadCountedItems();
    void storeCountedRow(int row);
    void focusField(const QString &column);

    UiContext &m_ctx;
    CardTypeService m_service;
    Table m_types;
    QString m_reference;
    bool m_editingNew = false;
    bool m_loading = false;

    QTabWidget *m_pages = nullptr;
    QTableWidget *m_typeGrid = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_kind = nullptr;
    QSpinBox *m_months = nullptr;
    QSpinBox *m_faceValue = nullptr;
    QSpinBox *m_openingPoints = nullptr;
    QCheckBox *m_enabled = nullptr;
    QTabWidget *m_subPages = nullptr;
    QWidget *m_ratesPage = nullptr;
    QWidget *m_countedPage = nullptr;
    QDoubleSpinBox *m_serviceDiscount = nullptr;
    QDoubleSpinBox *m_productDiscount = nullptr;
    QDoubleSpinBox *m_serviceRate = nullptr;
    QDoubleSpinBox *m_productRate = nullptr;
    QDoubleSpinBox *m_depositDivisor = nullptr;
    QTableWidget *m_countedGrid = nullptr;
    QPushButton *m_countedAdd = nullptr;
    QPushButton *m_countedDelete = nullptr;
    QList<QPushButton *> m_browseButtons; // disabled while a new type is edited

    CardTypeDiscountPage *m_discountPage = nullptr;

    QCheckBox *m_perAmount = nullptr;
    QLineEdit *m_amountPerPoint = nullptr;
    QLineEdit *m_conversionAmount = nullptr;
};

} // namespace velora
