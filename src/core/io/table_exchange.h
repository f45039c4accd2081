#pragma once

#include "core/base/result.h"
#include "core/io/exchange_kind.h"
#include "core/io/sheet_data.h"

#include <QString>

#include <functional>

namespace velora {

class Database;

// Rows handled so far out of all there are; called once per row.
using ExchangeProgress = std::function<void(int done, int total)>;
// Asked after each row: true stops the work.
using ExchangeCancel = std::function<bool()>;

struct ImportCounts
{
    int added = 0;
    // Rows left out: their key is empty, already in the table, or repeats an
    // earlier row of the sheet (likewise for the kind's other unique columns).
    int skipped = 0;
    // Rows added with a fixed commission because they gave a commission
    // amount and no method.
    int fixedCommission = 0;
};

// What the import window says when an import succeeded:
// "导入成功，新增N条，跳过M条", and "，其中K条按固定提成导入" when K rows got a
// fixed commission for want of a method.
QString ImportMessage(const ImportCounts &counts);

// Writes every row of the kind's table (by ID) to a new .xlsx file at `path`:
// one worksheet named as the kind says, row 1 the headers in their order,
// then one row per table row. Text columns are text cells (codes keep their
// leading zeros), numbers number cells, dates their stored text; a null
// leaves the cell empty. Returns the number of rows written or the reason.
Result<int> ExportTable(Database &db, const ExchangeKind &kind, const QString &path,
                        const ExchangeProgress &progress = {});

// Adds the rows of the kind's worksheet in the workbook at `path` (.xls or
// .xlsx, told by content) to its table, in one transaction:
// - the first non-empty row holds the headers, in any order; the key header
//   must be there, other headers of the kind may be missing (their columns
//   keep the table's default) and unknown ones are ignored;
// - a row whose key is empty, already in the table, or repeats an earlier
//   row is skipped; an existing row is never changed;
// - text cells are trimmed, numbers in text columns read without a ".0";
//   a value a number, date or commission method column cannot take refuses
//   the file;
// - a row with a commission amount but no method gets a fixed commission
//   (see ExchangeKind::commissionAmountColumn).
// A refusal (unreadable file, no such sheet, no key header, a bad value, a
// failed write) leaves the table as it was; so does a cancel, refused with
// ImportCancelledMessage().
Result<ImportCounts> ImportTable(Database &db, const ExchangeKind &kind, const QString &path,
                                 const ExchangeProgress &progress = {},
                                 const ExchangeCancel &cancelled = {});

// "导入已取消，没有导入任何数据"
QString ImportCancelledMessage();

// The text a cell gives a text column: integral numbers without decimals
// ("1001", not "1001.0"), others with up to 15 significant digits, booleans
// as "1"/"0", dates as "yyyy-MM-dd HH:mm:ss", text trimmed.
QString ExchangeCellText(const SheetCell &cell);

} // namespace velora
