/*
 * Binds the shared catalogue window to the Service kind, with the service texts and list columns.
 * Unlike products it has no stock-limit columns, and it supplies the service category and service
 * item editors.
 */
#include "ui/catalog/service_item_set_form.h"

#include "ui/catalog/service_item_add_form.h"
#include "ui/catalog/service_project_set_form.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

TServiceItemSetForm::TServiceItemSetForm(UiContext &ctx, QWidget *parent)
    : TCatalogItemSetForm(ctx, ItemKind::Service,
                          {u"服务项目设置"_s, u"服务项目类别"_s, u"服务项目"_s, u"服务资料"_s},
                          {{u"BM"_s, u"编码"_s},
                           {u"NAME"_s, u"名称"_s},
                           {u"FPY"_s, u"拼音简码"_s},
                           {u"FTM"_s, u"条码"_s},
                           {u"FLB_C"_s, u"类别"_s},
                           {u"FDW_C"_s, u"单位"_s},
                           {u"FCB"_s, u"成本(元)"_s, Format::Money},
                           {u"FJG"_s, u"售价(元)"_s, Format::Money},
                           {u"TCJE"_s, u"服务提成"_s, Format::Number},
                           {u"FSM"_s, u"备注"_s},
                           {u"FDZ"_s, u"参与打折"_s, Format::Flag},
                           {u"FJF"_s, u"参与积分"_s, Format::Flag},
                           {u"FZT"_s, u"启用"_s, Format::Flag}},
                          parent)
{
    setObjectName(u"TServiceItemSetForm"_s);
}

// exec's result is ignored and stored() reports whether the category editor saved anything.
bool TServiceItemSetForm::runCategoryEditor(qint64 id)
{
    TServiceItemAddForm editor(context(), id, this);
    editor.exec();
    return editor.stored();
}

// True only when the service item editor closes as accepted.
bool TServiceItemSetForm::runItemEditor(qint64 id)
{
    TServiceProjectSetForm editor(context(), id, this);
    return editor.exec() == QDialog::Accepted;
}

} // namespace velora
