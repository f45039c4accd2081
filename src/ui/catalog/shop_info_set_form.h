#pragma once

#include "ui/widgets/base_form.h"

QT_BEGIN_NAMESPACE
class QLineEdit;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// "店面信息设置": the shop's name, address and contacts. The new name shows
// in the status bar from the next login.
class TShopInfoSetForm : public TBaseForm
{
    Q_OBJECT
public:
    explicit TShopInfoSetForm(UiContext &ctx, QWidget *parent = nullptr);

private:
    void confirm();

    UiContext &m_ctx;
    QLineEdit *m_nameEdit = nullptr;
    QLineEdit *m_addressEdit = nullptr;
    QLineEdit *m_telEdit = nullptr;
    QLineEdit *m_faxEdit = nullptr;
    QLineEdit *m_contactEdit = nullptr;
    QLineEdit *m_emailEdit = nullptr;
};

} // namespace velora
