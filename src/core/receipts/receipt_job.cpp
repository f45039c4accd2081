/*
 * Turns a ReceiptJob into a laid-out document. It loads the named template from the shop folder,
 * reads the page settings from the database and lays the job's data out on the chosen pages. A
 * missing or unreadable template, or a database error while reading the settings, is returned as a
 * refusal with its message instead of an exception.
 */
#include "core/receipts/receipt_job.h"

#include "core/db/database.h"
#include "core/receipts/receipt_layout.h"
#include "core/receipts/receipt_page_setup.h"
#include "core/receipts/receipt_template_store.h"

namespace velora {

Result<ReceiptDocument> PrepareReceipt(Database &db, const ShopFolder &folder,
                                       const ReceiptJob &job)
{
    const Result<ReceiptTemplate> tmpl = ReceiptTemplateStore(folder).load(job.templateName);
    if (!tmpl)
        return Result<ReceiptDocument>::refuse(tmpl.message);
    ReceiptPageSetup setup;
    try {
        setup = ReceiptPageSetup::fromSettings(db);
    } catch (const DbError &e) {
        // A receipt is never worth stopping the sale it belongs to.
        return Result<ReceiptDocument>::refuse(e.message());
    }
    return Result<ReceiptDocument>::success(
        ReceiptLayout::build(*tmpl, job.data, setup, job.pages));
}

} // namespace velora
