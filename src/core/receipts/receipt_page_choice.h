#pragma once

namespace velora {

class Database;

// Which pages of a template are printed: customer pages, staff stub pages.
// Card and points receipts print their customer page; the sales receipt
// follows the shop's settings.
struct ReceiptPageChoice
{
    bool customer = true;
    bool stub = false;

    // BASE_SET PT_SY ("打印客户收银小票") and PT_YG ("打印服务员工留底小票");
    // a flag never saved is off.
    static ReceiptPageChoice fromSettings(Database &db);
};

} // namespace velora
