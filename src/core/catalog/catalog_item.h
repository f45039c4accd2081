#pragma once

#include "core/money/money.h"
#include "core/money/rate.h"

#include <QString>

namespace velora {

// Service items (BASE_FW) and products (BASE_CP) share their editor rules.
enum class ItemKind { Service, Product };

// One service item or product as its editor shows it.
struct CatalogItem
{
    qint64 id = 0; // 0: a new row
    QString code;
    QString name;
    QString pinyin;
    QString barcode;
    QString category; // BASE_LB.BM
    QString unit;     // dictionary category 3
    Money price;
    Money cost;
    QString remark;
    bool enabled = false;
    bool discount = false;
    bool points = false;
    int commissionMethod = 1; // TC_TYPE 0 ... 3
    // TCJE is one number whose meaning follows the method (CommissionUnit):
    // yuan per sale for "固定提成" (1), a percent of the price or of the price
    // less cost for the two rates (2, 3). Each meaning has its own type, so
    // that a percent is never paid out as money nor an amount used as a
    // factor; only the one the method names is stored, the other stays zero.
    Money commissionAmount; // method 1
    Rate commissionPercent; // methods 2 and 3, in percent

    // Products only. FKC (the stock) is never edited here.
    QString supplier;  // BASE_CJ.BM
    int shelfLife = 0; // months
    int stockMax = 0;
    int stockMin = 0;
};

} // namespace velora
