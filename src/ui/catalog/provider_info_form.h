#pragma once

#include "core/catalog/suppliers.h"
#include "ui/widgets/base_form.h"

QT_BEGIN_NAMESPACE
class QLineEdit;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// The supplier editor ("采购商信息").
class TProviderInfoForm : public TBaseForm
{
    Q_OBJECT

public:
    // id 0 adds a supplier.
    explicit TProviderInfoForm(UiContext &ctx, qint64 id = 0, QWidget *parent = nullptr);

    // The field under that label ("厂商编码：", "联系电话：", ...), or null.
    QLineEdit *field(const QString &label) const;
    qint64 storedId() const { return m_storedId; }

private:
    void confirm();

    Suppliers m_suppliers;
    qint64 m_id = 0;
    qint64 m_storedId = 0;
    Supplier m_loaded;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_tel = nullptr;
    QLineEdit *m_contact = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_fax = nullptr;
    QLineEdit *m_postcode = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_bank = nullptr;
    QLineEdit *m_remark = nullptr;
};

} // namespace velora
