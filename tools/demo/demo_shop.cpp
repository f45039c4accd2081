/*
 * Fills a new shop database with demonstration data dated back from a given moment: catalogue and
 * staff rows, members with their card history, sales slips, deposits, points, card operations, a
 * printed card batch and a front-desk login. BuildDemoShop calls the Builder's steps in a fixed
 * order inside one transaction. The early steps insert rows directly and record each generated
 * code in a name-to-code hash for later steps. The later steps go through the program's own
 * services at moments set on a FixedClock. CreateDemoShop prepares folder and database first and
 * saves the demo numbering rule last.
 */
#include "demo/demo_shop.h"

#include "demo/large_shop.h"

#include "core/receipts/receipt_template_store.h"

#include "core/accounts/batch_cards.h"
#include "core/accounts/card_operations.h"
#include "core/accounts/member_deposit.h"
#include "core/accounts/member_ledger.h"
#include "core/accounts/member_transfer.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/interaction.h"
#include "core/base/password_hash.h"
#include "core/base/pinyin_initials.h"
#include "core/cards/card_type_service.h"
#include "core/cashier/sales_slips.h"
#include "core/cashier/settlement.h"
#include "core/db/database.h"
#include "core/dictionary/dictionary.h"
#include "core/money/line_totals.h"
#include "core/money/money.h"
#include "core/money/points.h"
#include "core/money/rate.h"
#include "core/points/gift_catalogue.h"
#include "core/points/points_adjustment.h"
#include "core/points/points_exchange.h"
#include "core/settings/doc_numbering.h"
#include "core/settings/shop_settings.h"
#include "core/shell/permissions.h"
#include "core/shell/shop_folder.h"
#include "core/shopdb/member_pinyin.h"
#include "core/shopdb/schema.h"

#include <QDir>
#include <QFileInfo>

#include <QHash>
#include <QRandomGenerator>
#include <QVector>

#include <algorithm>
#include <iterator>
#include <optional>

namespace velora::demo {

namespace {

// Dictionary codes of the seed that the demo rows refer to.
namespace Code {
// Several groups share the text 1001 because each is a code within its own dictionary category,
// not one value across them.
const QString Male = QStringLiteral("1001"), Female = QStringLiteral("1002");
const QString UnitTimes = QStringLiteral("1001"), UnitPiece = QStringLiteral("1002"),
              UnitBottle = QStringLiteral("1003"), UnitBox = QStringLiteral("1004"),
              UnitTube = QStringLiteral("1005");
const QString StoredValueCard = QStringLiteral("1001"), CountedCard = QStringLiteral("1002");
const QString Member = QStringLiteral("1001"), WalkIn = QStringLiteral("1002");
const QString Settled = QStringLiteral("1002");
const QString Employed = QStringLiteral("1001");
const QString ServiceLine = QStringLiteral("1001"), ProductLine = QStringLiteral("1002");
} // namespace Code

// Fields left blank hold empty text, as the editing windows store them.
QString blank()
{
    return QStringLiteral("");
}

// Card log operation codes written here.
constexpr int kLogIssue = 1;
// Stored in KST of KHCARD_LOG. writeCardLog also chooses the commission by these codes: an issue
// takes the card type's KKTC, a deposit its CKTC, and a loss none.
constexpr int kLogDeposit = 4;
constexpr int kLogLoss = 6;

// A factor or percent as the demo rows write it ("0.8", "100").
Rate rate(const char16_t *text)
{
    // The parse result is dereferenced without a check, so every literal handed in must be text
    // that Rate::parse accepts.
    return *Rate::parse(QString::fromUtf16(text));
}

// The demo writes no chip cards: nothing is ever asked or shown.
class NoQuestions : public Interaction
{
public:
    // Every question gets No and every message is dropped, so a service that asks takes its
    // declining path.
    bool ask(const QString &) override { return false; }
    void inform(const QString &) override {}
    void warn(const QString &) override {}
    void error(const QString &) override {}
};

// The months of trade rung up through the cashier: from this many days ago
// up to the last week, whose slips are written out one by one below.
constexpr int kTradeFromDaysAgo = 120;
// monthsOfTrade therefore covers day 120 down to day 8 inclusive, 113 days in all; slips() fills
// the days after that.
constexpr int kTradeToDaysAgo = 8;

// cashierAccount looks this name up in employeeCode, so it must match one of the names in
// employees().
const QString &kOperator()
{
    // The cashier's employee name: what the program writes as operator.
    static const QString name = QStringLiteral("周静");
    return name;
}

// Carries the database and the fixed moment every date counts back from, plus one hash per
// catalogue from display name to generated BM code. Each step fills hashes and member lists that
// later steps read, so the steps only work in the order BuildDemoShop calls them.
struct Builder
{
    Builder(Database &database, const QDateTime &when) : db(database), now(when) {}

    Database &db;
    QDateTime now;

    // Read with value(), so a name not inserted by an earlier step yields an empty code.
    QHash<QString, QString> categoryCode; // name -> BM
    QHash<QString, QString> serviceCode;
    QHash<QString, QString> productCode;
    QHash<QString, QString> supplierCode;
    QHash<QString, QString> cardCode;
    QHash<QString, QString> employeeCode;

    // A moment `days` days before now at the given time of day.
    QString daysAgo(int days, int hour = 10, int minute = 0) const
    {
        // Counts calendar days back from now's date and ignores now's time of day: daysAgo(3, 15,
        // 20) is three days before today at 15:20.
        return DateTimeText::toDb(QDateTime(now.date().addDays(-days), QTime(hour, minute)));
    }

    // Codes are proposed the way the catalog windows propose them: a letter
    // and the newest row's ID plus one. Table names come from this file only.
    QString nextCode(const QString &table, const QString &prefix)
    {
        // MAX(ID) of an empty table is NULL and COALESCE turns it into 0, so the first code is the
        // prefix plus 1, F1 for services. Each inserted row moves the next code on, to F2 and so
        // on. The code is read before its insert, so calls must alternate with inserts into the
        // same table.
        const qint64 maxId =
            db.scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM %1").arg(table))
                .toLongLong();
        return prefix + QString::number(maxId + 1);
    }

    void shop()
    {
        // Has no WHERE clause, so every BASE_SHOP row gets these details.
        db.change(QStringLiteral("UPDATE BASE_SHOP SET name = ?, daddr = ?, dtel = ?, dfax = ?, "
                                 "dlxr = ?, demail = ?"),
                  {QStringLiteral("丽影美发沙龙"), QStringLiteral("滨江市湖畔路 188 号 1 层"),
                   QStringLiteral("0571-8888 6600"), QStringLiteral("0571-8888 6601"),
                   QStringLiteral("林丽"), QStringLiteral("service@liying.example")});
    }

    void categories()
    {
        struct Row
        {
            const char16_t *name;
            int ftype;
        };
        const Row rows[] = {
            {u"洗剪造型", 2}, {u"烫染", 2}, {u"护理养生", 2}, {u"洗护产品", 1}, {u"造型产品", 1},
        };
        for (const Row &r : rows) {
            // Each category's code is kept by name so that services() and products() can store it
            // in FLB.
            const QString code = nextCode(QStringLiteral("BASE_LB"), QStringLiteral("L"));
            const QString name = QString::fromUtf16(r.name);
            db.insert(QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES (?, ?, ?)"),
                      {code, name, r.ftype});
            categoryCode.insert(name, code);
        }
    }

    // TCJE: an amount for a fixed commission, a percent for the two rates.
    static QVariant commission(int method, qint64 value)
    {
        // Method 1 stores the value as whole yuan. Any other method stores it as a percent, so 10
        // becomes a Rate of 10 × kMicrosPerUnit micros.
        if (method == 1)
            return Money::fromYuan(value).toDb();
        return Rate::fromMicros(value * Rate::kMicrosPerUnit).toDb();
    }

    void services()
    {
        struct Row
        {
            const char16_t *name;
            const char16_t *category;
            qint64 cost;  // yuan
            qint64 price; // yuan
            int tcType;
            qint64 tc;    // yuan for a fixed commission (1), else percent
            int discount; // takes part in card discounts
        };
        const Row rows[] = {
            {u"洗剪吹", u"洗剪造型", 5, 38, 1, 8, 1},
            {u"精剪造型", u"洗剪造型", 5, 68, 1, 15, 1},
            {u"儿童理发", u"洗剪造型", 3, 25, 1, 5, 0},
            {u"烫发", u"烫染", 60, 288, 2, 10, 1},
            {u"染发", u"烫染", 55, 258, 2, 10, 1},
            {u"护理", u"护理养生", 30, 128, 3, 20, 1},
            {u"头皮护理", u"护理养生", 35, 168, 3, 20, 1},
            {u"面部护理", u"护理养生", 40, 198, 2, 12, 1},
            {u"头部按摩", u"护理养生", 5, 58, 1, 10, 1},
            {u"造型吹风", u"洗剪造型", 2, 30, 0, 0, 0},
        };
        // FJF and FZT are written as 1 for every service. FDZ takes the row's discount flag, which
        // memberRate later reads to decide whether a card discount applies. The last row has
        // method 0 and value 0, which commission() stores as a zero rate.
        for (const Row &r : rows) {
            const QString code = nextCode(QStringLiteral("BASE_FW"), QStringLiteral("F"));
            const QString name = QString::fromUtf16(r.name);
            db.insert(QStringLiteral("INSERT INTO BASE_FW (BM, NAME, FTM, FPY, FLB, FDW, FCB, FJG, "
                                     "FDZ, FJF, FZT, FSM, MDATE, TCJE, TC_TYPE) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, ?, ?, ?, ?)"),
                      {code, name, blank(), PinyinInitials(name),
                       categoryCode.value(QString::fromUtf16(r.category)), Code::UnitTimes,
                       Money::fromYuan(r.cost).toDb(), Money::fromYuan(r.price).toDb(), r.discount,
                       blank(), daysAgo(120), commission(r.tcType, r.tc), r.tcType});
            serviceCode.insert(name, code);
        }
    }

