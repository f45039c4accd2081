#pragma once

#include "core/catalog/catalog_items.h"
#include "ui/widgets/base_form.h"

#include <QList>
#include <QPair>

QT_BEGIN_NAMESPACE
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// The editor of one service item or product: the fields, the three flags and
// the commission group. The name fills the pinyin code as it changes;
// choosing a commission method shows its unit. "确定" goes through
// CatalogItems::save.
class TCatalogItemForm : public TBaseForm
{
    Q_OBJECT

public:
    enum class Field {
        Code,
        Name,
        Pinyin,
        Barcode,
        Category,
        Unit,
        Price,
        Cost,
        Remark,
        ShelfLife,
        Supplier
    };

    QLineEdit *codeEdit() const { return m_code; }
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *pinyinEdit() const { return m_pinyin; }
    QLineEdit *barcodeEdit() const { return m_barcode; }
    QLineEdit *remarkEdit() const { return m_remark; }
    QComboBox *categoryBox() const { return m_category; }
    QComboBox *unitBox() const { return m_unit; }
    QComboBox *supplierBox() const { return m_supplier; }
    QDoubleSpinBox *priceEdit() const { return m_price; }
    QDoubleSpinBox *costEdit() const { return m_cost; }
    QDoubleSpinBox *commissionEdit() const { return m_commission; }
    QSpinBox *shelfLifeEdit() const { return m_shelfLife; }
    QSpinBox *stockMaxEdit() const { return m_stockMax; }
    QSpinBox *stockMinEdit() const { return m_stockMin; }
    QCheckBox *enabledCheck() const { return m_enabled; }
    QCheckBox *discountCheck() const { return m_discount; }
    QCheckBox *pointsCheck() const { return m_points; }
    QRadioButton *methodButton(int method) const;
    QLabel *commissionUnitLabel() const { return m_unitLabel; }
    // ID of the row stored by "确定" (0 before).
    qint64 storedId() const { return m_storedId; }

protected:
    // id 0 adds an item.
    TCatalogItemForm(UiContext &ctx, ItemKind kind, qint64 id, QWidget *parent);

    // Lays the fields out in the given order with their labels, then the
    // stock group (products), the flags with their captions and the
    // commission group with the amount's label; then fills the fields.
    void build(const QList<QPair<Field, QString>> &fields, const QStringList &flagCaptions,
               const QString &commissionLabel);

private:
    void fill();
    void chooseMethod(int method);
    void confirm();
    QWidget *widgetOf(Field field) const;

    UiContext &m_ctx;
    CatalogItems m_items;
    qint64 m_id = 0;
    qint64 m_storedId = 0;
    CatalogItem m_loaded;

    QLineEdit *m_code = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_pinyin = nullptr;
    QLineEdit *m_barcode = nullptr;
    QLineEdit *m_remark = nullptr;
    QComboBox *m_category = nullptr;
    QComboBox *m_unit = nullptr;
    QComboBox *m_supplier = nullptr;
    QDoubleSpinBox *m_price = nullptr;
    QDoubleSpinBox *m_cost = nullptr;
    QDoubleSpinBox *m_commission = nullptr;
    QSpinBox *m_shelfLife = nullptr;
    QSpinBox *m_stockMax = nullptr;
    QSpinBox *m_stockMin = nullptr;
    QCheckBox *m_enabled = nullptr;
    QCheckBox *m_discount = nullptr;
    QCheckBox *m_points = nullptr;
    QButtonGroup *m_methods = nullptr;
    QLabel *m_unitLabel = nullptr;
};

} // namespace velora
