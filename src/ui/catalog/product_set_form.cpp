/*
 * Binds the shared catalogue window to the Product kind, with the product texts and list columns,
 * including the stock limits FKCSX and FKCXX. It also supplies the product category and product
 * editors.
 */
#include "ui/catalog/product_set_form.h"

#include "ui/catalog/product_i_add_form.h"
#include "ui/catalog/product_info_set_form.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

TProductSetForm::TProductSetForm(UiContext &ctx, QWidget *parent)
    : TCatalogItemSetForm(ctx, ItemKind::Product,
                          {u"产品信息设置"_s, u"产品类别"_s, u"产品"_s, u"产品资料"_s},
                          {{u"BM"_s, u"编码"_s},
                           {u"NAME"_s, u"名称"_s},
                           {u"FPY"_s, u"拼音简码"_s},
                           {u"FTM"_s, u"条码"_s},
                           {u"FLB_C"_s, u"类别"_s},
                           {u"FDW_C"_s, u"单位"_s},
                           {u"FCB"_s, u"成本(元)"_s, Format::Money},
                           {u"FJG"_s, u"售价(元)"_s, Format::Money},
                           {u"TCJE"_s, u"销售提成"_s, Format::Number},
                           {u"FSM"_s, u"备注"_s},
                           {u"FKCSX"_s, u"库存上限"_s, Format::Integer},
                           {u"FKCXX"_s, u"库存下限"_s, Format::Integer},
                           {u"FDZ"_s, u"参与打折"_s, Format::Flag},
                           {u"FJF"_s, u"参与积分"_s, Format::Flag},
                           {u"FZT"_s, u"启用"_s, Format::Flag}},
                          parent)
{
    setObjectName(u"TProductSetForm"_s);
}

// exec's result is ignored and stored() is reported instead, because this category editor stays
// open after an edit, so how the dialog closed does not tell whether anything was saved.
bool TProductSetForm::runCategoryEditor(qint64 id)
{
    TProductIAddForm editor(context(), id, this);
    editor.exec();
    return editor.stored();
}

// True only when the product editor closes as accepted.
bool TProductSetForm::runItemEditor(qint64 id)
{
    TProductInfoSetForm editor(context(), id, this);
    return editor.exec() == QDialog::Accepted;
}

} // namespace velora
