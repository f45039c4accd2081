#pragma once

#include "core/base/result.h"
#include "core/receipts/receipt_data.h"
#include "core/receipts/receipt_document.h"
#include "core/receipts/receipt_page_choice.h"

#include <QString>

namespace velora {

class Database;
class ShopFolder;

// One receipt to print: which template of Report/ ("HYKK" card issue and
// deposit, "sypt" sales, "JF" gift exchange), what fills it, which pages.
struct ReceiptJob
{
    QString templateName;
    ReceiptData data;
    ReceiptPageChoice pages;
};

// The receipt laid out on the shop's paper (BASE_SET page settings), or the
// reason it cannot be: the template is missing or broken.
Result<ReceiptDocument> PrepareReceipt(Database &db, const ShopFolder &folder,
                                       const ReceiptJob &job);

} // namespace velora
