/*
 * Supplier editor made of ten line edits built from a table of labels. For a new supplier the code
 * field gets a proposed code; for an existing id the edits are filled from Suppliers::load.
 * confirm copies the edits over the loaded record, so Supplier members not on the form keep their
 * loaded values, and saves through Suppliers::save. On refusal, focus goes to the field the Result
 * names; on success the new id is kept and the dialog is accepted.
 */
#include "ui/catalog/provider_info_form.h"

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

TProviderInfoForm::TProviderInfoForm(UiContext &ctx, qint64 id, QWidget *parent)
    : TBaseForm(parent), m_suppliers(ctx.db, ctx.clock), m_id(id)
{
    setObjectName(u"TProviderInfoForm"_s);
    setWindowTitle(u"采购商信息"_s);

    auto *form = new QFormLayout;
    // Each row pairs a label with the address of a member pointer. The loop creates the edit and
    // writes it through that pointer, and the label doubles as the accessible name that field()
    // searches for.
    const struct
    {
        QString label;
        QLineEdit **edit;
    } rows[] = {{u"厂商编码："_s, &m_code},     {u"厂商名称："_s, &m_name},
                {u"联系电话："_s, &m_tel},      {u"联系人  ："_s, &m_contact},
                {u"电子邮件："_s, &m_email},    {u"传真号码："_s, &m_fax},
                {u"邮政编码："_s, &m_postcode}, {u"厂商地址："_s, &m_address},
                {u"银行账号："_s, &m_bank},     {u"备     注："_s, &m_remark}};
    for (const auto &r : rows) {
        *r.edit = new QLineEdit(this);
        (*r.edit)->setAccessibleName(r.label);
        form->addRow(r.label, *r.edit);
    }

    QHBoxLayout *buttons = makeConfirmButtons([this] { confirm(); });
    contentLayout()->addLayout(form);
    contentLayout()->addLayout(buttons);
    setMinimumWidth(380);

    try {
        // Id 0 only proposes a code. An id that load does not find leaves every edit empty and
        // m_loaded default.
        if (m_id == 0) {
            m_code->setText(m_suppliers.proposeCode());
        } else if (const std::optional<Supplier> s = m_suppliers.load(m_id)) {
            m_loaded = *s;
            m_code->setText(s->code);
            m_name->setText(s->name);
            m_tel->setText(s->tel);
            m_contact->setText(s->contact);
            m_email->setText(s->email);
            m_fax->setText(s->fax);
            m_postcode->setText(s->postcode);
            m_address->setText(s->address);
            m_bank->setText(s->bankAccount);
            m_remark->setText(s->remark);
        }
    } catch (const DbError &e) {
        // A load error is reported, but the form still opens with whatever was filled so far.
        MessageBox::error(this, e.message());
    }
    m_name->setFocus();
}

// Matches the accessible name exactly, padding included, so the contact field is found only as
// "联系人  ：".
QLineEdit *TProviderInfoForm::field(const QString &label) const
{
    for (QLineEdit *e : findChildren<QLineEdit *>()) {
        if (e->accessibleName() == label)
            return e;
    }
    return nullptr;
}

void TProviderInfoForm::confirm()
{
    // Starting from m_loaded keeps any Supplier members not shown on the form.
    Supplier s = m_loaded;
    s.id = m_id;
    s.code = m_code->text();
    s.name = m_name->text();
    s.tel = m_tel->text();
    s.contact = m_contact->text();
    s.email = m_email->text();
    s.fax = m_fax->text();
    s.postcode = m_postcode->text();
    s.address = m_address->text();
    s.bankAccount = m_bank->text();
    s.remark = m_remark->text();

    const Result<qint64> out = m_suppliers.save(s);
    if (!out.ok()) {
        MessageBox::refusal(this, out);
        // A field of "TEL" focuses the phone edit, "NAME" the name edit, and anything else the
        // code edit. selectAll lets the user overwrite the refused value directly.
        QLineEdit *focus = out.field == u"TEL" ? m_tel : out.field == u"NAME" ? m_name : m_code;
        focus->setFocus();
        focus->selectAll();
        return;
    }
    // storedId changes only on a successful save and otherwise stays 0.
    m_storedId = *out;
    MessageBox::info(this, u"操作成功"_s);
    accept();
}

} // namespace velora
