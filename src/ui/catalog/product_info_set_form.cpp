/*
 * The product editor is the shared item form with the Product kind. Its field order includes shelf
 * life and supplier, and "销售提成:" is passed as the commission label.
 */
#include "ui/catalog/product_info_set_form.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

TProductInfoSetForm::TProductInfoSetForm(UiContext &ctx, qint64 id, QWidget *parent)
    : TCatalogItemForm(ctx, ItemKind::Product, id, parent)
{
    setObjectName(u"TProductInfoSetForm"_s);
    setWindowTitle(u"产品设置"_s);
    // build lays the rows out in exactly this order, which is why the category row comes second
    // here but fifth in the service editor.
    build({{Field::Code, u"产品编码："_s},
           {Field::Category, u"产品类别："_s},
           {Field::Name, u"产品名称："_s},
           {Field::Pinyin, u"拼音简码："_s},
           {Field::Barcode, u"产品条码："_s},
           {Field::Price, u"产品售价："_s},
           {Field::Cost, u"产品成本："_s},
           {Field::ShelfLife, u"保质期    ："_s},
           {Field::Unit, u"计量单位："_s},
           {Field::Supplier, u"供应商："_s},
           {Field::Remark, u"产品备注："_s}},
          {u"启用产品"_s, u"参与打折"_s, u"参与积分"_s}, u"销售提成:"_s);
}

} // namespace velora
