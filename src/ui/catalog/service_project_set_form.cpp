/*
 * The service item editor is the shared item form with the Service kind and nine fields, without
 * shelf life or supplier, and with "服务提成：" as the commission label.
 */
#include "ui/catalog/service_project_set_form.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

TServiceProjectSetForm::TServiceProjectSetForm(UiContext &ctx, qint64 id, QWidget *parent)
    : TCatalogItemForm(ctx, ItemKind::Service, id, parent)
{
    setObjectName(u"TServiceProjectSetForm"_s);
    setWindowTitle(u"服务项目设置"_s);
    build({{Field::Code, u"项目编码："_s},
           {Field::Name, u"项目名称："_s},
           {Field::Pinyin, u"拼音简码："_s},
           {Field::Barcode, u"项目条码："_s},
           {Field::Category, u"项目类别："_s},
           {Field::Unit, u"项目单位："_s},
           {Field::Price, u"项目售价："_s},
           {Field::Cost, u"项目成本："_s},
           {Field::Remark, u"项目备注："_s}},
          {u"启用项目"_s, u"参与打折"_s, u"参与积分"_s}, u"服务提成："_s);
}

} // namespace velora
