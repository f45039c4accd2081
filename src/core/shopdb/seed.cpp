#include "core/shopdb/seed.h"

#include "core/base/password_hash.h"
#include "core/db/database.h"
#include "core/shopdb/seed_nodes.h"

namespace velora {

namespace {

// Fields left blank are stored as empty text, the way the editing windows
// store them, not as NULL.
QString empty()
{
    return QStringLiteral("");
}

// Basic catalog categories; their codes cannot be edited in the catalog
// windows. Codes are unique across both kinds: FTYPE 2 services, 1 products.
struct CategoryRow
{
    const char16_t *bm;
    const char16_t *name;
    int ftype;
};

const CategoryRow kBaseCategories[] = {
    {u"1001", u"美发", 2},     {u"1002", u"美容", 2},     {u"1003", u"美甲", 2},
    {u"1004", u"美发产品", 1}, {u"1005", u"护肤产品", 1},
};

struct MarkRow
{
    const char16_t *bs;
    const char16_t *name;
};

// Rest day of the roster and the items of in/out clocking; the seven shifts
// (1002-1008) are created by the shop itself.
const MarkRow kAttendanceMarks[] = {
    {u"1001", u"休息"}, {u"9001", u"外出办事"}, {u"9002", u"午餐"}, {u"9003", u"晚餐"},
    {u"9004", u"培训"}, {u"9005", u"会议"},     {u"9006", u"采购"}, {u"9007", u"送货"},
    {u"9008", u"银行"}, {u"9009", u"临时休息"}, {u"9010", u"其他"},
};

void seedCategories(Database &db)
{
    for (const CategoryRow &c : kBaseCategories)
        db.insert(QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES (?, ?, ?)"),
                  {QString::fromUtf16(c.bm), QString::fromUtf16(c.name), c.ftype});
}

void seedAdmin(Database &db)
{
    db.insert(QStringLiteral("INSERT INTO BASE_USER (NAME, PWD, QX, UMEMO, UID, BM) "
                             "VALUES (?, ?, ?, ?, ?, ?)"),
              {QStringLiteral("admin"), PasswordHash::make(InitialAdminPassword()), empty(),
               empty(), empty(), empty()});
    db.insert(QStringLiteral("INSERT INTO BASE_SET (ITEMS, SVAL) VALUES (?, ?)"),
              {InitialPasswordFlagItem(), QStringLiteral("1")});
}

void seedShop(Database &db)
{
    db.insert(QStringLiteral("INSERT INTO BASE_SHOP (name, daddr, dtel, dfax, dlxr, demail) "
                             "VALUES (?, ?, ?, ?, ?, ?)"),
              {QStringLiteral("我的美发店"), empty(), empty(), empty(), empty(), empty()});
}

// Eight user-named wage items. The wage sheet shows the item with ID n as the
// column at position n + 6 (TEMP1..TEMP8 for IDs 11..18) once it has a name.
void seedPayrollItems(Database &db)
{
    for (int n = 1; n <= 8; ++n)
        db.insert(QStringLiteral("INSERT INTO BASE_GZXM (ID, BM, NAME, SM) VALUES (?, ?, ?, ?)"),
                  {10 + n, QString::number(n), empty(), empty()});
}

void seedAttendanceMarks(Database &db)
{
    for (const MarkRow &m : kAttendanceMarks)
        db.insert(QStringLiteral("INSERT INTO YG_KQ_SET (BS, NAME, FKM) VALUES (?, ?, 0)"),
                  {QString::fromUtf16(m.bs), QString::fromUtf16(m.name)});
}

// Settings whose absence would not read as the wanted default: ask before
// printing a receipt, show an SMS text before sending it, print the customer
// receipt on the usual paper.
void seedSettings(Database &db)
{
    struct Item
    {
        const char16_t *item;
        const char16_t *value;
    };
    // A new shop prints the customer receipt on 58 × 140 mm paper with 2 mm
    // margins, the common front-desk roll.
    const Item items[] = {
        {u"SYPT", u"0"},          {u"SMSTY1", u"0"},      {u"SMSTY2", u"0"},
        {u"SMSTY3", u"0"},        {u"PT_SY", u"1"},       {u"PaperWidth", u"58"},
        {u"PaperHeight", u"140"}, {u"TopMargin", u"2"},   {u"BottomMargin", u"2"},
        {u"LeftMargin", u"2"},    {u"RightMargin", u"2"},
    };
    for (const Item &i : items)
        db.insert(QStringLiteral("INSERT INTO BASE_SET (ITEMS, SVAL) VALUES (?, ?)"),
                  {QString::fromUtf16(i.item), QString::fromUtf16(i.value)});
}

} // namespace

QString InitialAdminPassword()
{
    return QStringLiteral("admin");
}

QString InitialPasswordFlagItem()
{
    return QStringLiteral("ADMIN_INITPWD");
}

void SeedDatabase(Database &db)
{
    SeedDictionary(db);
    SeedMenuNodes(db);
    seedCategories(db);
    seedAdmin(db);
    seedShop(db);
    seedPayrollItems(db);
    seedAttendanceMarks(db);
    seedSettings(db);
}

} // namespace velora