    void suppliers()
    {
        struct Row
        {
            const char16_t *name, *tel, *contact, *addr;
        };
        const Row rows[] = {
            {u"滨江美源日化有限公司", u"0571-8765 4321", u"何先生", u"滨江市工业园区 12 号"},
            {u"青禾美容用品贸易行", u"0571-8123 4567", u"孙女士", u"滨江市商贸城 B 区 36 号"},
        };
        // Suppliers go in before products, whose FGHS column stores the code recorded here.
        for (const Row &r : rows) {
            const QString code = nextCode(QStringLiteral("BASE_CJ"), QStringLiteral("C"));
            const QString name = QString::fromUtf16(r.name);
            db.insert(QStringLiteral("INSERT INTO BASE_CJ (BM, NAME, TEL, LXMAN, EMAIL, FAXNO, "
                                     "POSTNO, ADDR, BANKNO, CSM, MDATE) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {code, name, QString::fromUtf16(r.tel), QString::fromUtf16(r.contact),
                       blank(), blank(), QStringLiteral("310000"), QString::fromUtf16(r.addr),
                       blank(), blank(), daysAgo(150)});
            supplierCode.insert(name, code);
        }
    }

    void products()
    {
        struct Row
        {
            const char16_t *name;
            const char16_t *category;
            const char16_t *supplier;
            const QString &unit;
            qint64 cost;  // yuan
            qint64 price; // yuan
            int stock;
            int lowerLimit;
        };
        const Row rows[] = {
            {u"去屑洗发水", u"洗护产品", u"滨江美源日化有限公司", Code::UnitBottle, 32, 89, 24, 5},
            {u"修护护发素", u"洗护产品", u"滨江美源日化有限公司", Code::UnitBottle, 28, 79, 18, 5},
            {u"护发精油", u"洗护产品", u"青禾美容用品贸易行", Code::UnitBottle, 45, 128, 9, 3},
            {u"补水面膜", u"洗护产品", u"青禾美容用品贸易行", Code::UnitBox, 35, 98, 12, 4},
            {u"哑光发蜡", u"造型产品", u"青禾美容用品贸易行", Code::UnitBox, 22, 65, 3, 5},
            {u"定型喷雾", u"造型产品", u"滨江美源日化有限公司", Code::UnitTube, 18, 58, 15, 5},
        };
        // Each product also gets FDZ, FJF and FZT of 1, FBZQ 24, FKCSX 60, and commission 5 with
        // method 2, all fixed in the statement. The barcode is 69 followed by 1000000 + 137 ×
        // (products inserted so far), padded to 11 digits, so the third product gets
        // 6900001000274.
        for (const Row &r : rows) {
            const QString code = nextCode(QStringLiteral("BASE_CP"), QStringLiteral("P"));
            const QString name = QString::fromUtf16(r.name);
            db.insert(
                QStringLiteral("INSERT INTO BASE_CP (BM, NAME, FTM, FPY, FLB, FDW, FGHS, FCB, "
                               "FJG, FDZ, FJF, FZT, FBZQ, FKC, FKCSX, FKCXX, FSM, MDATE, "
                               "TCJE, TC_TYPE) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, 1, 24, ?, 60, ?, ?, ?, "
                               "5, 2)"),
                {code, name,
                 QStringLiteral("69%1").arg(1000000 + productCode.size() * 137, 11, 10,
                                            QLatin1Char('0')),
                 PinyinInitials(name), categoryCode.value(QString::fromUtf16(r.category)), r.unit,
                 supplierCode.value(QString::fromUtf16(r.supplier)), Money::fromYuan(r.cost).toDb(),
                 Money::fromYuan(r.price).toDb(), r.stock, r.lowerLimit, blank(), daysAgo(100)});
            productCode.insert(name, code);
        }
    }

    void cardTypes()
    {
        struct Row
        {
            const char16_t *name;
            const QString &kind;
            int months;
            qint64 faceValue; // yuan
            int pointsOnIssue;
            Rate serviceDiscount, productDiscount, servicePoints, productPoints;
            qint64 yuanPerPoint, issueCommission, depositCommission; // yuan
        };
        // Amounts are whole yuan and the point columns percents. The counted card gives no
        // discount (factor one) and has no point rates.
        const Row rows[] = {
            {u"金卡", Code::StoredValueCard, 24, 1000, 100, rate(u"0.8"), rate(u"0.9"),
             rate(u"100"), rate(u"50"), 10, 30, 2},
            {u"银卡", Code::StoredValueCard, 12, 500, 50, rate(u"0.9"), rate(u"0.95"), rate(u"100"),
             rate(u"50"), 20, 15, 1},
            {u"护理计次卡", Code::CountedCard, 12, 900, 0, Rate::one(), Rate::one(), Rate(), Rate(),
             999999, 20, 0},
        };
        for (const Row &r : rows) {
            const QString code = nextCode(QStringLiteral("BASE_CARD"), QStringLiteral("H"));
            const QString name = QString::fromUtf16(r.name);
            // Commission methods are dictionary category 10: "1" fixed amount.
            db.insert(
                QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB, VM, MZ, ZSJF, FWZK, CPZK, "
                               "FWJF, CPJF, CKJF, KKTCFS, KKTC, CKTCFS, CKTC, KCST) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '1', ?, '1', ?, 1)"),
                {code, name, r.kind, r.months, Money::fromYuan(r.faceValue).toDb(), r.pointsOnIssue,
                 r.serviceDiscount.toDb(), r.productDiscount.toDb(), r.servicePoints.toDb(),
                 r.productPoints.toDb(), Money::fromYuan(r.yuanPerPoint).toDb(),
                 Money::fromYuan(r.issueCommission).toDb(),
                 Money::fromYuan(r.depositCommission).toDb()});
            // The codes recorded here are what addCountedItem, the per-item discount rule below
            // and every member issue look up.
            cardCode.insert(name, code);
        }
        // The counted card holds six care treatments and four scalp treatments.
        const QString counted = cardCode.value(QStringLiteral("护理计次卡"));
        // Each item holds a number of uses and a price per use; addMember copies them into each
        // new member's own items.
        addCountedItem(counted, QStringLiteral("护理"), 6, Money::fromYuan(100));
        addCountedItem(counted, QStringLiteral("头皮护理"), 4, Money::fromYuan(75));
        // Dyeing is cheaper still with the gold card.
        db.insert(QStringLiteral("INSERT INTO BASE_CARD_ZK (KBM, XMLB, XMBM, FWZK, FWJF) "
                                 "VALUES (?, ?, ?, 0.75, 100)"),
                  {cardCode.value(QStringLiteral("金卡")), Code::ServiceLine,
                   serviceCode.value(QStringLiteral("染发"))});
    }

    // The service name must be one that services() recorded, or an empty code is stored as the
    // item.
    void addCountedItem(const QString &card, const QString &service, int uses, Money price)
    {
        db.insert(QStringLiteral("INSERT INTO BASE_CARD_JC (BM, JCXM, YC, JG) VALUES (?, ?, ?, ?)"),
                  {card, serviceCode.value(service), uses, price.toDb()});
    }

    void employees()
    {
        struct Row
        {
            const char16_t *name;
            const QString &sex;
            const char16_t *position;   // dictionary category 5
            const char16_t *department; // dictionary category 12
            qint64 wage;                // yuan
            int birthYear;
            int monthsEmployed;
            const char16_t *tel;
        };
        const Row rows[] = {
            {u"林丽", Code::Female, u"1001", u"1004", 6000, 1986, 60, u"13900001001"},
            {u"陈浩", Code::Male, u"1002", u"1001", 4500, 1992, 40, u"13900001002"},
            {u"王芳", Code::Female, u"1002", u"1001", 4200, 1995, 26, u"13900001003"},
            {u"赵敏", Code::Female, u"1003", u"1002", 4000, 1994, 18, u"13900001004"},
            {u"刘洋", Code::Male, u"1005", u"1001", 2800, 2002, 8, u"13900001005"},
            {u"周静", Code::Female, u"1006", u"1003", 3200, 1998, 22, u"13900001006"},
        };
        for (const Row &r : rows) {
            const QString code = nextCode(QStringLiteral("BASE_YG"), QStringLiteral("Y"));
            const QString name = QString::fromUtf16(r.name);
            // The contract end YHDQDATE is 36 months after joining. The birth date's month is 3 +
            // monthsEmployed mod 9 and its day the 12th, so it falls between March and November;
            // 60 months employed gives September.
            const QDate joined = AddMonths(now.date(), -r.monthsEmployed);
            // The staff card number KQK stays equal to the employee number, so
            // slips, card log and attendance all find the same person.
            db.insert(
                QStringLiteral("INSERT INTO BASE_YG (BM, NAME, YSEX, YDATE, YIDCARD, YTEL, "
                               "YMAIL, YQQ, KQK, YADD, YJL, YJBGZ, YXL, YZW, YBM, YPYTYPE, "
                               "YST, YRDATE, YHDQDATE, YLDATE, YMDATE) "
                               "VALUES (?, ?, ?, ?, '', ?, '', '', ?, '', '', ?, '1005', ?, ?, "
                               "'1001', ?, ?, ?, NULL, ?)"),
                {code, name, r.sex,
                 DateTimeText::toDb(QDate(r.birthYear, 3 + r.monthsEmployed % 9, 12)),
                 QString::fromUtf16(r.tel), code, Money::fromYuan(r.wage).toDb(),
                 QString::fromUtf16(r.position), QString::fromUtf16(r.department), Code::Employed,
                 DateTimeText::toDb(joined), DateTimeText::toDb(AddMonths(joined, 36)),
                 DateTimeText::toDb(joined)});
            // Names map to codes here for slip lines, card sellers and the cashier account.
            employeeCode.insert(name, code);
        }
    }

