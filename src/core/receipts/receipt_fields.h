#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

namespace velora {

class Database;
class ReceiptData;

// A field a template may print, with what it holds, as the designer lists it.
struct ReceiptField
{
    QString name;    // "D_NAME", "frxdbdtstXS_CPS.CP_NAME"
    QString caption; // "店名"
};

// The named variables the receipts of card issue, deposit, sales and gift
// exchange set.
QVector<ReceiptField> ReceiptVariables();
// The line datasets ("frxdbdtstXS_CPS" service lines, "frxdbdtstXS_CPS2"
// product lines) with the columns worth printing, as "dataset.column".
QVector<ReceiptField> ReceiptDatasetFields();
QString ServiceLinesDataset();
QString ProductLinesDataset();

// What every receipt says about the shop: D_NAME, D_ADDR, D_TEL from the
// shop's information and AD1 to AD3 from the settings. Throws DbError.
void AddShopVariables(Database &db, ReceiptData &data);

// A made-up sale with a member, two service lines and a product line, for
// previews of a template being designed.
ReceiptData SampleReceiptData(const QDateTime &now);

} // namespace velora
