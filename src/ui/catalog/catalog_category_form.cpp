/*
 * Edits one catalogue category's code and name. Construction either proposes a code for a new
 * category (id 0) or loads the stored one. confirm saves through CatalogCategories, focuses the
 * refused field on failure, and on success records the returned id before closing or staying open.
 */
#include "ui/catalog/catalog_category_form.h"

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

TCatalogCategoryForm::TCatalogCategoryForm(UiContext &ctx, CategoryKind kind, qint64 id,
                                           bool keepOpenAfterEdit, QWidget *parent)
    : TBaseForm(parent), m_ctx(ctx), m_categories(ctx.db, kind), m_id(id),
      m_keepOpenAfterEdit(keepOpenAfterEdit)
{
    setWindowTitle(u"类别信息"_s);

    m_codeEdit = new QLineEdit(this);
    m_codeEdit->setObjectName(u"codeEdit"_s);
    m_codeEdit->setAccessibleName(u"类别编码："_s);
    m_codeEdit->setMaxLength(50);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(u"nameEdit"_s);
    m_nameEdit->setAccessibleName(u"类别名称："_s);
    m_nameEdit->setMaxLength(50);
    auto *form = new QFormLayout;
    form->addRow(u"类别编码："_s, m_codeEdit);
    form->addRow(u"类别名称："_s, m_nameEdit);

    QHBoxLayout *buttons = makeConfirmButtons([this] { confirm(); }, u"确定"_s, u"取消"_s);

    contentLayout()->addLayout(form);
    contentLayout()->addLayout(buttons);
    setMinimumWidth(320);

    try {
        // A non-zero id that loads nothing leaves both fields empty.
        if (m_id == 0) {
            m_codeEdit->setText(m_categories.proposeCode());
        } else if (const std::optional<Category> c = m_categories.load(m_id)) {
            m_codeEdit->setText(c->code);
            m_nameEdit->setText(c->name);
        }
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    m_nameEdit->setFocus();
}

void TCatalogCategoryForm::confirm()
{
    // Saves the text as typed; the trimmed text is written back into the fields only after a
    // successful save.
    const Result<qint64> out = m_categories.save({m_id, m_codeEdit->text(), m_nameEdit->text()});
    if (!out.ok()) {
        MessageBox::refusal(this, out);
        // A refusal that names NAME focuses the name; any other field, or none, focuses the code.
        QLineEdit *field = out.field == u"NAME" ? m_nameEdit : m_codeEdit;
        field->setFocus();
        field->selectAll();
        return;
    }
    m_stored = true;
    const bool edited = m_id != 0;
    // Later confirms in an editor that stays open save to the id returned here.
    m_id = *out;
    m_codeEdit->setText(m_codeEdit->text().trimmed());
    m_nameEdit->setText(m_nameEdit->text().trimmed());
    MessageBox::info(this, u"操作成功"_s);
    // Only an edit with keepOpenAfterEdit stays open; adding always closes the dialog.
    if (edited && m_keepOpenAfterEdit)
        return;
    accept();
}

} // namespace velora
