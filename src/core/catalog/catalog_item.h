#pragma once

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
    double price = 0;
    double cost = 0;
    QString remark;
    bool enabled = false;
    bool discount = false;
    bool points = false;
    int commissionMethod = 1; // TC_TYPE 0 ... 3
    double commission = 0;

    // Products only. FKC (the stock) is never edited here.
    QString supplier;  // BASE_CJ.BM
    int shelfLife = 0; // months
    int stockMax = 0;
    int stockMin = 0;
};

} // namespace velora