    // ---- members ------------------------------------------------------------

    struct Member
    {
        // Zero until addMember stores the inserted row's ID, which storeMemberTotals and the loss
        // update use to address BASE_KH.
        qint64 id = 0;
        QString code;
        QString name;
        QString sex;
        QString tel;
        QString cardNo;
        QString cardType;
        // The card type's LB, compared with Code::StoredValueCard and Code::CountedCard to decide
        // whether the member holds money, earns points or uses up counted treatments.
        QString kind;
        Rate discountService = Rate::one();
        Rate discountProduct = Rate::one();
        Rate pointsService; // percent
        Rate pointsProduct; // percent
        int issueDaysAgo = 0;
        // Balance, points, spending, last visit and uses change only in memory as events are
        // written, and reach BASE_KH through storeMemberTotals.
        Money balance;
        qint64 points = 0;
        Money spent;
        QString lastVisit;
        QString seller;
        QHash<QString, int> uses; // service code -> uses left
    };
    // The named members of membersAndCards in row order. Slips, deposits, card history and points
    // address them by this index.
    QVector<Member> members;

    struct CardTypeInfo
    {
        QString kind;
        int months = 0;
        int pointsOnIssue = 0;
        // addMember copies fwzk and cpzk into the member's service and product discounts and fwjf
        // and cpjf into its point percents; writeCardLog takes kktc or cktc as commission.
        Rate fwzk = Rate::one(), cpzk = Rate::one(), fwjf, cpjf;
        Money kktc, cktc;
    };

    // Reads the card type row afresh on every call, so each member or log row sees the card type
    // as it stands then.
    CardTypeInfo cardInfo(const QString &code)
    {
        const Record r =
            db.row(QStringLiteral("SELECT LB, VM, ZSJF, FWZK, CPZK, FWJF, CPJF, KKTC, CKTC "
                                  "FROM BASE_CARD WHERE BM = ?"),
                   {code});
        CardTypeInfo info;
        info.kind = r.value(QStringLiteral("LB")).toString();
        info.months = r.value(QStringLiteral("VM")).toInt();
        info.pointsOnIssue = r.value(QStringLiteral("ZSJF")).toInt();
        info.fwzk = Rate::fromDb(r.value(QStringLiteral("FWZK")));
        info.cpzk = Rate::fromDb(r.value(QStringLiteral("CPZK")));
        info.fwjf = Rate::fromDb(r.value(QStringLiteral("FWJF")));
        info.cpjf = Rate::fromDb(r.value(QStringLiteral("CPJF")));
        info.kktc = Money::fromDb(r.value(QStringLiteral("KKTC")));
        info.cktc = Money::fromDb(r.value(QStringLiteral("CKTC")));
        return info;
    }

    // `received` is what the customer paid when it differs from what the card
    // was credited (a counted card is paid for but holds no money).
    void writeCardLog(const Member &m, int kind, Money credited, const QString &when,
                      std::optional<Money> received = std::nullopt)
    {
        const CardTypeInfo info = cardInfo(m.cardType);
        const Money commission = kind == kLogIssue     ? info.kktc
                                 : kind == kLogDeposit ? info.cktc
                                                       : Money();
        // KYC in the log is the sum over all of the member's items: six and four uses left give
        // 10.
        int usesLeft = 0;
        for (int u : m.uses)
            usesLeft += u;
        // The log row holds the member's balance, uses and points as they stand, so callers update
        // the Member before they log. SCK is what was received, the credited amount unless given,
        // and a loss row gets no seller.
        db.insert(
            QStringLiteral("INSERT INTO KHCARD_LOG (KST, CARDNO, DF_CARDNO, BM, KH_BM, KHNAME, "
                           "HYCARD, CHYCARD, KKDATE, MDATE, KYE, KYC, KJF, KCK, SCK, KQKM, KCC, "
                           "OPT_MAN, MOD_MAN, SALE_MAN, SALE_MAN2, SALE_MAN3, SALE_MAN4, "
                           "TC1, TC2, TC3, TC4) "
                           "VALUES (?, ?, '0', ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, "
                           "?, '', '', '', ?, 0, 0, 0)"),
            {kind, m.cardNo, m.code, m.code, m.name, m.cardType, daysAgo(m.issueDaysAgo, 11), when,
             m.balance.toDb(), usesLeft, m.points, credited.toDb(),
             received.value_or(credited).toDb(), kOperator(), kOperator(),
             kind == kLogLoss ? blank() : m.seller, commission.toDb()});
    }

