/*
 * Builds the print job for a sales slip's receipt. Header and member figures go in as named
 * variables. The slip's service and product lines go in as two datasets, each with a computed line
 * total, and a settlement also adds the undiscounted value of all lines. A database error anywhere
 * becomes a refusal carrying its message. Also reads the SYPT setting, which decides whether the
 * receipt is printed, asked about or skipped.
 */
#include "core/cashier/sales_receipt.h"

#include "core/base/clock.h"
#include "core/cashier/sales_slip.h"
#include "core/cashier/slip_moves.h"
#include "core/db/database.h"
#include "core/dictionary/dictionary.h"
#include "core/money/line_totals.h"
#include "core/receipts/receipt_fields.h"
#include "core/settings/shop_settings.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// The lines of one kind as the receipt's band prints them: every column of
// the line, its item's name, its unit's name and its total.
Table linesDataset(Database &db, const QString &dno, bool services)
{
    // The line kind picks which item table supplies the name; the table name is one of two fixed
    // strings.
    const QString items = services ? u"BASE_FW"_s : u"BASE_CP"_s;
    const Table rows = db.table(
        u"SELECT C.*, I.NAME AS CP_NAME, %1 AS CP_DW_C FROM XS_CPS C "
        "LEFT JOIN %2 I ON I.BM = C.BM WHERE C.DNO = ? AND C.CP_LB = ? ORDER BY C.ID"_s.arg(
            Dictionary::NameSql(Dict::Unit, u"C.CP_DW"_s), items),
        {dno, services ? SlipCode::ServiceLine : SlipCode::ProductLine});
    QStringList columns = rows.columnNames();
    columns << u"CP_HJ"_s;
    Table out(columns);
    out.reserve(rows.rowCount());
    for (int row = 0; row < rows.rowCount(); ++row) {
        const Record r = rows.record(row);
        // The stored quantity is rounded to a whole number, since the line-total helpers take an
        // integer quantity.
        const qint64 quantity = qRound64(r.value(u"CP_COU"_s).toDouble());
        const Money price = Money::fromDb(r.value(u"CP_JG"_s));
        const Rate factor = Rate::fromDb(r.value(u"CP_YH"_s));
        // Service lines also pass their trimmed JCXF flag, so counted services are totalled the
        // same way SlipLine::total totals them.
        const Money total = services ? ServiceLineTotal(quantity, price, factor,
                                                        r.value(u"JCXF"_s).toString().trimmed())
                                     : SalesLineTotal(quantity, price, factor);
        QVariantList values = r.values();
        // CP_HJ goes last, matching the column name appended to the column list above.
        values << total.toDb();
        out.appendRow(values);
    }
    return out;
}

} // namespace

Result<ReceiptJob> SalesReceipt(Database &db, const Clock &clock, const SalesReceiptInput &input,
                                SalesReceiptUse use)
{
    ReceiptJob job{u"sypt"_s, {}, {}};
    try {
        // The number is trimmed before the lookup; a missing slip is refused before any variable
        // is set.
        const std::optional<SlipHeader> slip = LoadSlipHeader(db, input.dno.trimmed(), false);
        if (!slip)
            return Result<ReceiptJob>::refuse(u"单据不存在"_s);
        job.pages = ReceiptPageChoice::fromSettings(db);
        ReceiptData &d = job.data;
        AddShopVariables(db, d);
        d.set(u"D_DNO"_s, slip->DNO);
        // D_DATE is the time of printing taken from the clock, not the slip's own date.
        d.set(u"D_DATE"_s, clock.now().toString(u"yyyy-MM-dd HH:mm:ss"_s));
        if (slip->hasMember()) {
            d.set(u"CARDNO"_s, slip->CARDNO);
            d.set(u"D_KNAME"_s, input.customerName);
            d.set(u"D_KJF"_s, QString::number(input.pointsShown));
            // The member as stored now; another shop's card has no row here.
            const Record member = db.row(u"SELECT KYE, KYC FROM BASE_KH WHERE BM = ? "
                                         "AND CARDNO = ?"_s,
                                         {slip->KH_ID, slip->CARDNO});
            // When no row matches, D_KYE and D_KYC are left unset.
            if (!member.isEmpty()) {
                d.set(u"D_KYE"_s, Money::fromDb(member.value(u"KYE"_s)).toString());
                d.set(u"D_KYC"_s, QString::number(qRound64(member.value(u"KYC"_s).toDouble())));
            }
        } else {
            d.set(u"CARDNO"_s, u"非会员"_s);
        }
        d.set(u"D_SYMAN"_s, input.operatorName);
        d.set(u"D_HJ"_s, slip->M_HJ.toDisplay());
        d.set(u"D_XJ"_s, slip->M_XJ.toDisplay());
        d.set(u"D_XY"_s, slip->M_XY.toDisplay());
        d.set(u"D_HY"_s, slip->M_HY.toDisplay());
        d.set(u"D_DJ"_s, slip->M_DJ.toDisplay());
        d.set(u"D_ZL"_s, slip->M_ZL.toDisplay());
        d.setDataset(ServiceLinesDataset(), linesDataset(db, slip->DNO, true));
        d.setDataset(ProductLinesDataset(), linesDataset(db, slip->DNO, false));
        if (use == SalesReceiptUse::Settlement) {
            // The value of the lines before any discount.
            Money listed;
            // Each line adds price × quantity and ignores its factor, so a price of 10, quantity 3
            // and factor 0.8 adds 30, not 24.
            for (const SlipLine &line : LoadSlipLines(db, slip->DNO))
                listed += line.price.times(line.quantity);
            d.set(u"D_ZJ"_s, listed.toDisplay());
        }
    } catch (const DbError &e) {
        return Result<ReceiptJob>::refuse(e.message());
    }
    return Result<ReceiptJob>::success(job);
}

ReceiptMode SalesReceiptMode(Database &db)
{
    const QString mode = GetSetting(db, u"SYPT"_s).trimmed();
    if (mode == u"1")
        return ReceiptMode::Print;
    if (mode == u"2")
        return ReceiptMode::None;
    // Any value other than "1" or "2", including an empty or unset setting, asks.
    return ReceiptMode::Ask;
}

QString PrintQuestion()
{
    return u"是否打印小票"_s;
}

} // namespace velora
