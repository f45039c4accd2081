#pragma once

#include "core/catalog/catalog_categories.h"
#include "ui/widgets/base_form.h"

QT_BEGIN_NAMESPACE
class QLineEdit;
class QPushButton;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// The category editor ("类别信息") shared by services and products: code and
// name, "确定" and "取消". Adding proposes a code; "确定" goes through
// CatalogCategories::save.
class TCatalogCategoryForm : public TBaseForm
{
    Q_OBJECT

public:
    QLineEdit *codeEdit() const { return m_codeEdit; }
    QLineEdit *nameEdit() const { return m_nameEdit; }
    // True once "确定" stored something (the caller rebuilds its tree).
    bool stored() const { return m_stored; }

protected:
    // id 0 adds a category; keepOpenAfterEdit leaves the editor open after a
    // category was changed, as the product window's editor does.
    TCatalogCategoryForm(UiContext &ctx, CategoryKind kind, qint64 id, bool keepOpenAfterEdit,
                         QWidget *parent);

private:
    void confirm();

    UiContext &m_ctx;
    CatalogCategories m_categories;
    qint64 m_id = 0;
    bool m_keepOpenAfterEdit = false;
    bool m_stored = false;
    QLineEdit *m_codeEdit = nullptr;
    QLineEdit *m_nameEdit = nullptr;
};

} // namespace velora