    Member addMember(const QString &name, const QString &sex, const QString &tel,
                     const QString &card, int issueDaysAgo, Money deposit, const QString &seller,
                     int birthYear, const QDate &birthday, const QString &cardNo)
    {
        // Builds the member from the card type: kind, discounts, point percents and issue points
        // are copied, and a counted card also gets its items' uses.
        Member m;
        m.name = name;
        m.sex = sex;
        m.tel = tel;
        // The card type is looked up by name, so card must be one of the names cardTypes()
        // inserted.
        m.cardType = cardCode.value(card);
        m.cardNo = cardNo;
        m.issueDaysAgo = issueDaysAgo;
        m.seller = employeeCode.value(seller);
        const CardTypeInfo info = cardInfo(m.cardType);
        m.kind = info.kind;
        m.discountService = info.fwzk;
        m.discountProduct = info.cpzk;
        m.pointsService = info.fwjf;
        m.pointsProduct = info.cpjf;
        // A counted card is bought for its uses: it holds no money.
        m.balance = m.kind == Code::CountedCard ? Money() : deposit;
        m.points = info.pointsOnIssue;
        if (m.kind == Code::CountedCard) {
            const Table items = db.table(
                QStringLiteral("SELECT JCXM, YC FROM BASE_CARD_JC WHERE BM = ? ORDER BY ID"),
                {m.cardType});
            for (const Record &it : items)
                m.uses.insert(it.value(QStringLiteral("JCXM")).toString(),
                              it.value(QStringLiteral("YC")).toInt());
        }
        // The member code is the row's ID as text, as the issue window proposes it.
        m.code = QString::number(
            db.scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM BASE_KH")).toLongLong());
        // The issue moment is the member row's MDATE and KKDATE and the date of its issue log row.
        const QString issued = daysAgo(issueDaysAgo, 11);
        QDate bday(birthYear, birthday.month(), birthday.day());
        if (!bday.isValid()) // 29 February in a common year
            bday = QDate(birthYear, 3, 1);
        // The new row gets KST '1', VM as the card type's months in text, and KYE from the
        // balance, which is zero for a counted card. LDATE stays NULL until storeMemberTotals sets
        // it.
        m.id = db.insert(
            QStringLiteral(
                "INSERT INTO BASE_KH (BM, NAME, PY, SEX, BDAY, QQ, TEL, MAIL, POSTCODE, "
                "IDCARD, ADDR, SM, MDATE, CARDNO, CARDPWD, HYCARD, KST, KYE, KYC, KJF, KKDATE, "
                "VM, LDATE, XFSUM, OPT_MAN, MOD_MAN, Photo) "
                "VALUES (?, ?, ?, ?, ?, '', ?, '', '', '', '', '', ?, ?, '', ?, '1', ?, 0, ?, "
                "?, ?, NULL, 0, ?, ?, '')"),
            {m.code, m.name, MemberPinyin(m.name), m.sex, DateTimeText::toDb(bday), m.tel, issued,
             m.cardNo, m.cardType, m.balance.toDb(), m.points, issued, QString::number(info.months),
             kOperator(), kOperator()});
        // One BASE_KH_JC row per counted item, with the card type's uses and the price read from
        // its BASE_CARD_JC row. recentDeposits later adds uses to this row.
        for (auto it = m.uses.cbegin(); it != m.uses.cend(); ++it) {
            const Money price =
                Money::fromDb(db.scalar(QStringLiteral("SELECT JG FROM BASE_CARD_JC WHERE BM = ? "
                                                       "AND JCXM = ?"),
                                        {m.cardType, it.key()}));
            db.insert(QStringLiteral(
                          "INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG, JC) VALUES (?, ?, ?, ?, 0)"),
                      {m.code, it.key(), it.value(), price.toDb()});
        }
        // The deposit goes in as received, so a counted card logs 0 credited but the price paid as
        // received.
        writeCardLog(m, kLogIssue, m.balance, issued, deposit);
        return m;
    }

    // The shop's older clientele: a few hundred customers who registered
    // between about three years and ten months ago, most with a card of one
    // of the three types, some with later deposits, a few who lost their card
    // and some who never took one. They have no slips here; their card log
    // comes before every event of the named members below, in time order.
    QVector<Member> regulars;

    void regularCustomers()
    {
        static const char16_t *const surnames[] = {
            u"王", u"李", u"张", u"刘", u"陈", u"杨", u"黄", u"赵", u"吴", u"周",
            u"徐", u"孙", u"马", u"朱", u"胡", u"郭", u"何", u"高", u"林", u"罗",
            u"郑", u"梁", u"谢", u"宋", u"唐", u"许", u"韩", u"冯", u"邓", u"曹"};
        static const char16_t *const womensNames[] = {
            u"静",   u"丽",   u"敏",   u"婷",   u"雪",   u"慧",   u"颖",   u"佳琪", u"欣怡",
            u"梦瑶", u"雨桐", u"晓燕", u"秀英", u"玉兰", u"春梅", u"思琪", u"诗涵", u"子涵"};
        static const char16_t *const mensNames[] = {u"伟",   u"强",   u"磊",   u"军",  u"洋",
                                                    u"勇",   u"杰",   u"涛",   u"明",  u"超",
                                                    u"浩然", u"子轩", u"宇航", u"建华"};
        const QString cards[] = {QStringLiteral("金卡"), QStringLiteral("银卡"),
                                 QStringLiteral("护理计次卡")};
        // Sorted because QHash order is not fixed, so the seeded pick of a seller names the same
        // employee on every build.
        QStringList sellers = employeeCode.keys();
        std::sort(sellers.begin(), sellers.end());

        // Registrations are spread evenly from kOldest days ago to just before kNewest.
        constexpr int kCount = 288;
        constexpr int kOldest = 1000, kNewest = 310; // days ago
        // A fixed seed makes names, cards and events come out the same on every build.
        QRandomGenerator rnd(20'261'213);

        // What happens, oldest first: registrations, deposits and losses.
        struct Event
        {
            int daysAgo;
            // Needed because a registration, a deposit and a loss can share a day, and they must
            // be written in that order.
            int order; // keeps events of one day in the order they were made
            enum { Register, Deposit, Loss } what;
            int customer;
            qint64 amount; // yuan, deposits
        };
        QVector<Event> events;
        struct Customer
        {
            QString name, sex, tel, card, seller;
            int birthYear;
            QDate birthday;
            bool withCard;
        };
        QVector<Customer> customers;
        for (int i = 0; i < kCount; ++i) {
            Customer c;
            const bool woman = rnd.bounded(10) < 7;
            c.sex = woman ? Code::Female : Code::Male;
            c.name =
                QString::fromUtf16(surnames[rnd.bounded(int(std::size(surnames)))]) +
                (woman ? QString::fromUtf16(womensNames[rnd.bounded(int(std::size(womensNames)))])
                       : QString::fromUtf16(mensNames[rnd.bounded(int(std::size(mensNames)))]));
            // Telephone numbers are 139 plus 57000000 + 311 × i, padded to eight digits, so i = 2
            // gives 13957000622 and no two customers share one.
            c.tel = QStringLiteral("139%1").arg(57'000'000 + i * 311, 8, 10, QLatin1Char('0'));
            c.card = cards[rnd.bounded(3)];
            c.seller = sellers.at(rnd.bounded(int(sellers.size())));
            // Birth years run from 1960 to 2004.
            c.birthYear = 1960 + rnd.bounded(45);
            // Only month and day are used. 2001 is a common year, so any day but 29 February can
            // come out.
            c.birthday = QDate(2001, 1, 1).addDays(rnd.bounded(365));
            // Customers with i % 9 == 4 (4, 13, 22 and so on) register without a card.
            c.withCard = i % 9 != 4;
            customers.push_back(c);

            // With integer division, i = 0 registers 1000 days ago and i = 287 registers 1000 −
            // 287 × 690 / 288 = 313 days ago.
            const int registered = kOldest - i * (kOldest - kNewest) / kCount;
            events.push_back({registered, 0, Event::Register, i, 0});
            if (!c.withCard)
                continue;
            const bool storedValue = c.card != cards[2];
            if (storedValue && rnd.bounded(3) == 0) {
                // About a third of stored-value holders deposit once, between the day after
                // registering and kNewest days ago. A customer registered 500 days ago deposits
                // 499 minus 0..188 days ago, so between 311 and 499. qMax keeps the bound at least
                // 1 for those registered just before kNewest.
                const int later = registered - 1 - rnd.bounded(qMax(1, registered - kNewest - 1));
                events.push_back(
                    {later, 1, Event::Deposit, i, qint64(100) * (1 + rnd.bounded(10))});
            }
            // Every 37th customer from i = 5 loses the card 30 days after registering, but no
            // later than kNewest days ago. None of these indices (5, 42 … 264) has i % 9 == 4, so
            // each of them has a card to lose.
            if (i % 37 == 5)
                events.push_back({qMax(kNewest, registered - 30), 2, Event::Loss, i, 0});
        }
        // Oldest day first. Within a day, a registration (order 0) precedes a deposit (1) and a
        // loss (2), and stable_sort keeps ties in customer order. Deposits and losses always fall
        // after their registration, so regularOf already holds the customer when they are written.
        std::stable_sort(events.begin(), events.end(), [](const Event &a, const Event &b) {
            return a.daysAgo != b.daysAgo ? a.daysAgo > b.daysAgo : a.order < b.order;
        });

        QHash<int, int> regularOf; // customer -> index in regulars
        for (const Event &e : events) {
            const Customer &c = customers.at(e.customer);
            switch (e.what) {
            case Event::Register:
                if (c.withCard) {
                    // Each card is issued with its type's face value MZ as the first deposit.
                    const Money faceValue = Money::fromDb(
                        db.scalar(QStringLiteral("SELECT MZ FROM BASE_CARD WHERE BM = ?"),
                                  {cardCode.value(c.card)}));
                    regularOf.insert(e.customer, int(regulars.size()));
                    // Card numbers are 8801 plus a four-digit count of the cards issued so far, so
                    // the first is 88010001. The named members use the 8800 series.
                    regulars.push_back(
                        addMember(c.name, c.sex, c.tel, c.card, e.daysAgo, faceValue, c.seller,
                                  c.birthYear, c.birthday,
                                  QStringLiteral("8801%1").arg(regulars.size() + 1, 4, 10,
                                                               QLatin1Char('0'))));
                } else {
                    addCustomerWithoutCard(c.name, c.sex, c.tel, e.daysAgo);
                }
                break;
            case Event::Deposit:
                deposit(regulars[regularOf.value(e.customer)], Money::fromYuan(e.amount),
                        e.daysAgo);
                break;
            case Event::Loss: {
                Member &m = regulars[regularOf.value(e.customer)];
                // The loss is logged with the member's current balance and points, and then the
                // member row is set to KST '2'. The in-memory Member keeps its figures.
                writeCardLog(m, kLogLoss, Money(), daysAgo(e.daysAgo, 16, 40));
                db.change(QStringLiteral("UPDATE BASE_KH SET KST = '2' WHERE ID = ?"), {m.id});
                break;
            }
            }
        }
    }

    void addCustomerWithoutCard(const QString &name, const QString &sex, const QString &tel,
                                int registeredDaysAgo)
    {
        // Uses the same next-ID code as addMember. These rows have KST '0', zero balance, uses and
        // points, and no card number or card log.
        const QString code = QString::number(
            db.scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM BASE_KH")).toLongLong());
        db.insert(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, PY, SEX, TEL, MDATE, KST, KYE, "
                                 "KYC, KJF, XFSUM, OPT_MAN, MOD_MAN, Photo) "
                                 "VALUES (?, ?, ?, ?, ?, ?, '0', 0, 0, 0, 0, ?, ?, '')"),
                  {code, name, MemberPinyin(name), sex, tel, daysAgo(registeredDaysAgo, 14),
                   kOperator(), kOperator()});
    }

    void membersAndCards()
    {
        // Regulars go first so that all their card log rows come before the named members' rows.
        regularCustomers();
        const QDate today = now.date();
        struct Row
        {
            const char16_t *name;
            const QString &sex;
            const char16_t *tel;
            const char16_t *card;
            int issueDaysAgo;
            qint64 deposit; // yuan
            const char16_t *seller;
            int birthYear;
            int birthdayInDays; // birthday this many days from today
        };
        // Two birthdays fall in the coming days so the reminder has something to show.
        const Row rows[] = {
            {u"张晓雯", Code::Female, u"13812340001", u"金卡", 300, 2000, u"陈浩", 1990, 3},
            {u"李娜", Code::Female, u"13812340002", u"金卡", 240, 1500, u"王芳", 1988, 40},
            {u"王建国", Code::Male, u"13812340003", u"银卡", 200, 800, u"陈浩", 1979, 95},
            {u"赵雪", Code::Female, u"13812340004", u"护理计次卡", 150, 900, u"赵敏", 1993, 1},
            {u"钱芳芳", Code::Female, u"13812340005", u"银卡", 120, 500, u"王芳", 1996, 150},
            {u"孙伟", Code::Male, u"13812340006", u"银卡", 90, 500, u"刘洋", 1985, 210},
            {u"周小琳", Code::Female, u"13812340007", u"金卡", 75, 3000, u"林丽", 1982, 64},
            {u"吴倩", Code::Female, u"13812340008", u"护理计次卡", 60, 900, u"赵敏", 1991, 300},
            {u"郑凯", Code::Male, u"13812340009", u"银卡", 45, 600, u"陈浩", 1999, 18},
            {u"冯佳怡", Code::Female, u"13812340010", u"金卡", 30, 1000, u"王芳", 2000, 120},
            {u"陈思远", Code::Male, u"13812340011", u"银卡", 14, 500, u"刘洋", 1997, 250},
            {u"褚美玲", Code::Female, u"13812340012", u"金卡", 5, 1200, u"林丽", 1987, 330},
        };
        // Later deposits on a few stored-value cards: member (row index), amount, days ago.
        struct Deposit
        {
            int member;
            qint64 amount; // yuan
            int daysAgo;
        };
        // Ordered by daysAgo descending, which the merge below depends on. Each deposit falls
        // after its member's card was issued.
        const Deposit deposits[] = {{0, 500, 120}, {2, 300, 60}, {6, 1000, 20}, {8, 200, 7}};

        // Card events go in as they happened, so the log reads in time order
        // by ID as well; the rows above are listed oldest card first.
        size_t nextDeposit = 0;
        // Before each card is issued, every deposit dated further back than that issue is written.
        // The deposit 120 days ago goes in after the card issued 120 days ago (issue at 11:00,
        // deposit at 15:20) and before the one issued 90 days ago, the first row where 120 >
        // issueDaysAgo holds.
        for (const Row &r : rows) {
            while (nextDeposit < std::size(deposits) &&
                   deposits[nextDeposit].daysAgo > r.issueDaysAgo) {
                const Deposit &d = deposits[nextDeposit++];
                deposit(d.member, Money::fromYuan(d.amount), d.daysAgo);
            }
            members.push_back(addMember(
                QString::fromUtf16(r.name), r.sex, QString::fromUtf16(r.tel),
                QString::fromUtf16(r.card), r.issueDaysAgo, Money::fromYuan(r.deposit),
                QString::fromUtf16(r.seller), r.birthYear, today.addDays(r.birthdayInDays),
                QStringLiteral("8800%1").arg(members.size() + 1, 4, 10, QLatin1Char('0'))));
        }
        // Writes any deposit later than the last card. With these rows the one 7 days ago already
        // went in before the card issued 5 days ago, so none is left.
        for (; nextDeposit < std::size(deposits); ++nextDeposit) {
            const Deposit &d = deposits[nextDeposit];
            deposit(d.member, Money::fromYuan(d.amount), d.daysAgo);
        }
    }

    void deposit(int index, Money amount, int daysAgoWhen)
    {
        // The index is into members, the named members only; regulars are passed as a Member.
        deposit(members[index], amount, daysAgoWhen);
    }

    void deposit(Member &m, Money amount, int daysAgoWhen)
    {
        // The balance is raised before logging so that the log row carries the new balance.
        m.balance += amount;
        // Points for deposits: one point per CKJF yuan.
        const Money yuanPerPoint = Money::fromDb(
            db.scalar(QStringLiteral("SELECT CKJF FROM BASE_CARD WHERE BM = ?"), {m.cardType}));
        const QString when = daysAgo(daysAgoWhen, 15, 20);
        // A CKJF at or above CardTypeService::NoDepositPoints earns nothing, but the deposit is
        // still logged.
        if (yuanPerPoint < CardTypeService::NoDepositPoints) {
            const qint64 earned = PointsPerUnit(amount, yuanPerPoint);
            m.points += earned;
            // The points ledger's row of them, as the deposit window writes it.
            if (earned != 0) {
                // Written only when something was earned. KH_JF holds the member's points after
                // this deposit and DJF the earned points negated.
                db.insert(QStringLiteral("INSERT INTO JF_LOG (MDATE, KH_ID, KH_NAME, KH_CARDNO, "
                                         "KH_JF, DJF, LPID, LPNAME, LPCOU, FX, OPT_MAN) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?)"),
                          {when, m.code, m.name, m.cardNo, m.points, -earned,
                           MemberLedger::kPointsMoveGiftId, QStringLiteral("存款积分"),
                           kOperator()});
            }
        }
        // Logged last, so the log row carries the balance and points after this deposit.
        writeCardLog(m, kLogDeposit, amount, when);
    }

    // ---- slips --------------------------------------------------------------

    struct Line
    {
        bool product;
        QString name;
        int quantity;
        // An employee name, turned into its code when the line is written.
        QString employee;
    };

    QString unitOf(const QString &code, bool product)
    {
        return db
            .scalar(product ? QStringLiteral("SELECT FDW FROM BASE_CP WHERE BM = ?")
                            : QStringLiteral("SELECT FDW FROM BASE_FW WHERE BM = ?"),
                    {code})
            .toString();
    }

    struct LineRate
    {
        Rate factor = Rate::one(); // CP_YH
        Rate pointsPercent;        // points per 100 yuan of the line
    };

    // The card's price for an item: full price unless the item takes part in
    // discounts; a per-item rule of the card type wins over its general one.
    LineRate memberRate(const Member &m, bool product, const QString &code)
    {
        // FJF 1 gives the card's point percent for that kind of line, and only FDZ 1 lets the
        // card's discount apply. A BASE_CARD_ZK rule for this card type and item, the newest by
        // ID, then replaces both factor and percent: a gold card dyeing line gets 0.75 instead of
        // the card's 0.8.
        const Record item =
            db.row(product ? QStringLiteral("SELECT FDZ, FJF FROM BASE_CP WHERE BM = ?")
                           : QStringLiteral("SELECT FDZ, FJF FROM BASE_FW WHERE BM = ?"),
                   {code});
        LineRate rate;
        if (item.value(QStringLiteral("FJF")).toInt() == 1)
            rate.pointsPercent = product ? m.pointsProduct : m.pointsService;
        if (item.value(QStringLiteral("FDZ")).toInt() != 1)
            return rate;
        rate.factor = product ? m.discountProduct : m.discountService;
        const Record own =
            db.row(QStringLiteral("SELECT FWZK, FWJF FROM BASE_CARD_ZK WHERE KBM = ? AND "
                                  "XMLB = ? AND XMBM = ? ORDER BY ID DESC LIMIT 1"),
                   {m.cardType, product ? Code::ProductLine : Code::ServiceLine, code});
        if (!own.isEmpty()) {
            rate.factor = Rate::fromDb(own.value(QStringLiteral("FWZK")));
            rate.pointsPercent = Rate::fromDb(own.value(QStringLiteral("FWJF")));
        }
        return rate;
    }

    // Writes one settled slip straight into XS_CPS and XS_DAN, doing by hand the pricing the
    // cashier does: counted uses, card rates, stock and points. The member's in-memory balance,
    // points, spending and last visit move with it.
    Result<void> slip(int memberIndex, int days, int hour, int minute, const QVector<Line> &lines,
                      bool payByCard)
    {
        const QDateTime when(now.date().addDays(-days), QTime(hour, minute));
        // A refused document number stops the slip before any row of it is written.
        const Result<QString> dno = NextDocNo(db, DemoSalesRule(), DocKind::Sales, when);
        if (!dno.ok())
            return Result<void>::refuse(dno.message);
        // A negative index is a walk-in, with no member, card rate or points.
        Member *m = memberIndex >= 0 ? &members[memberIndex] : nullptr;

        Money services, products;
        // Points are truncated once for the whole slip, so each line's share
        // is kept exactly until then, in fen × micro-percent.
        constexpr qint64 kBasisPerPoint = 100 * 100 * Rate::kMicrosPerUnit;
        qint64 pointsBasis = 0;
        for (const Line &l : lines) {
            const QString code = l.product ? productCode.value(l.name) : serviceCode.value(l.name);
            const Money price = Money::fromDb(
                db.scalar(l.product ? QStringLiteral("SELECT FJG FROM BASE_CP WHERE BM = ?")
                                    : QStringLiteral("SELECT FJG FROM BASE_FW WHERE BM = ?"),
                          {code}));
            // A counted-card member uses up a prepaid treatment when one is left.
            const bool counted = !l.product && m && m->uses.value(code) >= l.quantity;
            // A counted line is free and takes no card rate. Any other member line takes
            // memberRate, and a walk-in line full price.
            const LineRate rate = m && !counted ? memberRate(*m, l.product, code) : LineRate{};
            const Money total = counted ? Money() : SalesLineTotal(l.quantity, price, rate.factor);
            // The uses are taken only after the check, so a second line of the same item is
            // counted only while enough uses remain.
            if (counted)
                m->uses[code] -= l.quantity;
            (l.product ? products : services) += total;
            // Only stored-value card members build up points; counted-card and walk-in slips earn
            // none.
            if (m && m->kind == Code::StoredValueCard)
                pointsBasis += total.fen() * rate.pointsPercent.micros();
            db.insert(
                QStringLiteral("INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_DW, CP_JG, CP_COU, CP_YH, "
                               "GHS_BM, CP_GHS, RU_DATE, TC_MAN1, TC_MAN2, TC_MAN3, TC_MAN4, "
                               "JCXF) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, '', '', '', ?)"),
                {*dno, l.product ? Code::ProductLine : Code::ServiceLine, code,
                 unitOf(code, l.product), price.toDb(), l.quantity, rate.factor.toDb(),
                 l.product
                     ? db.scalar(QStringLiteral("SELECT FGHS FROM BASE_CP WHERE BM = ?"), {code})
                           .toString()
                     : blank(),
                 DateTimeText::toDb(when), employeeCode.value(l.employee),
                 counted ? QStringLiteral("1") : QStringLiteral("0")});
            // Product lines take their quantity off the stock FKC.
            if (l.product)
                db.change(QStringLiteral("UPDATE BASE_CP SET FKC = FKC - ? WHERE BM = ?"),
                          {l.quantity, code});
        }
        const Money total = services + products;
        // Integer division truncates once for the whole slip: shares worth 30.6 and 12.5 points
        // give 43, where truncating each line would give 42.
        const qint64 earned = pointsBasis / kBasisPerPoint;
        Money fromCard, cash;
        // The card pays only when asked, when the card is stored-value and when its balance covers
        // the whole total. Otherwise the whole total is cash, never a split.
        if (m && payByCard && m->kind == Code::StoredValueCard && m->balance >= total)
            fromCard = total;
        else
            cash = total;
        if (m) {
            m->balance -= fromCard;
            m->points += earned;
            m->spent += total;
            m->lastVisit = DateTimeText::toDb(when);
        }
        // A walk-in keeps the default sex of a new slip.
        const QString sex = m ? m->sex : Code::Male;
        // The total goes into both M_HJ and M_YS, with cash in M_XJ and the card part in M_HY;
        // X_JF is the slip's points.
        db.insert(
            QStringLiteral("INSERT INTO XS_DAN (DNO, RU_DATE, RU_MAN, RU_MEMO, DSTATUS, CARDNO, "
                           "KH_ID, KH_NAME, KH_SEX, KH_TEL, KH_TYPE, KH_QK, JS_TYPE, M_SDNO, "
                           "C_MK, C_WK, M_FWS, M_CPS, M_HJ, M_YH, M_YS, M_XJ, M_HY, M_XY, M_DJ, "
                           "M_DX, M_JF, M_KQ, M_MD, M_ZL, X_JF) "
                           "VALUES (?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, 0, "
                           "?, ?, ?, 0, 0, 0, 0, 0, 0, 0, ?)"),
            {*dno,
             // A slip keeps the day it was settled, as the cashier stores it.
             when.date().toString(Qt::ISODate), kOperator(), Code::Settled, m ? m->cardNo : blank(),
             m ? m->code : blank(), m ? m->name : QStringLiteral("散客"), sex, m ? m->tel : blank(),
             m ? Code::Member : Code::WalkIn, m ? 1 : 0, m ? m->kind : blank(),
             sex == Code::Male ? 1 : 0, sex == Code::Female ? 1 : 0, services.toDb(),
             products.toDb(), total.toDb(), total.toDb(), cash.toDb(), fromCard.toDb(), earned});
        return Result<void>::success();
    }

    Result<void> slips()
    {
        struct Plan
        {
            int member; // -1 walk-in
            int days, hour, minute;
            QVector<Line> lines;
            bool byCard;
        };
        const auto svc = [](const char16_t *name, const char16_t *who, int n = 1) {
            return Line{false, QString::fromUtf16(name), n, QString::fromUtf16(who)};
        };
        const auto prd = [](const char16_t *name, const char16_t *who, int n = 1) {
            return Line{true, QString::fromUtf16(name), n, QString::fromUtf16(who)};
        };
        // Days run from 6 down to 0, so slips and their document numbers go in time order. Member
        // values are indexes into members, and -1 is a walk-in.
        const Plan plans[] = {
            {0, 6, 10, 15, {svc(u"洗剪吹", u"陈浩"), prd(u"去屑洗发水", u"陈浩")}, true},
            {-1, 6, 14, 40, {svc(u"精剪造型", u"王芳")}, false},
            {3, 5, 11, 5, {svc(u"护理", u"赵敏"), svc(u"头部按摩", u"刘洋")}, false},
            {1, 4, 16, 30, {svc(u"染发", u"王芳"), svc(u"护理", u"刘洋")}, true},
            {2, 3, 9, 50, {svc(u"洗剪吹", u"陈浩")}, true},
            {-1, 3, 13, 20, {svc(u"儿童理发", u"刘洋"), svc(u"洗剪吹", u"陈浩")}, false},
            {6, 2, 15, 0, {svc(u"烫发", u"陈浩"), prd(u"护发精油", u"陈浩")}, true},
            {7, 2, 17, 45, {svc(u"头皮护理", u"赵敏"), svc(u"面部护理", u"赵敏")}, false},
            {4, 1, 10, 30, {svc(u"精剪造型", u"王芳"), prd(u"哑光发蜡", u"王芳", 2)}, true},
            {-1, 1, 19, 10, {svc(u"面部护理", u"赵敏")}, false},
            {9, 0, 9, 15, {svc(u"洗剪吹", u"王芳"), svc(u"头部按摩", u"刘洋")}, true},
        };
        for (const Plan &p : plans) {
            // The first refused slip ends the step, and BuildDemoShop then returns before
            // committing its transaction.
            const Result<void> st = slip(p.member, p.days, p.hour, p.minute, p.lines, p.byCard);
            if (!st.ok())
                return st;
        }
        return Result<void>::success();
    }

    // Balances, points and remaining uses as the card log and the slips left them.
    void storeMemberTotals()
    {
        // Regulars first, then named members. Each BASE_KH row gets the in-memory balance, points,
        // total uses, spending and last visit, NULL when there was none, and each BASE_KH_JC row
        // its uses left. The later steps read these rows through services, so this must run before
        // them.
        QVector<Member> everyone = regulars;
        everyone += members;
        for (const Member &m : everyone) {
            int usesLeft = 0;
            for (auto it = m.uses.cbegin(); it != m.uses.cend(); ++it) {
                usesLeft += it.value();
                db.change(QStringLiteral("UPDATE BASE_KH_JC SET YC = ? WHERE BM = ? AND JCXM = ?"),
                          {it.value(), m.code, it.key()});
            }
            db.change(
                QStringLiteral("UPDATE BASE_KH SET KYE = ?, KJF = ?, KYC = ?, XFSUM = ?, LDATE = ? "
                               "WHERE ID = ?"),
                {m.balance.toDb(), m.points, usesLeft, m.spent.toDb(),
                 m.lastVisit.isEmpty() ? QVariant() : QVariant(m.lastVisit), m.id});
        }
    }

    // No reader is asked anything while the demo history is made.
    struct Unattended : Interaction
    {
        bool ask(const QString &) override { return false; }
        void inform(const QString &) override {}
        void warn(const QString &) override {}
        void error(const QString &) override {}
    };

    // The card history of the last few days, made by the card operations and
    // transfers of the front desk, each at its own time and after every card
    // event above (the log reads in time order by ID).
    Result<void> cardHistory()
    {
        // Each step sets this clock before it runs, so the services stamp their rows with that
        // step's moment.
        FixedClock clock(now);
        CardOperations ops(db, clock);
        MemberTransfer transfers(db, clock);
        Unattended ui;
        const auto at = [&](int days, int hour, int minute) {
            clock.set(QDateTime(now.date().addDays(-days), QTime(hour, minute)));
        };
        // Takes an index into members and yields its card number as stored in memory.
        const auto card = [this](int member) { return members.at(member).cardNo; };
        // Runs one operation on the member found for its use.
        const auto on = [&](CardUse use, const QString &cardNo,
                            const std::function<Result<void>(const CardHolder &)> &run) {
            // If the lookup refuses the card for that use, the step ends with the same refusal.
            const Result<CardHolder> found = ops.find(use, cardNo);
            return found ? run(*found) : Result<void>::refusedAs(found);
        };
        const QString replacement = QStringLiteral("88000111");
        // Steps are listed in time order, from four days ago to one. Each runs only after the one
        // before it succeeded, since some act on what an earlier step did.
        const std::function<Result<void>()> steps[] = {
            // 周小琳 moves money onto her daughter's card.
            [&] {
                at(4, 10, 20);
                return transfers.transfer(card(6), card(9), Money::fromYuan(300), kOperator());
            },
            // 陈思远 loses his card, gets a new one the next day and has it
            // put back into use.
            [&] {
                at(4, 16, 40);
                return on(CardUse::LossReport, card(10),
                          [&](const CardHolder &h) { return ops.reportLoss(h, kOperator()); });
            },
            [&] {
                at(3, 11, 5);
                return on(CardUse::Replacement, card(10), [&](const CardHolder &h) {
                    return ops.replaceCard(h, replacement, ui, kOperator());
                });
            },
            [&] {
                at(3, 11, 10);
                return on(CardUse::Activation, replacement,
                          [&](const CardHolder &h) { return ops.activate(h, kOperator()); });
            },
            // 李娜's card is reported lost and stays so.
            [&] {
                at(2, 15, 30);
                return on(CardUse::LossReport, card(1),
                          [&](const CardHolder &h) { return ops.reportLoss(h, kOperator()); });
            },
            // 张晓雯 renews for a year from today two days ago.
            [&] {
                at(2, 17, 30);
                return on(CardUse::Renewal, card(0), [&](const CardHolder &h) {
                    return ops.renew(h, now.date().addDays(-2), 12, kOperator());
                });
            },
            [&] {
                at(1, 14, 0);
                return transfers.transfer(card(0), card(8), Money::fromYuan(150), kOperator());
            },
            // 孙伟 moves up from the silver card to the gold one.
            [&] {
                at(1, 18, 0);
                return on(CardUse::TypeChange, card(5), [&](const CardHolder &h) {
                    return ops.changeType(h, cardCode.value(QStringLiteral("金卡")), kOperator());
                });
            },
        };
        // The first failing step stops the rest, and its message is wrapped as a demo write
        // failure.
        for (const auto &step : steps) {
            const Result<void> done = step();
            if (!done)
                return Result<void>::refuse(
                    QStringLiteral("演示数据写入失败：%1").arg(done.message));
        }
        // Updated in memory only after every step succeeded, so members[10] matches the card that
        // replaced the lost one.
        members[10].cardNo = replacement;
        return Result<void>::success();
    }

    // ---- points -------------------------------------------------------------

    // A handful of gifts and what the desk did with points over the last
    // days: gift exchanges (one given back and swapped), cash paid out, one
    // member's points set by hand and a lost card's points cleared. Made
    // through the points services, each at its moment, after the members'
    // points stand as the slips left them.
    Result<void> pointsHistory()
    {
        // 5 yuan for 100 points, as the cashier offsets them too.
        SetSetting(db, QStringLiteral("SY_JF"), QStringLiteral("1"));
        SetSetting(db, QStringLiteral("SY_JF_M"), QStringLiteral("5"));

        struct GiftRow
        {
            const char16_t *name;
            qint64 priceFen;
            qint64 points;
            qint64 stock;
        };
        const GiftRow gifts[] = {
            {u"洗发水旅行装", 1500, 100, 20}, {u"护发精油", 6800, 400, 8},
            {u"定制木梳", 2500, 150, 12},     {u"化妆镜", 3500, 200, 5},
            {u"美发护理券", 5000, 300, 10},
        };
        QHash<QString, qint64> giftId;
        GiftCatalogue catalogue(db);
        for (const GiftRow &g : gifts) {
            const QString name = QString::fromUtf16(g.name);
            // The first refused save ends the step. Otherwise the ID the catalogue returns is kept
            // by name for the exchanges below.
            const Result<qint64> saved =
                catalogue.save(Gift{0, name, Money::fromFen(g.priceFen), g.points, g.stock});
            if (!saved)
                return Result<void>::refusedAs(saved);
            giftId.insert(name, *saved);
        }

        FixedClock clock(now);
        NoQuestions ui;
        PointsExchange exchange(db, clock);
        const auto at = [&](int days, int hour, int minute) {
            // The moment passes through database text and back, as daysAgo writes it everywhere
            // else.
            clock.set(DateTimeText::fromDb(daysAgo(days, hour, minute)));
        };
        // Only the named members are searched, and an unknown name gives an empty card number.
        const auto cardOf = [this](const char16_t *name) {
            for (const Member &m : members) {
                if (m.name == QString::fromUtf16(name))
                    return m.cardNo;
            }
            return QString();
        };
        const auto give = [&](int days, int hour, int minute, const char16_t *member,
                              const char16_t *gift) {
            at(days, hour, minute);
            const Result<GiftExchanged> done = exchange.exchangeGift(
                cardOf(member), giftId.value(QString::fromUtf16(gift)), ui, kOperator());
            return done ? Result<void>::success() : Result<void>::refusedAs(done);
        };
        // The yuan amount is handed over as text.
        const auto pay = [&](int days, int hour, int minute, const char16_t *member, int yuan) {
            at(days, hour, minute);
            const Result<CashExchanged> done =
                exchange.exchangeCash(cardOf(member), QString::number(yuan), ui, kOperator());
            return done ? Result<void>::success() : Result<void>::refusedAs(done);
        };

        // Each exchange sets its own moment first, in time order, and the first refusal ends the
        // step.
        if (Result<void> st = give(6, 15, 10, u"周小琳", u"护发精油"); !st)
            return st;
        if (Result<void> st = give(4, 11, 20, u"李娜", u"定制木梳"); !st)
            return st;
        if (Result<void> st = give(4, 11, 25, u"李娜", u"洗发水旅行装"); !st)
            return st;
        // The wrong gift: given back and swapped for a mirror.
        at(3, 16, 0);
        const QString lina = cardOf(u"李娜");
        // Taken as the JF_LOG row of the exchange made just before, the newest row for that card;
        // this is the row undone.
        const qint64 wrong =
            db.scalar(QStringLiteral("SELECT MAX(ID) FROM JF_LOG WHERE KH_CARDNO = ?"), {lina})
                .toLongLong();
        const Result<qint64> undone = exchange.undoGiftExchange(lina, wrong, ui);
        if (!undone)
            return Result<void>::refusedAs(undone);
        if (Result<void> st = give(3, 16, 2, u"李娜", u"化妆镜"); !st)
            return st;
        if (Result<void> st = pay(2, 14, 30, u"张晓雯", 5); !st)
            return st;
        if (Result<void> st = pay(1, 17, 0, u"冯佳怡", 3); !st)
            return st;

        // By hand: points made good after a complaint, and the points of a
        // card reported lost cleared.
        PointsAdjustment adjust(db, clock, kOperator());
        const auto codeOf = [this](const char16_t *name) {
            for (const Member &m : members) {
                if (m.name == QString::fromUtf16(name))
                    return m.code;
            }
            return QString();
        };
        const QString meiling = codeOf(u"褚美玲");
        // Sets the member's points from their current value to 150; a member whose points cannot
        // be read counts as 0.
        const Result<qint64> set =
            adjust.setPoints(meiling, adjust.points(meiling).value_or(0), QStringLiteral("150"));
        if (!set)
            return Result<void>::refusedAs(set);
        return adjust.clear(codeOf(u"陈思远"));
    }

    // The deposit window's work of the last days, stored as the window stores
    // it: gold card top-ups (one received short of what was credited, as a
    // promotion) and uses bought onto a counted card, with their sellers.
    // Runs after the totals above are in place, since it moves them on.
    // Months of trade before the last week, rung up and settled at the desk
    // through the cashier itself: walk-ins paying cash or by bank card,
    // members paying from the card (cash for what the card does not cover)
    // and counted-card members using up their treatments.
    Result<void> monthsOfTrade()
    {
        // Joint payment is not asked for: leaving the card payment below cuts
        // it to the balance and puts the rest in cash all the same.
        NoQuestions desk;
        // Slips run under the demo numbering rule, the same one slip() uses.
        AppConfig config;
        config.sales = DemoSalesRule();
        // Sorted because QHash order is not fixed, so the seeded picks name the same items and
        // staff on every build.
        QStringList services = serviceCode.values();
        QStringList products = productCode.values();
        QStringList staff = employeeCode.values();
        std::sort(services.begin(), services.end());
        std::sort(products.begin(), products.end());
        std::sort(staff.begin(), staff.end());
        QVector<Member> everyone = regulars;
        everyone += members;
        QRandomGenerator rnd(20'261'101);
        // Builds a refusal naming the stage that failed and the reason.
        const auto fail = [](const QString &what, const QString &why) {
            return Result<void>::refuse(QStringLiteral("演示收银失败（%1）：%2").arg(what, why));
        };
        for (int daysAgo = kTradeFromDaysAgo; daysAgo >= kTradeToDaysAgo; --daysAgo) {
            // Between 14 and 22 slips a day, starting from 9 o'clock. The hour is 9 + n × 11 /
            // slipsToday, so with 14 slips the last (n = 13) falls in hour 19.
            const int slipsToday = 14 + int(rnd.bounded(9));
            for (int n = 0; n < slipsToday; ++n) {
                const QTime at(9 + n * 11 / slipsToday, int(rnd.bounded(60)));
                // Each slip gets its own clock, with fresh services built on it, so every row of
                // the slip carries that moment.
                const FixedClock clock(QDateTime(now.date().addDays(-daysAgo), at));
                SalesSlips slips(db, clock, config);
                Settlement settlement(db, clock, config);

                const Result<SlipHeader> slip = slips.open(kOperator());
                if (!slip)
                    return fail(QStringLiteral("开单"), slip.message);
                std::optional<MemberSnapshot> member;
                // About 45 in a hundred slips try a member, but only one whose card was issued
                // before that day. A member the lookup refuses leaves the slip as a walk-in.
                if (rnd.bounded(100) < 45) {
                    const Member &m = everyone.at(int(rnd.bounded(qsizetype(everyone.size()))));
                    if (m.issueDaysAgo > daysAgo) {
                        const Result<MemberSnapshot> found = slips.findMember(m.cardNo, nullptr);
                        if (found)
                            member = *found;
                    }
                }
                if (member && !slips.attachMember(slip->DNO, *member, kOperator()))
                    return fail(QStringLiteral("会员消费"), slip->DNO);
                const MemberSnapshot *who = member ? &*member : nullptr;

                // One service, and in three slips of ten a second one, which may repeat the first.
                QStringList picked{services.at(int(rnd.bounded(qsizetype(services.size()))))};
                if (rnd.bounded(100) < 30)
                    picked << services.at(int(rnd.bounded(qsizetype(services.size()))));
                const Result<QVector<SlipLine>> servicesAdded =
                    slips.addItems(slip->DNO, LineKind::Service, picked, who);
                if (!servicesAdded)
                    return fail(QStringLiteral("增加服务"), servicesAdded.message);
                QVector<SlipLine> added = *servicesAdded;
                // A product is added to about a quarter of the slips, never for a counted-card
                // member.
                if (rnd.bounded(100) < 25 && (!member || member->kind() != CustomerKind::Counted)) {
                    const Result<QVector<SlipLine>> product = slips.addItems(
                        slip->DNO, LineKind::Product,
                        {products.at(int(rnd.bounded(qsizetype(products.size()))))}, who);
                    if (!product)
                        return fail(QStringLiteral("增加产品"), product.message);
                    added += *product;
                }
                for (const SlipLine &line : added) {
                    LineEdit edit;
                    // Each line gets one employee, picked from the sorted codes.
                    edit.employees[0] = staff.at(int(rnd.bounded(qsizetype(staff.size()))));
                    if (const auto changed = slips.updateLine(line.id, edit, who); !changed)
                        return fail(QStringLiteral("员工"), changed.message);
                }

                // The lines are read back after every addition and edit, so the amount due is the
                // total as the slip now stands.
                const Result<QVector<SlipLine>> lines = slips.lines(slip->DNO);
                if (!lines)
                    return fail(QStringLiteral("明细"), lines.message);
                SettleRequest request;
                request.edits.dno = slip->DNO;
                // Guest counts follow the member's sex; a walk-in is a woman seven times in ten.
                const bool woman = member ? member->sex == Code::Female : rnd.bounded(100) < 70;
                request.edits.maleGuests = woman ? 0 : 1;
                request.edits.femaleGuests = woman ? 1 : 0;
                request.edits.amountDue = slips.totals(*lines).total();
                request.member = member;
                request.operatorName = kOperator();
                const Result<PaymentPlan> plan = settlement.prepare(request, desk);
                if (!plan)
                    return fail(QStringLiteral("结算"), plan.message);
                PaymentEntry entry(*plan);
                if (member) {
                    entry.leaveCardPayment(); // no more than the card holds
                } else if (rnd.bounded(100) < 30) {
                    entry.setCash(Money());
                    entry.setBank(plan->amountDue);
                }
                // Settles the slip with the payment the entry holds, and the first refusal ends
                // the step.
                const Result<SettlementDone> done =
                    settlement.settle(request, Payment::from(entry), desk);
                if (!done)
                    return fail(slip->DNO, done.message);
            }
        }
        return Result<void>::success();
    }

    Result<void> recentDeposits()
    {
        // The desk said Yes to "你确认实收金额是否为…".
        class Confirming : public Interaction
        {
        public:
            bool ask(const QString &) override { return true; }
            void inform(const QString &) override {}
            void warn(const QString &) override {}
            void error(const QString &) override {}
        } desk;
        struct Row
        {
            int member;
            int daysAgo, hour, minute;
            qint64 deposit, received; // yuan
            const char16_t *service;  // a counted item that gets uses, or null
            qint64 uses;
            const char16_t *seller;
        };
        // Amounts are in yuan. The second row credits no money but buys five uses for 450. The
        // third credits 1000 for 900 received, the question the confirming desk answers Yes.
        const Row rows[] = {
            {0, 3, 15, 10, 1000, 1000, nullptr, 0, u"陈浩"},
            {3, 2, 11, 40, 0, 450, u"护理", 5, u"赵敏"},
            {9, 1, 18, 20, 1000, 900, nullptr, 0, u"王芳"},
            {2, 0, 9, 5, 300, 300, nullptr, 0, u"刘洋"},
        };
        for (const Row &r : rows) {
            const Member &m = members.at(r.member);
            FixedClock clock(QDateTime(now.date().addDays(-r.daysAgo), QTime(r.hour, r.minute)));
            DepositInput in;
            in.cardNo = m.cardNo;
            in.memberCode = m.code;
            in.deposit = Money::fromYuan(r.deposit);
            in.received = Money::fromYuan(r.received);
            // Only the first seller slot is filled.
            in.sellers.at(0) = employeeCode.value(QString::fromUtf16(r.seller));
            if (r.service) {
                const QString item = serviceCode.value(QString::fromUtf16(r.service));
                CountedItemChange c;
                // The member's own counted item row, made by addMember from the card type, is the
                // one that receives the added uses.
                c.id = db.scalar(QStringLiteral("SELECT ID FROM BASE_KH_JC WHERE BM = ? AND "
                                                "JCXM = ?"),
                                 {m.code, item})
                           .toLongLong();
                c.item = item;
                c.addUses = r.uses;
                in.items.push_back(c);
            }
            // A fresh MemberDeposit runs on each row's clock, so each deposit carries its own
            // moment; the first refusal ends the step.
            const Result<DepositDone> done = MemberDeposit(db, clock).save(in, desk, kOperator());
            if (!done)
                return Result<void>::refuse(done.message);
        }
        return Result<void>::success();
    }

    void phoneBook()
    {
        struct Row
        {
            const char16_t *name, *tel;
        };
        const Row rows[] = {
            {u"美源日化 何先生", u"0571-8765 4321"},
            {u"青禾用品 孙女士", u"0571-8123 4567"},
            {u"物业服务中心", u"0571-8600 1234"},
            {u"维修师傅 老马", u"13700002233"},
            {u"快递取件", u"95338"},
        };
        // Phone book rows are written straight into BASE_TEL; nothing else refers to them.
        for (const Row &r : rows)
            db.insert(QStringLiteral("INSERT INTO BASE_TEL (NAME, TEL) VALUES (?, ?)"),
                      {QString::fromUtf16(r.name), QString::fromUtf16(r.tel)});
    }

    // Ten silver cards printed ahead for the front desk to sell, made as the
    // batch window makes them.
    Result<void> batchCards()
    {
        // The run's question is answered Yes; there is nobody to show its end to.
        struct Agree : Interaction
        {
            bool ask(const QString &) override { return true; }
            void inform(const QString &) override {}
            void warn(const QString &) override {}
            void error(const QString &) override {}
        } agree;
        // The batch is stamped three days ago at 17:30.
        const FixedClock printed(QDateTime(now.date().addDays(-3), QTime(17, 30)));
        const Result<BatchOutcome> run =
            BatchCards(db, printed)
                .issue({cardCode.value(QStringLiteral("银卡")), QStringLiteral("1"),
                        QStringLiteral("10"), QStringLiteral("VIP")},
                       agree, {}, kOperator());
        return run ? Result<void>::success() : Result<void>::refusedAs(run);
    }

    // The login is tied to the operator's employee code, so the account and the demo's operator
    // are the same employee.
    void cashierAccount() { AddDemoCashierAccount(db, employeeCode.value(kOperator())); }
};

} // namespace

DocNoRule DemoSalesRule()
{
    // slip(), monthsOfTrade and the configuration that CreateDemoShop saves all use this rule. The
    // demo's numbers and those the program issues later therefore follow one pattern, restarting
    // each day.
    DocNoRule rule;
    rule.prefix = QStringLiteral("XS");
    rule.dateFormat = QStringLiteral("yyyyMMdd");
    rule.width = 3;
    rule.dailyRestart = true;
    return rule;
}

QString DemoCashierLogin()
{
    return QStringLiteral("cashier");
}

QString DemoCashierPassword()
{
    // The account row stores PasswordHash::make of this, not the text itself.
    return QStringLiteral("1234");
}

void AddDemoCashierAccount(Database &db, const QString &employeeCode)
{
    // The front desk: cashier, business status, slips, members, deposits,
    // appointments and the own password.
    const char16_t *const keys[] = {u"N1_1", u"N1_2", u"N1_3", u"N2_1", u"N2_2",
                                    u"N2_3", u"N2_4", u"N3_4", u"N3_7", u"NC_4"};
    QVector<int> grants;
    for (const char16_t *key : keys) {
        // A key with no BASE_DTQX row is skipped, so the account holds only rights the database
        // defines.
        const QVariant id = db.scalar(QStringLiteral("SELECT ID FROM BASE_DTQX WHERE fcNodeId = ?"),
                                      {QString::fromUtf16(key)});
        if (id.isValid())
            grants << id.toInt();
    }
    db.insert(QStringLiteral("INSERT INTO BASE_USER (NAME, PWD, QX, UMEMO, UID, BM) "
                             "VALUES (?, ?, ?, ?, ?, ?)"),
              {DemoCashierLogin(), PasswordHash::make(DemoCashierPassword()), FormatGrants(grants),
               QStringLiteral("前台收银"), employeeCode, QStringLiteral("1003")});
}

Result<void> BuildDemoShop(Database &db, const QDateTime &now)
{
    // A DbError from any step becomes a refusal, and the transaction is then never committed.
    try {
        Transaction tx(db);
        Builder b(db, now);
        b.shop();
        b.categories();
        b.services();
        b.suppliers();
        b.products();
        b.cardTypes();
        b.employees();
        b.membersAndCards();
        // The order matters. The catalogue and card types come before members, and members before
        // slips. storeMemberTotals comes before monthsOfTrade and the later steps, which read
        // members back from the database through the program's services.
        const Result<void> st = b.slips();
        if (!st.ok())
            return st;
        b.storeMemberTotals();
        if (const Result<void> trade = b.monthsOfTrade(); !trade.ok())
            return trade;
        const Result<void> deposited = b.recentDeposits();
        if (!deposited.ok())
            return deposited;
        const Result<void> points = b.pointsHistory();
        if (!points.ok())
            return points;
        if (const Result<void> history = b.cardHistory(); !history.ok())
            return history;
        if (const Result<void> batch = b.batchCards(); !batch.ok())
            return batch;
        b.phoneBook();
        b.cashierAccount();
        // Reached only when every step succeeded; each early return leaves the transaction
        // uncommitted.
        tx.commit();
    } catch (const DbError &e) {
        return Result<void>::refuse(QStringLiteral("演示数据写入失败：%1").arg(e.message()));
    }
    return Result<void>::success();
}

Result<void> CreateDemoShop(const ShopFolder &folder, Database &db, const QDateTime &now,
                            DemoSize size)
{
    // An existing database is refused before anything in the folder is created or changed.
    if (QFileInfo::exists(folder.databasePath()))
        return Result<void>::refuse(QStringLiteral("“%1”已有店铺数据库，请选择一个空文件夹")
                                        .arg(QDir::toNativeSeparators(folder.root())));
    QString error;
    if (!folder.ensure(&error))
        return Result<void>::refuse(error);
    // Each failure from here on returns at once, leaving whatever was already created in the
    // folder.
    if (const Result<void> t = EnsureDefaultTemplates(folder); !t.ok())
        return t;
    if (!db.open(folder.databasePath(), &error))
        return Result<void>::refuse(error);
    Result<void> st = PrepareDatabase(db);
    if (!st.ok())
        return st;
    // The large shop is built by BuildLargeShop; any other size gets the demo above.
    st = size == DemoSize::Large ? BuildLargeShop(db, now) : BuildDemoShop(db, now);
    if (!st.ok())
        return st;
    // The existing configuration is loaded so that only its sales numbering is replaced with the
    // demo rule before saving.
    AppConfig config = LoadConfig(folder.configPath());
    config.sales = DemoSalesRule();
    if (!SaveConfig(folder.configPath(), config, &error))
        return Result<void>::refuse(error);
    return Result<void>::success();
}

} // namespace velora::demo
