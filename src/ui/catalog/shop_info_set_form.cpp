/*
 * Editor for the single shop record, made of six line edits filled from ShopInfo::load. confirm
 * builds a fresh ShopDetails from the edits and stores it through ShopInfo::save. A new ShopInfo
 * on the context's database is made for each load and each save.
 */
#include "ui/catalog/shop_info_set_form.h"

#include "core/catalog/shop_info.h"
#include "core/db/database.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

TShopInfoSetForm::TShopInfoSetForm(UiContext &ctx, QWidget *parent) : TBaseForm(parent), m_ctx(ctx)
{
    setWindowTitle(u"店面信息设置"_s);

    auto *form = new QFormLayout;
    // Creates one edit with its object name and its label as accessible name, adds it as a form
    // row and returns it for the member assignment.
    const auto field = [this, form](const QString &label, const QString &name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setAccessibleName(label);
        form->addRow(label, edit);
        return edit;
    };
    m_nameEdit = field(u"单位名称："_s, u"nameEdit"_s);
    m_addressEdit = field(u"单位地址："_s, u"addressEdit"_s);
    m_telEdit = field(u"单位电话："_s, u"telEdit"_s);
    m_faxEdit = field(u"单位传真："_s, u"faxEdit"_s);
    m_contactEdit = field(u"联系人："_s, u"contactEdit"_s);
    m_emailEdit = field(u"电子邮件："_s, u"emailEdit"_s);

    QHBoxLayout *buttons = makeConfirmButtons([this] { confirm(); });

    contentLayout()->addLayout(form);
    contentLayout()->addLayout(buttons);
    setMinimumWidth(420);

    try {
        // On a DbError the message is shown and the edits stay empty, but the form still opens.
        const ShopDetails d = ShopInfo(m_ctx.db).load();
        m_nameEdit->setText(d.name);
        m_addressEdit->setText(d.address);
        m_telEdit->setText(d.tel);
        m_faxEdit->setText(d.fax);
        m_contactEdit->setText(d.contact);
        m_emailEdit->setText(d.email);
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    m_nameEdit->setFocus();
}

void TShopInfoSetForm::confirm()
{
    // The record is built from scratch, so any ShopDetails member without an edit here is saved
    // with its default value.
    ShopDetails d;
    d.name = m_nameEdit->text();
    d.address = m_addressEdit->text();
    d.tel = m_telEdit->text();
    d.fax = m_faxEdit->text();
    d.contact = m_contactEdit->text();
    d.email = m_emailEdit->text();
    const Result<void> st = ShopInfo(m_ctx.db).save(d);
    if (!st.ok()) {
        MessageBox::error(this, st.message);
        return;
    }
    // The success message is the text returned by save itself, and the dialog closes only after
    // that message.
    MessageBox::info(this, st.message);
    accept();
}

} // namespace velora
