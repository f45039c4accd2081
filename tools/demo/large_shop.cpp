/*
 * Builds a large, repeatable demo salon in an open database. Master data comes first (shop,
 * categories, suppliers, services, products, card types, staff), then a day-by-day run issues
 * member cards and writes settled slips with their lines and the card log. Last, each member's
 * closing balance, points and uses are stored. LargeShopBuilder keeps one Random seeded from the
 * plan and in-memory copies of what it wrote, which later steps read instead of querying back, so
 * run() must call the steps in its order. BuildLargeShop runs the builder inside one transaction
 * and turns a DbError into a refusal.
 */
#include "demo/large_shop.h"

#include "core/base/date_time.h"
#include "core/base/pinyin_initials.h"
#include "core/base/text_helpers.h"
#include "core/db/database.h"
#include "core/money/line_totals.h"
#include "core/money/money.h"
#include "core/money/points.h"
#include "core/money/rate.h"
#include "core/shopdb/member_pinyin.h"
#include "demo/demo_shop.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <initializer_list>

using namespace Qt::Literals::StringLiterals;

namespace velora::demo {

namespace {

// Dictionary codes of the seed that the generated rows refer to.
namespace Code {
// The same text stands for different entries depending on the dictionary category of the column it
// goes into, so Male and UnitTimes share a value without clashing.
const QString Male = u"1001"_s, Female = u"1002"_s;
const QString UnitTimes = u"1001"_s;
const QString StoredValueCard = u"1001"_s, CountedCard = u"1002"_s;
const QString Member = u"1001"_s, WalkIn = u"1002"_s;
const QString ServiceLine = u"1001"_s, ProductLine = u"1002"_s;
const QString Employed = u"1001"_s, Left = u"1002"_s;
} // namespace Code

// Card log operation codes written here.
constexpr int kLogIssue = 1;
// Written as the first value of each KHCARD_LOG row. A top-up and a repurchased counted package
// both use kLogDeposit: a top-up credits an amount and adds no uses, a repurchase credits nothing
// and adds uses.
constexpr int kLogDeposit = 4;
constexpr int kLogLost = 6;
constexpr int kLogRenewed = 11;

// SplitMix64: small, fast and the same on every compiler and platform, so
// that a seed always gives the same shop (the std distributions are not).
class Random
{
public:
    // The whole sequence follows from the seed alone. The same plan seed and the same `now` give
    // the same shop, so changing the order or number of draws anywhere changes all data generated
    // after that point.
    explicit Random(quint64 seed) : m_state(seed) {}

    quint64 next()
    {
        // The state advances by a fixed step on every call and the result is a scrambled copy of
        // it, so each call is exactly one draw; the constants belong to the SplitMix64 mixing and
        // must stay as they are for a seed to keep giving the same shop.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 .. n-1 (0 when n is not positive).
    qint64 below(qint64 n) { return n > 0 ? qint64((next() >> 1) % quint64(n)) : 0; }
    // Built on below(), which drops the top bit so the value stays non-negative as a qint64 before
    // the modulo. index(0) and any negative bound give 0, which pick() then uses as a position, so
    // lists given to pick must not be empty.
    int index(qsizetype n) { return int(below(n)); }
    // Both ends are included: between(3, 20) asks below() for 18 values and adds 3. The width is
    // computed in 64 bits so a wide range cannot overflow int.
    int between(int low, int high) { return low + int(below(qint64(high) - low + 1)); }
    // percent(p) holds for 0..p-1 out of 0..99, so percent(0) is never true and percent(100)
    // always; perMille does the same out of 1000, so perMille(8) is 0.8 percent.
    bool percent(int p) { return below(100) < p; }
    bool perMille(int p) { return below(1000) < p; }
    // Skewed toward 0: the first items of a list are the popular ones.
    int popular(qsizetype n) { return std::min(index(n), index(n)); }
    // popular() keeps the smaller of two draws: for n = 10 index 0 comes with 19 in 100 and index
    // 9 with 1 in 100, so the front of a list sells most. pick() takes one uniform element and
    // returns a reference into the list.
    template <typename T> const T &pick(const QVector<T> &list)
    {
        return list.at(index(list.size()));
    }
    const QString &pick(const QStringList &list) { return list.at(index(list.size())); }

private:
    // The only state: every next() advances it, so one extra or missing draw shifts every later
    // value.
    quint64 m_state;
};

// One statement prepared once and run again for every row: preparing it per
// row would cost more than the insert itself at these sizes.
class Statement
{
public:
    // The query is bound to the database's connection and prepared at construction, so the
    // connection must be open first. A prepare error is thrown as DbError, which BuildLargeShop
    // catches even when it comes from the builder's constructor.
    Statement(Database &db, const QString &sql) : m_query(db.connection())
    {
        // Nothing is read back from these statements except the last insert ID, so no result rows
        // need to be kept between runs.
        m_query.setForwardOnly(true);
        if (!m_query.prepare(sql))
            throw DbError(m_query.lastError().text());
    }
    // Values are bound by position in list order, so each list must follow the order of the ?
    // placeholders and match their count. A braced list also evaluates its elements left to right,
    // which fixes the order of any random draws made inside it.
    void run(std::initializer_list<QVariant> values)
    {
        int i = 0;
        for (const QVariant &v : values)
            m_query.bindValue(i++, v);
        // Any failing row ends the whole build through DbError; nothing is retried.
        if (!m_query.exec())
            throw DbError(m_query.lastError().text());
    }
    // Only read after m_insertMemberUses, to remember the BASE_KH_JC row just written so
    // storeMemberTotals can update its uses.
    qint64 lastId() const { return m_query.lastInsertId().toLongLong(); }

private:
    QSqlQuery m_query;
};

// Turns UTF-16 literals into QStrings; the word lists built with it are function-local statics,
// made once.
QStringList list(std::initializer_list<const char16_t *> texts)
{
    QStringList out;
    for (const char16_t *t : texts)
        out << QString::fromUtf16(t);
    return out;
}

// Rates are in millionths: the counted cards use 1'000'000 where no discount applies, so
// rate(150'000) is 0.15 and a cost percent of 15 becomes 15 × 10'000 micros.
Rate rate(qint64 micros)
{
    return Rate::fromMicros(micros);
}

// Whole yuan only; fractional prices are made with Money::fromFen, as in the .90 product prices.
Money yuan(qint64 y)
{
    return Money::fromYuan(y);
}

// ---- the words the names are made of ------------------------------------------

const QStringList &surnames()
{
    // Built on first use and kept for the program's life; personName draws one of these for every
    // person.
    static const QStringList l =
        list({u"王", u"李", u"张", u"刘", u"陈", u"杨", u"黄", u"赵", u"吴", u"周", u"徐", u"孙",
              u"马", u"朱", u"胡", u"郭", u"何", u"高", u"林", u"罗", u"郑", u"梁", u"谢", u"宋",
              u"唐", u"许", u"韩", u"冯", u"邓", u"曹", u"彭", u"曾", u"肖", u"田", u"董", u"袁",
              u"潘", u"于", u"蒋", u"蔡", u"余", u"杜", u"叶", u"程", u"苏", u"魏", u"吕", u"丁",
              u"任", u"沈", u"姚", u"卢", u"姜", u"崔", u"钟", u"谭", u"陆", u"汪", u"范", u"金"});
    return l;
}

// Given-name characters for women; personName draws one or two of them.
const QStringList &femaleNames()
{
    static const QStringList l =
        list({u"丽", u"娜", u"静", u"敏", u"燕", u"芳", u"婷", u"雪", u"琳", u"洁",
              u"慧", u"颖", u"佳", u"欣", u"倩", u"怡", u"晓", u"雯", u"萍", u"红",
              u"玲", u"霞", u"媛", u"璐", u"莉", u"蕾", u"梅", u"悦", u"妍", u"晶"});
    return l;
}

const QStringList &maleNames()
{
    static const QStringList l =
        list({u"伟", u"强", u"磊", u"军", u"勇", u"杰", u"涛", u"斌", u"超", u"明",
              u"刚", u"平", u"辉", u"鹏", u"华", u"飞", u"鑫", u"波", u"宇", u"浩",
              u"凯", u"健", u"俊", u"帆", u"峰", u"龙", u"博", u"文", u"东", u"亮"});
    return l;
}

// Road names for the optional addresses of staff and members.
const QStringList &roads()
{
    static const QStringList l = list({u"湖畔路", u"滨江大道", u"文化路", u"解放路", u"新华街",
                                       u"望江路", u"学院路", u"建设路", u"人民路", u"江南大道"});
    return l;
}

// A surname, one given character and, in 60 of 100 names, a second one that may repeat the first;
// each name costs three or four draws.
QString personName(Random &rnd, bool female)
{
    const QStringList &given = female ? femaleNames() : maleNames();
    QString name = rnd.pick(surnames());
    name += rnd.pick(given);
    if (rnd.percent(60))
        name += rnd.pick(given);
    return name;
}

// A birth date and an 18-digit identity number that carries it, with its
// check digit (ISO 7064 MOD 11-2) so that it reads like a real one.
QString identityNumber(Random &rnd, const QDate &born)
{
    // Six fixed digits, the birth date as eight digits and three random digits zero-padded give
    // the 17 digits the check is computed over; a draw of 7 becomes "007".
    QString id = u"330106"_s + born.toString(u"yyyyMMdd"_s) +
                 u"%1"_s.arg(rnd.between(0, 999), 3, 10, QLatin1Char('0'));
    // One weight per digit position; the weighted sum modulo 11 selects the check character.
    static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (id.at(i).unicode() - u'0') * weights[i];
    // The remainder selects the character: remainder 0 gives '1', 1 gives '0', 2 gives 'X'. The
    // remainder is at most 10, so the literal's terminating null is never used.
    static const char16_t checks[] = u"10X98765432";
    return id + QChar(checks[sum % 11]);
}

// ---- catalogue -------------------------------------------------------------------

struct CategoryDef
{
    const char16_t *name;
    int ftype; // 1 product, 2 service
};
// Order matters: services and products name their category by position here, and categories()
// keeps the generated codes in the same order.
const CategoryDef kCategories[] = {
    {u"洗剪造型", 2}, {u"烫发", 2},     {u"染发", 2},     {u"护理养生", 2}, {u"美容护肤", 2},
    {u"美甲美睫", 2}, {u"头皮养护", 2}, {u"洗发护发", 1}, {u"造型产品", 1}, {u"染烫产品", 1},
    {u"护肤彩妆", 1}, {u"美甲用品", 1}, {u"工具电器", 1}, {u"礼品套装", 1},
};

// A base service: price in whole yuan, and costPercent turned into a cost when the service is
// inserted.
struct ServiceDef
{
    const char16_t *name;
    int category; // index into kCategories
    int price;    // yuan
    int costPercent;
    int commissionMethod; // category 10 code as a number; 0 none
    int commission;
};
// The services every salon sells; the counted cards and the popular picks
// refer to the first ones.
const ServiceDef kServices[] = {
    {u"洗剪吹", 0, 38, 15, 1, 8},     {u"精剪造型", 0, 68, 10, 1, 15},
    {u"烫发", 1, 288, 25, 2, 10},     {u"染发", 2, 258, 25, 2, 10},
    {u"护理", 3, 128, 25, 3, 20},     {u"头皮护理", 6, 168, 20, 3, 20},
    {u"儿童理发", 0, 25, 10, 1, 5},   {u"男士理发", 0, 35, 10, 1, 6},
    {u"造型吹风", 0, 30, 5, 0, 0},    {u"洗发造型", 0, 28, 10, 1, 5},
    {u"数码烫", 1, 388, 25, 2, 10},   {u"陶瓷烫", 1, 428, 25, 2, 10},
    {u"离子烫", 1, 358, 25, 2, 10},   {u"挑染", 2, 198, 25, 2, 10},
    {u"补染", 2, 158, 25, 2, 10},     {u"漂发", 2, 298, 25, 2, 10},
    {u"头部按摩", 3, 58, 5, 1, 10},   {u"肩颈按摩", 3, 88, 5, 1, 15},
    {u"足疗", 3, 98, 10, 1, 15},      {u"面部护理", 4, 198, 20, 2, 12},
    {u"补水面膜", 4, 98, 30, 2, 10},  {u"深层清洁", 4, 158, 20, 2, 12},
    {u"眼部护理", 4, 128, 20, 2, 12}, {u"美甲", 5, 88, 20, 2, 15},
    {u"嫁接睫毛", 5, 168, 20, 2, 15}, {u"卸甲", 5, 30, 5, 1, 5},
    {u"头皮检测", 6, 20, 5, 0, 0},    {u"防脱养护", 6, 268, 25, 3, 20},
};
// Variants of the services above, with their price in percent.
struct Variant
{
    const char16_t *prefix;
    int pricePercent;
};
// Twenty prefixes: service k beyond the bases takes prefix (k / bases - 1) % 20 and multiplies the
// base price by pricePercent.
const Variant kServiceVariants[] = {
    {u"日式", 110}, {u"韩式", 110}, {u"欧式", 115}, {u"经典", 100}, {u"精致", 120},
    {u"时尚", 110}, {u"高级", 140}, {u"特级", 160}, {u"深层", 130}, {u"男士", 90},
    {u"女士", 100}, {u"学生", 70},  {u"总监", 180}, {u"首席", 200}, {u"资深", 150},
    {u"明星", 220}, {u"套餐", 130}, {u"节日", 90},  {u"夜间", 95},  {u"会员专享", 85},
};

struct ProductDef
{
    const char16_t *name;
    int category;
    int price;
    const char16_t *unit; // category 3 code
};
// Forty product types; with the 25 brands the first thousand product indices are one product of
// each brand in the first size of kProductSizes.
const ProductDef kProducts[] = {
    {u"去屑洗发水", 7, 89, u"1003"}, {u"控油洗发水", 7, 79, u"1003"},
    {u"修护护发素", 7, 79, u"1003"}, {u"护发精油", 7, 128, u"1003"},
    {u"焗油发膜", 7, 98, u"1004"},   {u"免洗喷雾", 7, 68, u"1003"},
    {u"护色洗发水", 7, 99, u"1003"}, {u"蓬松洗发水", 7, 85, u"1003"},
    {u"哑光发蜡", 8, 65, u"1004"},   {u"定型喷雾", 8, 58, u"1005"},
    {u"弹力素", 8, 48, u"1003"},     {u"造型发泥", 8, 72, u"1004"},
    {u"啫喱水", 8, 38, u"1003"},     {u"染发膏", 9, 98, u"1004"},
    {u"烫发水", 9, 120, u"1003"},    {u"中和剂", 9, 60, u"1003"},
    {u"双氧乳", 9, 45, u"1003"},     {u"补水面膜", 10, 98, u"1004"},
    {u"洁面乳", 10, 88, u"1005"},    {u"爽肤水", 10, 118, u"1003"},
    {u"精华液", 10, 268, u"1003"},   {u"保湿面霜", 10, 228, u"1003"},
    {u"眼霜", 10, 198, u"1005"},     {u"防晒霜", 10, 138, u"1005"},
    {u"口红", 10, 168, u"1005"},     {u"粉底液", 10, 218, u"1003"},
    {u"指甲油", 11, 38, u"1003"},    {u"甲油胶", 11, 48, u"1003"},
    {u"护甲油", 11, 58, u"1003"},    {u"卸甲水", 11, 28, u"1003"},
    {u"卷发棒", 12, 299, u"1008"},   {u"吹风机", 12, 399, u"1008"},
    {u"直发夹板", 12, 259, u"1008"}, {u"按摩梳", 12, 39, u"1002"},
    {u"发圈", 12, 19, u"1007"},      {u"浴帽", 12, 15, u"1002"},
    {u"洗护礼盒", 13, 388, u"1006"}, {u"旅行套装", 13, 128, u"1006"},
    {u"护肤礼盒", 13, 588, u"1006"}, {u"节日礼袋", 13, 168, u"1007"},
};
// Also the supplier list: suppliers() makes one supplier per brand, and products() takes a
// product's supplier by its brand index.
const char16_t *const kBrands[] = {u"美源", u"青禾", u"丝韵", u"雅黛", u"沁然", u"花语", u"澜庭",
                                   u"素颜", u"植萃", u"悦容", u"臻彩", u"润泽", u"云朵", u"菁华",
                                   u"水漾", u"森屿", u"蔓迪", u"沐光", u"柏翠", u"芷兰", u"依诗",
                                   u"卡蔓", u"蓝岸", u"绮丽", u"若溪"};
// Size variants with their price percent; the first, at 100, is the size the slips favour.
const Variant kProductSizes[] = {
    {u"（标准装）", 100}, {u"（大瓶装）", 160}, {u"（旅行装）", 45},
    {u"（家庭装）", 240}, {u"（限量版）", 130},
};
// Rotated by supplier index, so supplier i gets kind i % 3.
const char16_t *const kSupplierKinds[] = {u"日化有限公司", u"美容用品贸易行", u"化妆品经营部"};

// Positions (category 5) with their department (category 12), how many of
// the staff hold them in percent, and the wage range in hundreds of yuan.
struct PositionDef
{
    const char16_t *position;
    const char16_t *department;
    // Relative share: the six weights add up to 100, so each is the percent of randomly placed
    // staff in that position.
    int weight;
    // In hundreds of yuan, both ends included: 40..80 gives a monthly wage of 4 000 to 8 000 yuan.
    int wageLow, wageHigh;
    // Chance in percent that someone in this position is a woman.
    int femalePercent;
};
// Entry 0 goes to the first employee and entry 5 to the second; cashierCode and staffOf treat
// position 5 as the desk and every other position as a stylist.
const PositionDef kPositions[] = {
    {u"1001", u"1004", 2, 80, 120, 60}, {u"1002", u"1001", 40, 40, 80, 50},
    {u"1003", u"1002", 22, 35, 65, 90}, {u"1004", u"1002", 10, 30, 50, 95},
    {u"1005", u"1001", 18, 25, 35, 60}, {u"1006", u"1003", 8, 30, 40, 85},
};

// ---- the builder -------------------------------------------------------------------

struct Item
{
    QString code;
    QString unit;
    // Empty for services; products carry their brand's supplier code into the slip lines.
    QString supplier;
    Money price;
    // When false, neither the card type's discount nor a per-item rule applies to the item.
    bool discount = true;
    // When false, the item earns no points for a card holder.
    bool points = true;
};

// One entry of a counted card's package: `service` is an index into m_services, not a code.
struct CountedItem
{
    int service = 0;
    int uses = 0;
    Money price;
};

// A card type as issued, the in-memory copy that issuing, deposits and slip pricing read.
struct CardType
{
    QString code;
    QString kind;
    int months = 0;
    Money face;
    qint64 pointsOnIssue = 0;
    // Rate::one means full price: no discount.
    Rate serviceDiscount = Rate::one(), productDiscount = Rate::one();
    Rate servicePoints, productPoints;
    Money yuanPerPoint; // zero: deposits earn no points
    Money issueCommission, depositCommission;
    bool enabled = true;
    bool onlyEarly = false; // an old type, no longer issued
    // Relative chance of being issued, read by chooseCardType.
    int weight = 0;
    // Empty for stored-value cards; for counted cards each entry's uses are copied into a member's
    // uses at issue.
    QVector<CountedItem> package;
};

// `factor` multiplies the line price and `points` is the rate passed to PointsEarned.
struct ItemRule
{
    Rate factor;
    Rate points;
};

struct Staff
{
    QString code;
    QString name;
    int position = 0; // index into kPositions
    // The staff list is in order of this date, earliest first.
    QDate joined;
    QDate left; // null while employed
};

struct Member
{
    // Also the member code as text; it continues from BASE_KH's next ID.
    qint64 id = 0;
    QString code;
    QString name;
    QString sex;
    QString tel;
    QString cardNo; // empty: registered without a card
    // Index into m_cards; -1 exactly when cardNo is empty.
    int card = -1;
    QDate validFrom;
    // Chosen at issue and null for most members; loseCards marks the card lost when this day
    // comes.
    QDate lostOn;
    bool lost = false;
    // Grows only on stored-value cards; counted cards keep zero.
    Money balance;
    qint64 points = 0;
    // Sum of the member's slip totals, waived slips included.
    Money spent;
    // Text of the last slip moment; empty when the member never came.
    QString lastVisit;
    QVector<int> uses;         // per item of the card type's package
    QVector<qint64> useRowIds; // their BASE_KH_JC rows
};

// Owns the whole build: construct it inside the caller's transaction and call run() once; its
// statements and in-memory copies live only as long as the builder.
class LargeShopBuilder
{
public:
    // The five statements run once per row are prepared here; the others are prepared inside the
    // steps that use them.
    LargeShopBuilder(Database &db, const QDateTime &now, const LargeShopPlan &plan)
        : m_db(db), m_plan(plan), m_rnd(plan.seed),
          m_insertMember(db, u"INSERT INTO BASE_KH (ID, BM, NAME, PY, SEX, BDAY, QQ, TEL, "
                             "MAIL, POSTCODE, IDCARD, ADDR, SM, MDATE, CARDNO, CARDPWD, HYCARD, "
                             "KST, KYE, KYC, KJF, KKDATE, VM, LDATE, XFSUM, OPT_MAN, MOD_MAN, "
                             "Photo) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, '', ?, ?, "
                             "?, ?, ?, ?, ?, NULL, 0, ?, ?, '')"_s),
          m_insertMemberUses(
              db, u"INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG, JC) VALUES (?, ?, ?, ?, 0)"_s),
          m_insertLog(db, u"INSERT INTO KHCARD_LOG (KST, CARDNO, DF_CARDNO, BM, KH_BM, KHNAME, "
                          "HYCARD, CHYCARD, KKDATE, MDATE, KYE, KYC, KJF, KCK, SCK, KQKM, KCC, "
                          "OPT_MAN, MOD_MAN, SALE_MAN, SALE_MAN2, SALE_MAN3, SALE_MAN4, "
                          "TC1, TC2, TC3, TC4) "
                          "VALUES (?, ?, '0', ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, "
                          "?, '', '', '', ?, 0, 0, ?)"_s),
          m_insertSlip(db, u"INSERT INTO XS_DAN (DNO, RU_DATE, RU_MAN, RU_MEMO, DSTATUS, CARDNO, "
                           "KH_ID, KH_NAME, KH_SEX, KH_TEL, KH_TYPE, KH_QK, JS_TYPE, M_SDNO, "
                           "C_MK, C_WK, M_FWS, M_CPS, M_HJ, M_YH, M_YS, M_XJ, M_HY, M_XY, M_DJ, "
                           "M_DX, M_JF, M_KQ, M_MD, M_ZL, X_JF) "
                           "VALUES (?, ?, ?, '', '1002', ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, "
                           "?, ?, 0, ?, ?, ?, ?, 0, 0, 0, 0, ?, 0, ?)"_s),
          m_insertLine(db, u"INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_DW, CP_JG, CP_COU, CP_YH, "
                           "GHS_BM, CP_GHS, RU_DATE, TC_MAN1, TC_MAN2, TC_MAN3, TC_MAN4, JCXF) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, '', '', '', ?)"_s)
    {
        // The period ends the day before `now` and starts `years` (at least one) years earlier;
        // m_days counts both ends, e.g. 365 for one year without a leap day.
        m_last = now.date().addDays(-1);
        m_first = now.date().addYears(-qMax(1, plan.years));
        m_days = int(m_first.daysTo(m_last)) + 1;
    }

    // Each step reads what earlier ones stored: products need supplier codes, card types need the
    // service and product lists, trade needs staff and card types, storeMemberTotals needs the
    // members trade built.
    void run()
    {
        shop();
        categories();
        suppliers();
        services();
        products();
        cardTypes();
        employees();
        trade();
        storeMemberTotals();
        // With no employees there is nobody to give the desk account to, so it is left out.
        if (!m_staff.isEmpty())
            AddDemoCashierAccount(m_db, cashierCode());
    }

private:
    Database &m_db;
    LargeShopPlan m_plan;
    Random m_rnd;
    QDate m_first, m_last;
    int m_days = 0;

    // Declared after m_rnd and the dates, these are initialized after them, in declaration order.
    Statement m_insertMember, m_insertMemberUses, m_insertLog, m_insertSlip, m_insertLine;

    // Same order as kCategories, so a category index from the tables picks its code.
    QVector<QString> m_categoryCodes; // per kCategories entry
    QVector<QString> m_supplierCodes;
    QVector<Item> m_services, m_products;
    QVector<CardType> m_cards;
    // Keyed by ruleKey; filled by cardTypes() for the first two card types only.
    QHash<quint64, ItemRule> m_itemRules;
    QVector<Staff> m_staff;
    QVector<Member> m_members;
    // Indices into m_members; pick() on it gives each holder the same chance to come back.
    QVector<int> m_cardHolders; // members with a card, in issue order
    // Every phone and card number handed out so far, so none repeats across staff and members.
    QSet<qint64> m_phones, m_cardNumbers;
    // Set by trade() from BASE_KH so new members follow rows already in the table.
    qint64 m_nextMemberId = 0;
    const DocNoRule m_salesRule = DemoSalesRule();

    // Who works on the current day.
    QVector<int> m_todayStylists, m_todayStaff;
    // A name, not a code: written as the operator of slips and card log rows.
    QString m_todayOperator;

    // ---- helpers ---------------------------------------------------------------

    // The next code of a table as the editing windows propose it: a letter and
    // the newest row's ID plus one. The table names are constants of this file.
    qint64 nextId(const QString &table)
    {
        // An empty table gives 1; callers then count up locally, so an empty BASE_LB yields "L1",
        // "L2", and so on.
        return m_db.scalar(u"SELECT COALESCE(MAX(ID), 0) + 1 FROM %1"_s.arg(table)).toLongLong();
    }

    // The wall-clock text of a moment. Built as UTC so that Qt skips the
    // conversion from local time (a time-zone lookup per call, seconds over a
    // million slips); the text is the same.
    static QDateTime wallClock(const QDate &day, int secondsOfDay)
    {
        // QTime::addSecs wraps past midnight, so the seconds must stay under a day; trade() keeps
        // slips between 9:00 and 21:00 and loseCards starts at 21:00.
        return QDateTime(day, QTime(0, 0).addSecs(secondsOfDay), Qt::UTC);
    }
    static QString moment(const QDate &day, int secondsOfDay)
    {
        return DateTimeText::toDb(wallClock(day, secondsOfDay));
    }
    // Midnight of the day, for date-only columns written in the same text form.
    static QString dayText(const QDate &day) { return moment(day, 0); }

    QString phone()
    {
        // Eleven-digit numbers: a three-digit prefix times 10^8 plus eight random digits, so
        // prefix 138 gives 138 followed by eight digits.
        static const int prefixes[] = {130, 131, 132, 133, 135, 136, 137, 138, 139, 150, 151,
                                       152, 153, 155, 156, 157, 158, 159, 166, 176, 177, 178,
                                       180, 181, 182, 183, 185, 186, 187, 188, 189, 198, 199};
        // Redraws on a repeat; each retry costs two more draws.
        for (;;) {
            // One draw per statement, so that every compiler draws in this order.
            const qint64 prefix = prefixes[m_rnd.index(std::size(prefixes))];
            const qint64 number = prefix * 100'000'000 + m_rnd.below(100'000'000);
            if (!m_phones.contains(number)) {
                m_phones.insert(number);
                return QString::number(number);
            }
        }
    }

    QString cardNumber()
    {
        for (;;) {
            // Ten digits from 8800000000 to 8899999999: a hundred million numbers, each handed out
            // once.
            const qint64 number = 8'800'000'000 + m_rnd.below(100'000'000);
            if (!m_cardNumbers.contains(number)) {
                m_cardNumbers.insert(number);
                return QString::number(number);
            }
        }
    }

    // `total` things over the days: the shop grows (three times the trade at
    // the end as at the start) and weekends are busier. Exact total.
    QVector<qint64> spread(qint64 total) const
    {
        // cumulative[d] is the weight of the days before d. Weight grows linearly from 1 on the
        // first day toward 3 on the last, and Saturdays and Sundays (dayOfWeek 6 and 7) count 1.4
        // times.
        QVector<double> cumulative(m_days + 1, 0.0);
        for (int d = 0; d < m_days; ++d) {
            const int weekday = m_first.addDays(d).dayOfWeek();
            const double weight = (1.0 + 2.0 * d / m_days) * (weekday >= 6 ? 1.4 : 1.0);
            cumulative[d + 1] = cumulative[d] + weight;
        }
        QVector<qint64> counts(m_days, 0);
        qint64 before = 0;
        for (int d = 0; d < m_days; ++d) {
            // Each day gets the rounded-down share up to its end minus the share before it, and
            // the last day takes the exact total, so counts add to `total` and none is negative.
            // Two weekdays with weights 1 and 2 and a total of 10 give 3 and 7.
            const qint64 upTo =
                d + 1 == m_days ? total
                                : qint64(double(total) * cumulative[d + 1] / cumulative[m_days]);
            counts[d] = upTo - before;
            before = upTo;
        }
        return counts;
    }

    // ---- master data -------------------------------------------------------------

    void shop()
    {
        // No WHERE clause: every BASE_SHOP row gets these values.
        m_db.change(u"UPDATE BASE_SHOP SET name = ?, daddr = ?, dtel = ?, dfax = ?, dlxr = ?, "
                    "demail = ?"_s,
                    {u"丽影美发美容旗舰店"_s, u"滨江市江南大道 1688 号 1-2 层"_s,
                     u"0571-8888 9900"_s, u"0571-8888 9901"_s, u"林丽"_s,
                     u"flagship@liying.example"_s});
    }

    void categories()
    {
        Statement insert(m_db, u"INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES (?, ?, ?)"_s);
        qint64 id = nextId(u"BASE_LB"_s);
        for (const CategoryDef &c : kCategories) {
            // "L" plus the next ID, counted up locally after a single query.
            const QString code = u"L"_s + QString::number(id++);
            insert.run({code, QString::fromUtf16(c.name), c.ftype});
            m_categoryCodes << code;
        }
    }

    void suppliers()
    {
        Statement insert(m_db, u"INSERT INTO BASE_CJ (BM, NAME, TEL, LXMAN, EMAIL, FAXNO, POSTNO, "
                               "ADDR, BANKNO, CSM, MDATE) "
                               "VALUES (?, ?, ?, ?, '', ?, '310000', ?, ?, '', ?)"_s);
        qint64 id = nextId(u"BASE_CJ"_s);
        const int count = int(std::size(kBrands));
        for (int i = 0; i < count; ++i) {
            const QString code = u"C"_s + QString::number(id++);
            // The same number fills both the phone and the fax column.
            const QString tel =
                u"0571-8%1 %2"_s.arg(m_rnd.between(100, 999)).arg(m_rnd.between(1000, 9999));
            // The name is the brand plus one of the three kinds; the creation moment is 30 to 400
            // days before the period, at 10:00.
            insert.run(
                {code,
                 QString::fromUtf16(kBrands[i]) +
                     QString::fromUtf16(kSupplierKinds[i % std::size(kSupplierKinds)]),
                 tel, personName(m_rnd, m_rnd.percent(50)), tel,
                 u"滨江市工业园区 %1 号"_s.arg(m_rnd.between(1, 300)),
                 u"6222 0212 %1 %2"_s.arg(m_rnd.between(1000, 9999)).arg(m_rnd.between(1000, 9999)),
                 moment(m_first.addDays(-m_rnd.between(30, 400)), 10 * 3600)});
            // Same order as kBrands, which products() relies on.
            m_supplierCodes << code;
        }
    }

    // When catalogue item k of n was created: most before the period, the
    // rest added over the years.
    QString createdAt(int k, int n)
    {
        // Item k of n is dated k × m_days / n / 2 days after the period's start, minus 30: the
        // first is 30 days before it, the last about halfway through. With n = 100 and 3650 days,
        // item 50 falls on day 882. The time is 9:00 plus up to eight hours.
        const int day = int(qint64(k) * m_days / qMax(1, n) / 2) - 30;
        return moment(m_first.addDays(day), 9 * 3600 + m_rnd.between(0, 8 * 3600));
    }

    void services()
    {
        Statement insert(m_db, u"INSERT INTO BASE_FW (BM, NAME, FTM, FPY, FLB, FDW, FCB, FJG, FDZ, "
                               "FJF, FZT, FSM, MDATE, TCJE, TC_TYPE) "
                               "VALUES (?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?)"_s);
        qint64 id = nextId(u"BASE_FW"_s);
        const int bases = int(std::size(kServices));
        const int variants = int(std::size(kServiceVariants));
        // The plan's count may exceed the base services: k runs over the bases first, then over
        // the variants.
        for (int k = 0; k < m_plan.services; ++k) {
            const ServiceDef &base = kServices[k % bases];
            QString name = QString::fromUtf16(base.name);
            int percent = 100;
            if (k >= bases) {
                // Every base again under each prefix, then the same with a series.
                const Variant &v = kServiceVariants[(k / bases - 1) % variants];
                const int series = (k / bases - 1) / variants;
                name = QString::fromUtf16(v.prefix) + name;
                if (series > 0)
                    name += u"（%1号）"_s.arg(series + 1);
                percent = v.pricePercent + 10 * series;
            }
            // Prices end in 8 once they pass 50 yuan, as salons like them.
            qint64 price = qMax<qint64>(10, qint64(base.price) * percent / 100);
            // 288 × 110 / 100 = 316 in integer division and becomes 318; 52 becomes 58 and 59 also
            // 58; prices of 50 or less are kept, with 10 as the floor.
            if (price > 50)
                price = price / 10 * 10 + 8;
            const Money fjg = yuan(price);
            // Cost is costPercent percent of the price, rounded half up, e.g. 15 percent of 38
            // yuan.
            const Money cost = fjg.times(rate(base.costPercent * 10'000), Rounding::HalfUp);
            Item item;
            item.code = u"F"_s + QString::number(id++);
            item.unit = Code::UnitTimes;
            item.price = fjg;
            // 12 in 100 services take no card discount and 8 in 100 earn no points; these draws
            // are made for base services too.
            item.discount = !m_rnd.percent(12);
            item.points = !m_rnd.percent(8);
            // Base services are always enabled and variants are disabled with 3 in 100; disabled
            // ones stay in m_services and can still appear on slips.
            const bool enabled = k < bases || !m_rnd.percent(3);
            insert.run({item.code, name, PinyinInitials(name), m_categoryCodes.at(base.category),
                        item.unit, cost.toDb(), fjg.toDb(), item.discount ? 1 : 0,
                        item.points ? 1 : 0, enabled ? 1 : 0, createdAt(k, m_plan.services),
                        base.commission, base.commissionMethod});
            // Its index in m_services equals k, which package entries and item rules refer to.
            m_services << item;
        }
    }

    // EAN-13 with the Chinese prefix 69 and a proper check digit.
    static QString barcode(qint64 serial)
    {
        // "69" and ten zero-padded digits of the serial give twelve digits; a serial of 10^10 or
        // more keeps only its last ten digits.
        const QString body = u"69%1"_s.arg(serial % 10'000'000'000LL, 10, 10, QLatin1Char('0'));
        int sum = 0;
        // Digits at even positions count once, odd ones three times; the check digit tops the sum
        // up to a multiple of 10, so a sum of 87 gives 3 and a sum of 90 gives 0.
        for (int i = 0; i < 12; ++i)
            sum += (body.at(i).unicode() - u'0') * (i % 2 ? 3 : 1);
        return body + QString::number((10 - sum % 10) % 10);
    }

    void products()
    {
        Statement insert(m_db, u"INSERT INTO BASE_CP (BM, NAME, FTM, FPY, FLB, FDW, FGHS, FCB, "
                               "FJG, FDZ, FJF, FZT, FBZQ, FKC, FKCSX, FKCXX, FSM, MDATE, TCJE, "
                               "TC_TYPE) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 200, ?, '', ?, "
                               "?, ?)"_s);
        qint64 id = nextId(u"BASE_CP"_s);
        const int types = int(std::size(kProducts));
        const int brands = int(std::size(kBrands));
        const int sizes = int(std::size(kProductSizes));
        for (int k = 0; k < m_plan.products; ++k) {
            // Brand fastest, then the product, then the size, then a series.
            const int brand = k % brands;
            const ProductDef &type = kProducts[(k / brands) % types];
            const Variant &size = kProductSizes[(k / (brands * types)) % sizes];
            const int series = k / (brands * types * sizes);
            QString name = QString::fromUtf16(kBrands[brand]) + QString::fromUtf16(type.name);
            if (series > 0)
                name += QString::number(series + 1) + u"代"_s;
            name += QString::fromUtf16(size.prefix);
            // Whole yuan, or .90 below the next ten.
            const qint64 whole = qMax<qint64>(5, qint64(type.price) * size.pricePercent / 100);
            // A whole of 89 gives 89.90 with 40 in 100 and 89 otherwise; a whole of 90 becomes
            // 99.90.
            const Money price =
                m_rnd.percent(40) ? yuan(whole / 10 * 10 + 10) - Money::fromFen(10) : yuan(whole);
            // Cost is 35 to 60 percent of the selling price.
            const Money cost = price.times(rate(m_rnd.between(35, 60) * 10'000), Rounding::HalfUp);
            Item item;
            item.code = u"P"_s + QString::number(id++);
            item.unit = QString::fromUtf16(type.unit);
            // One supplier per brand, so this is the brand's own supplier.
            item.supplier = m_supplierCodes.at(brand % m_supplierCodes.size());
            item.price = price;
            item.discount = !m_rnd.percent(15);
            item.points = !m_rnd.percent(10);
            // The lower limit is 3..20; 6 in 100 products start below it (0 up to limit - 1) and
            // the rest between the limit and 150.
            const int lowerLimit = m_rnd.between(3, 20);
            // A few run low, so the stock alert has something to list.
            const int stock = m_rnd.percent(6) ? m_rnd.between(0, lowerLimit - 1)
                                               : m_rnd.between(lowerLimit, 150);
            // Serial 100000 + 7919 × k is distinct for every k while under 10^10, so no two
            // products share a barcode; 4 in 100 products are written disabled.
            insert.run({item.code, name, barcode(100'000 + k * 7919LL), PinyinInitials(name),
                        m_categoryCodes.at(type.category), item.unit, item.supplier, cost.toDb(),
                        price.toDb(), item.discount ? 1 : 0, item.points ? 1 : 0,
                        m_rnd.percent(4) ? 0 : 1, m_rnd.between(12, 36), stock, lowerLimit,
                        createdAt(k, m_plan.products), m_rnd.between(3, 10), 2});
            m_products << item;
        }
    }

    void cardTypes()
    {
        // One table row; `kind` refers to one of the static codes, which outlive the table.
        struct Def
        {
            const char16_t *name;
            const QString &kind;
            int months, face, pointsOnIssue;
            qint64 fwzk, cpzk, fwjf, cpjf; // micros
            int yuanPerPoint;              // 0: none (stored as 999999)
            int issueCommission, depositCommission;
            bool enabled, onlyEarly;
            int weight;
        };
        // Eight types by index: 0 and 1 get per-item rules below, 4 is issued only early, and 5 to
        // 7 are the counted cards whose packages are added by index.
        const Def defs[] = {
            {u"钻石卡", Code::StoredValueCard, 36, 5000, 500, 700'000, 850'000, 150'000'000,
             100'000'000, 10, 100, 20, true, false, 3},
            {u"金卡", Code::StoredValueCard, 24, 2000, 200, 800'000, 900'000, 100'000'000,
             50'000'000, 10, 50, 10, true, false, 12},
            {u"银卡", Code::StoredValueCard, 12, 1000, 100, 900'000, 950'000, 100'000'000,
             50'000'000, 20, 30, 5, true, false, 25},
            {u"普通储值卡", Code::StoredValueCard, 0, 500, 0, 950'000, 1'000'000, 50'000'000,
             50'000'000, 0, 10, 2, true, false, 30},
            {u"老会员卡", Code::StoredValueCard, 0, 300, 0, 880'000, 950'000, 100'000'000,
             100'000'000, 0, 0, 0, false, true, 8},
            {u"护理计次卡", Code::CountedCard, 12, 900, 0, 1'000'000, 1'000'000, 0, 0, 0, 20, 0,
             true, false, 10},
            {u"洗剪吹计次卡", Code::CountedCard, 12, 300, 0, 1'000'000, 1'000'000, 0, 0, 0, 10, 0,
             true, false, 8},
            {u"染烫套餐卡", Code::CountedCard, 24, 1200, 0, 1'000'000, 1'000'000, 0, 0, 0, 40, 0,
             true, false, 4},
        };
        Statement insert(m_db, u"INSERT INTO BASE_CARD (BM, NAME, LB, VM, MZ, ZSJF, FWZK, CPZK, "
                               "FWJF, CPJF, CKJF, KKTCFS, KKTC, CKTCFS, CKTC, KCST) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '1', ?, '1', ?, ?)"_s);
        Statement insertCounted(
            m_db, u"INSERT INTO BASE_CARD_JC (BM, JCXM, YC, JG) VALUES (?, ?, ?, ?)"_s);
        Statement insertRule(m_db, u"INSERT INTO BASE_CARD_ZK (KBM, XMLB, XMBM, FWZK, FWJF) "
                                   "VALUES (?, ?, ?, ?, ?)"_s);
        qint64 id = nextId(u"BASE_CARD"_s);
        for (const Def &d : defs) {
            CardType c;
            c.code = u"H"_s + QString::number(id++);
            c.kind = d.kind;
            c.months = d.months;
            c.face = yuan(d.face);
            c.pointsOnIssue = d.pointsOnIssue;
            c.serviceDiscount = rate(d.fwzk);
            c.productDiscount = rate(d.cpzk);
            c.servicePoints = rate(d.fwjf);
            c.productPoints = rate(d.cpjf);
            c.yuanPerPoint = yuan(d.yuanPerPoint);
            c.issueCommission = yuan(d.issueCommission);
            c.depositCommission = yuan(d.depositCommission);
            c.enabled = d.enabled;
            c.onlyEarly = d.onlyEarly;
            c.weight = d.weight;
            // A yuanPerPoint of zero is written as 999999 to the table but kept as zero in memory,
            // where deposit() reads it.
            insert.run({c.code, QString::fromUtf16(d.name), c.kind, c.months, d.face,
                        d.pointsOnIssue, c.serviceDiscount.toDb(), c.productDiscount.toDb(),
                        c.servicePoints.toDb(), c.productPoints.toDb(),
                        d.yuanPerPoint ? d.yuanPerPoint : 999999, c.issueCommission.toDb(),
                        c.depositCommission.toDb(), c.enabled ? 1 : 0});
            m_cards << c;
        }
        // The packages of the counted cards: services 0 wash-cut-blow, 2 perm,
        // 3 dye, 4 care, 5 scalp care (the first entries of kServices).
        const auto addPackage = [&](int card, int service, int uses, int price) {
            // Skips an entry whose service index lies beyond the plan's services, so small plans
            // still build; package and member uses stay aligned because both come from the same
            // list.
            if (service >= m_services.size())
                return;
            CountedItem item{service, uses, yuan(price)};
            insertCounted.run({m_cards[card].code, m_services.at(service).code, uses, price});
            m_cards[card].package << item;
        };
        // Type 5 gets 6 uses of service 4 and 4 of service 5, so a member issued it starts with 10
        // uses.
        addPackage(5, 4, 6, 100);
        addPackage(5, 5, 4, 75);
        addPackage(6, 0, 10, 30);
        addPackage(7, 2, 2, 300);
        addPackage(7, 3, 2, 300);
        // Diamond and gold cards get their own price on one item in fifty.
        for (int card : {0, 1}) {
            for (int kind = 0; kind < 2; ++kind) {
                const QVector<Item> &items = kind ? m_products : m_services;
                // Items card, card + 50, card + 100, and so on: the first type takes items 0, 50,
                // ... and the second 1, 51, ... of both services and products, so they never share
                // an item.
                for (int i = card; i < items.size(); i += 50) {
                    // Factor 0.65 for the first type and 0.75 for the second, replacing the type's
                    // own discount and points on these items.
                    const ItemRule rule{rate(card == 0 ? 650'000 : 750'000),
                                        rate(card == 0 ? 200'000'000 : 150'000'000)};
                    insertRule.run({m_cards[card].code,
                                    kind ? Code::ProductLine : Code::ServiceLine, items.at(i).code,
                                    rule.factor.toDb(), rule.points.toDb()});
                    // Kept with the same key memberRate looks up.
                    m_itemRules.insert(ruleKey(card, kind == 1, i), rule);
                }
            }
        }
    }

    static quint64 ruleKey(int card, bool product, int item)
    {
        // Card from bit 33, one bit for product, item in the low 32 bits; card 1, product, item 50
        // gives 2^33 + 2^32 + 50.
        return (quint64(card) << 33) | (quint64(product ? 1 : 0) << 32) | quint64(item);
    }

    void employees()
    {
        const int n = m_plan.employees;
        // One in ten employees, at least one, is a founder who joined 30 to 700 days before the
        // period and never leaves; the others join on a random day inside it.
        const int founders = qMax(1, n / 10);
        QVector<QDate> joined;
        for (int i = 0; i < n; ++i)
            joined << (i < founders ? m_first.addDays(-m_rnd.between(30, 700))
                                    : m_first.addDays(m_rnd.below(m_days)));
        // Sorted so employees are numbered in joining order; founders' dates lie before the
        // period, so index 0, the manager, is always a founder.
        std::sort(joined.begin(), joined.end());

        Statement insert(m_db, u"INSERT INTO BASE_YG (BM, NAME, YSEX, YDATE, YIDCARD, YTEL, YMAIL, "
                               "YQQ, KQK, YADD, YJL, YJBGZ, YXL, YZW, YBM, YPYTYPE, YST, YRDATE, "
                               "YHDQDATE, YLDATE, YMDATE) "
                               "VALUES (?, ?, ?, ?, ?, ?, '', ?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?)"_s);
        qint64 id = nextId(u"BASE_YG"_s);
        int totalWeight = 0;
        for (const PositionDef &p : kPositions)
            totalWeight += p.weight;
        for (int i = 0; i < n; ++i) {
            Staff s;
            s.code = u"Y"_s + QString::number(id++);
            s.joined = joined.at(i);
            // The first is the manager, the second the cashier; the founders stay.
            if (i == 0) {
                s.position = 0;
            } else if (i == 1) {
                s.position = 5;
            } else {
                // Weighted pick over kPositions: with a total of 100, w = 50 passes position 0 (2)
                // and 1 (40) and lands on position 2 with 8 left.
                int w = m_rnd.index(totalWeight);
                s.position = 0;
                while (w >= kPositions[s.position].weight)
                    w -= kPositions[s.position++].weight;
            }
            // Only non-founders who joined over a year before the last day can leave, 35 in 100 of
            // them, at least 120 days after joining; a leaving date past the last day means still
            // employed.
            if (i >= founders && s.joined < m_last.addDays(-365) && m_rnd.percent(35)) {
                const int span = int(s.joined.daysTo(m_last));
                s.left = s.joined.addDays(m_rnd.between(120, qMax(121, span)));
                if (s.left > m_last)
                    s.left = QDate();
            }
            const PositionDef &pos = kPositions[s.position];
            const bool female = m_rnd.percent(pos.femalePercent);
            s.name = personName(m_rnd, female);
            // Braces: the draws are made in writing order on every compiler.
            const QDate born{m_rnd.between(1970, 2003), m_rnd.between(1, 12), m_rnd.between(1, 28)};
            // The contract ends three years after joining.
            const QString contractEnd = dayText(AddMonths(s.joined, 36));
            // Values follow the placeholders: the employee code also fills KQK, the wage is
            // hundreds of yuan times 100, and the leaving date is NULL while employed.
            insert.run(
                {s.code, s.name, female ? Code::Female : Code::Male, dayText(born),
                 identityNumber(m_rnd, born), phone(),
                 m_rnd.percent(30) ? QString::number(m_rnd.between(10'000'000, 999'999'999))
                                   : QString(u""_s),
                 s.code,
                 m_rnd.percent(50)
                     ? u"滨江市%1 %2 号"_s.arg(m_rnd.pick(roads())).arg(m_rnd.between(1, 400))
                     : QString(u""_s),
                 yuan(100LL * m_rnd.between(pos.wageLow, pos.wageHigh)).toDb(),
                 u"10%1"_s.arg(m_rnd.between(3, 6), 2, 10, QLatin1Char('0')),
                 QString::fromUtf16(pos.position), QString::fromUtf16(pos.department),
                 m_rnd.percent(85) ? u"1001"_s : (m_rnd.percent(66) ? u"1002"_s : u"1003"_s),
                 s.left.isValid() ? Code::Left : Code::Employed, dayText(s.joined), contractEnd,
                 s.left.isValid() ? QVariant(dayText(s.left)) : QVariant(), dayText(s.joined)});
            m_staff << s;
        }
    }

    // The first position-5 employee still employed, else the first employee; run() calls this only
    // when there is staff, as first() needs a non-empty list.
    QString cashierCode() const
    {
        for (const Staff &s : m_staff) {
            if (s.position == 5 && !s.left.isValid())
                return s.code;
        }
        return m_staff.first().code;
    }

    void staffOf(const QDate &day)
    {
        m_todayStylists.clear();
        m_todayStaff.clear();
        m_todayOperator.clear();
        for (int i = 0; i < m_staff.size(); ++i) {
            const Staff &s = m_staff.at(i);
            // On duty means joined on or before `day` and not yet left; the leaving day itself is
            // already off.
            if (s.joined > day || (s.left.isValid() && s.left <= day))
                continue;
            m_todayStaff << i;
            // The first position-5 worker found becomes the day's operator; everyone else serves
            // services.
            if (s.position != 5)
                m_todayStylists << i;
            else if (m_todayOperator.isEmpty())
                m_todayOperator = s.name;
        }
        // Without a desk worker the earliest-joined worker on duty operates; without a stylist
        // anyone on duty serves; with nobody on duty the operator and staff codes stay empty.
        if (m_todayOperator.isEmpty() && !m_todayStaff.isEmpty())
            m_todayOperator = m_staff.at(m_todayStaff.first()).name;
        if (m_todayStylists.isEmpty())
            m_todayStylists = m_todayStaff;
    }

    QString someone(const QVector<int> &who)
    {
        // An empty code when nobody is on duty; otherwise a uniform pick costing one draw.
        return who.isEmpty() ? QString(u""_s) : m_staff.at(m_rnd.pick(who)).code;
    }

    // ---- members and their card log ---------------------------------------------

    int usesLeft(const Member &m) const
    {
        // Total uses left over all package entries; zero for stored-value cards.
        int total = 0;
        for (int u : m.uses)
            total += u;
        return total;
    }

    // Logs the member's state after the change, so callers update balance, points and uses first.
    // Needs a card (m.card of 0 or more) and takes today's operator and one random staff member as
    // seller.
    void writeLog(const Member &m, int kind, const QString &when, Money credited, Money received,
                  int usesAdded, Money commission, int renewalMonths = 0)
    {
        const CardType &c = m_cards.at(m.card);
        // 19 values for the 19 placeholders, in m_insertLog's column order.
        m_insertLog.run({kind, m.cardNo, m.code, m.code, m.name, c.code, dayText(m.validFrom), when,
                         m.balance.toDb(), usesLeft(m), m.points, credited.toDb(), received.toDb(),
                         usesAdded, m_todayOperator, m_todayOperator, someone(m_todayStaff),
                         commission.toDb(), renewalMonths});
    }

    int chooseCardType(int day)
    {
        int total = 0;
        for (const CardType &c : m_cards) {
            // The old type is offered only in the first 30 percent of days: with 3650 days, up to
            // day 1094.
            if (!c.onlyEarly || day < m_days * 3 / 10)
                total += c.weight;
        }
        // One draw over the same filter: with all weights (total 100), w = 20 passes the first
        // type (3) and the second (12) and picks the third.
        int w = m_rnd.index(total);
        for (int i = 0; i < m_cards.size(); ++i) {
            const CardType &c = m_cards.at(i);
            if (c.onlyEarly && day >= m_days * 3 / 10)
                continue;
            if (w < c.weight)
                return i;
            w -= c.weight;
        }
        // Falls back to the first type when the walk ends without a pick, as when the offered
        // weights add up to zero.
        return 0;
    }

    // A new customer at the desk; most take a card at once.
    int issue(int day, int secondsOfDay)
    {
        const QDate date = m_first.addDays(day);
        const QString when = moment(date, secondsOfDay);
        Member m;
        // IDs count up from the table's next ID, and the same number becomes the member code.
        m.id = m_nextMemberId++;
        m.code = QString::number(m.id); // the issue window proposes the row's ID
        const bool female = m_rnd.percent(75);
        m.sex = female ? Code::Female : Code::Male;
        m.name = personName(m_rnd, female);
        m.tel = phone();
        // 2 in 100 register without a card: no card type, no card log, and never picked for a
        // later slip.
        const bool withCard = !m_rnd.percent(2);
        QString cardType;
        QString months = u"0"_s;
        Money opening;
        if (withCard) {
            m.card = chooseCardType(day);
            const CardType &c = m_cards.at(m.card);
            m.cardNo = cardNumber();
            m.validFrom = date;
            cardType = c.code;
            months = QString::number(c.months);
            m.points = c.pointsOnIssue;
            if (c.kind == Code::StoredValueCard) {
                // The opening balance is the face value once (70 in 100), twice (about 20) or
                // three times (about 10); a 2 000-yuan card starts at 2 000, 4 000 or 6 000.
                const int times = m_rnd.percent(70) ? 1 : (m_rnd.percent(66) ? 2 : 3);
                opening = c.face.times(times);
                m.balance = opening;
            }
            for (const CountedItem &item : c.package)
                m.uses << item.uses;
            // A few lose their card in the last half year.
            const int lostDay = qMax(day + 1, m_days - 180 + m_rnd.index(180));
            // The losing day lies in the last 180 days and after the issue day; 8 in 1000 members
            // lose their card, and a day past the period is dropped.
            if (m_rnd.perMille(8) && lostDay < m_days)
                m.lostOn = m_first.addDays(lostDay);
        }
        // Days 1..28 keep every month valid.
        const QDate born{m_rnd.between(1960, 2006), m_rnd.between(1, 12), m_rnd.between(1, 28)};
        // Each optional field draws its own chance; KST is "1" with a card and "0" without, and
        // balance, uses and points are the opening ones, overwritten at the end by
        // storeMemberTotals.
        m_insertMember.run(
            {m.id,
             m.code,
             m.name,
             MemberPinyin(m.name),
             m.sex,
             dayText(born),
             m_rnd.percent(15) ? QString::number(m_rnd.between(10'000'000, 999'999'999))
                               : QString(u""_s),
             m.tel,
             m_rnd.percent(5)
                 ? QString::number(m_rnd.between(10'000'000, 999'999'999)) + u"@qq.com"_s
                 : QString(u""_s),
             m_rnd.percent(10) ? u"浙A%1"_s.arg(m_rnd.between(10'000, 99'999)) : QString(u""_s),
             m_rnd.percent(20) ? identityNumber(m_rnd, born) : QString(u""_s),
             m_rnd.percent(40)
                 ? u"滨江市%1 %2 号"_s.arg(m_rnd.pick(roads())).arg(m_rnd.between(1, 999))
                 : QString(u""_s),
             when,
             m.cardNo,
             cardType,
             withCard ? u"1"_s : u"0"_s,
             m.balance.toDb(),
             usesLeft(m),
             m.points,
             withCard ? QVariant(dayText(date)) : QVariant(),
             months,
             m_todayOperator,
             m_todayOperator});
        if (withCard) {
            const CardType &c = m_cards.at(m.card);
            for (const CountedItem &item : c.package) {
                // One BASE_KH_JC row per package entry in package order, so useRowIds[i] matches
                // uses[i].
                m_insertMemberUses.run(
                    {m.code, m_services.at(item.service).code, item.uses, item.price.toDb()});
                m.useRowIds << m_insertMemberUses.lastId();
            }
            // A counted card is paid for but credits uses, not balance.
            const bool counted = c.kind == Code::CountedCard;
            // A counted card logs zero credited and its face value received; a stored-value card
            // logs the opening balance as both.
            writeLog(m, kLogIssue, when, opening, counted ? c.face : opening, usesLeft(m),
                     c.issueCommission);
            // The index m is about to take when appended just below.
            m_cardHolders << int(m_members.size());
        }
        m_members << m;
        return int(m_members.size()) - 1;
    }

    void deposit(Member &m, const QString &when, Money amount)
    {
        const CardType &c = m_cards.at(m.card);
        m.balance += amount;
        // Points come from PointsPerUnit with the type's yuan per point; the log row then shows
        // the new balance and points.
        m.points += PointsPerUnit(amount, c.yuanPerPoint);
        writeLog(m, kLogDeposit, when, amount, amount, 0, c.depositCommission);
    }

    // A counted card bought again: its package of uses once more.
    void rebuyPackage(Member &m, const QString &when)
    {
        // Adds each package entry's uses again and logs zero credited with the face value
        // received; needs a counted card, whose package lines up with m.uses.
        const CardType &c = m_cards.at(m.card);
        int added = 0;
        for (int i = 0; i < c.package.size(); ++i) {
            m.uses[i] += c.package.at(i).uses;
            added += c.package.at(i).uses;
        }
        writeLog(m, kLogDeposit, when, Money(), c.face, added, c.depositCommission);
    }

    // An expired card is renewed at the desk before it is used again.
    template <typename When> void renewIfExpired(Member &m, const QDate &day, const When &when)
    {
        const CardType &c = m_cards.at(m.card);
        // Types without validity months never expire. Otherwise a 12-month card is renewed on its
        // first visit on or after the same day a year later; `when` builds the renewal moment only
        // then.
        if (c.months <= 0 || AddMonths(m.validFrom, c.months) > day)
            return;
        m.validFrom = day;
        writeLog(m, kLogRenewed, when(), Money(), Money(), 0, Money(), c.months);
    }

    void loseCards(const QDate &day)
    {
        // Each lost card gets its own second from 21:00, after the day's last slip, keeping the
        // log in time order.
        int second = 21 * 3600;
        for (int index : std::as_const(m_cardHolders)) {
            Member &m = m_members[index];
            if (m.lost || m.lostOn != day)
                continue;
            m.lost = true;
            // Set before the log row; from now on trade() turns this holder's visits into walk-in
            // slips.
            writeLog(m, kLogLost, moment(day, second++), Money(), Money(), 0, Money());
        }
    }

    // ---- slips -------------------------------------------------------------------

    struct LinePlan
    {
        bool product = false;
        int item = 0;
        int quantity = 1;
        bool counted = false;
    };

    // What a line costs this member: the card type's discount and points on
    // items that take part, a per-item rule of the type winning.
    ItemRule memberRate(const Member *m, bool product, int item) const
    {
        // Walk-ins pay full price and earn no points.
        ItemRule r{Rate::one(), Rate()};
        if (!m)
            return r;
        const CardType &c = m_cards.at(m->card);
        const Item &it = product ? m_products.at(item) : m_services.at(item);
        if (it.points)
            r.points = product ? c.productPoints : c.servicePoints;
        // Discounts and per-item rules apply only to items open to discounts, and a per-item rule
        // replaces both factor and points.
        if (!it.discount)
            return r;
        r.factor = product ? c.productDiscount : c.serviceDiscount;
        const auto own = m_itemRules.constFind(ruleKey(m->card, product, item));
        if (own != m_itemRules.cend())
            r = *own;
        return r;
    }

    void slip(int day, int serial, int secondsOfDay, int lineCount, int memberIndex)
    {
        const QDate date = m_first.addDays(day);
        const QDateTime at = wallClock(date, secondsOfDay);
        const QString when = DateTimeText::toDb(at);
        // Deposits and renewals at the desk come a second before the slip.
        const auto before = [&] { return moment(date, secondsOfDay - 1); };
        const DocNoRule &rule = m_salesRule;
        // Widens the number when the day's serial has more digits than the rule: width 3 and
        // serial 1234 give width 4.
        const int width = qMax(rule.width, int(QString::number(serial).size()));
        const QString dno = rule.prefix + FormatDocNo(serial, width, rule.dateFormat, at);

        // memberIndex is -1 or a member with a card, so m->card is a valid index below.
        Member *m = memberIndex >= 0 ? &m_members[memberIndex] : nullptr;
        // Renewal comes before pricing, and its log row is dated one second before the slip.
        if (m)
            renewIfExpired(*m, date, before);
        const CardType *card = m ? &m_cards.at(m->card) : nullptr;
        const bool storedValue = card && card->kind == Code::StoredValueCard;

        QVector<LinePlan> lines(lineCount);
        for (int i = 0; i < lineCount; ++i) {
            LinePlan &l = lines[i];
            // Product lines take 28 in 100, or every line without services, and none without
            // products; service lines take one of the base services with 70 in 100, else any
            // service, both skewed to the front.
            l.product = m_services.isEmpty() || (!m_products.isEmpty() && m_rnd.percent(28));
            // 60 in 100 product lines pick among the first thousand (the first size), the rest
            // among all; quantity is 1 with 85 in 100, else 2 or 3.
            if (l.product) {
                // The standard sizes (the first thousand) sell best.
                l.item = m_rnd.percent(60) ? m_rnd.popular(qMin(m_products.size(), 1000))
                                           : m_rnd.popular(m_products.size());
                l.quantity = m_rnd.percent(85) ? 1 : m_rnd.between(2, 3);
                continue;
            }
            // A counted-card holder comes mostly for the package.
            if (i == 0 && card && !card->package.isEmpty() && m_rnd.percent(75)) {
                // Only the first line can use the package: a random entry, bought again first half
                // the time when used up; with uses left one is taken and the line costs nothing,
                // else it is sold at the member's rate.
                const int k = m_rnd.index(card->package.size());
                if (m->uses.at(k) == 0 && m_rnd.percent(50))
                    rebuyPackage(*m, before());
                l.item = card->package.at(k).service;
                if (m->uses.at(k) > 0) {
                    --m->uses[k];
                    l.counted = true;
                }
                continue;
            }
            // Most customers come for one of the everyday services.
            l.item = m_rnd.percent(70)
                         ? m_rnd.popular(qMin(m_services.size(), qsizetype(std::size(kServices))))
                         : m_rnd.popular(m_services.size());
        }

        Money services, products;
        qint64 points = 0;
        for (const LinePlan &l : lines) {
            const Item &it = l.product ? m_products.at(l.item) : m_services.at(l.item);
            // Counted lines are written with factor one and a zero total; a walk-in line also gets
            // factor one from memberRate.
            const ItemRule r =
                l.counted ? ItemRule{Rate::one(), Rate()} : memberRate(m, l.product, l.item);
            const Money total =
                l.counted ? Money() : SalesLineTotal(l.quantity, it.price, r.factor);
            (l.product ? products : services) += total;
            // Only stored-value cards earn points from slips; counted cards and walk-ins earn
            // none.
            if (storedValue)
                points += PointsEarned(total, r.points);
            // The seller is any staff member on duty for products and a stylist for services; the
            // last value is "1" for a counted line.
            m_insertLine.run({dno, l.product ? Code::ProductLine : Code::ServiceLine, it.code,
                              it.unit, it.price.toDb(), l.quantity, r.factor.toDb(),
                              l.product ? it.supplier : QString(u""_s), when,
                              someone(l.product ? m_todayStaff : m_todayStylists),
                              l.counted ? u"1"_s : u"0"_s});
        }

        const Money total = services + products;
        Money cash, fromCard, bankCard, waived;
        // 2 in 1000 slips are waived entirely: no payment and nothing taken from the card.
        if (m_rnd.perMille(2)) {
            waived = total;
        } else if (storedValue) {
            // With face 1 000, balance 300 and total 1 500, topUp grows to 2 000 and the balance
            // to 2 300 before paying; the deposit's log row is dated one second before the slip.
            if (m->balance < total && m_rnd.percent(60)) {
                Money topUp = card->face;
                while (m->balance + topUp < total)
                    topUp += card->face;
                deposit(*m, before(), topUp);
            }
            // 90 in 100 who can pay from the balance do so; everyone else pays cash with 65 in
            // 100, otherwise by bank card.
            if (m->balance >= total && m_rnd.percent(90))
                fromCard = total;
            else
                (m_rnd.percent(65) ? cash : bankCard) = total;
        } else {
            (m_rnd.percent(65) ? cash : bankCard) = total;
        }
        // Spending counts waived slips too, and points are added whatever paid.
        if (m) {
            m->balance -= fromCard;
            m->points += points;
            m->spent += total;
            m->lastVisit = when;
        }
        const QString sex = m ? m->sex : (m_rnd.percent(70) ? Code::Female : Code::Male);
        // The slip total fills two columns; a walk-in has no card, code or phone.
        m_insertSlip.run({dno,
                          when.left(10), // a slip keeps its day alone
                          m_todayOperator,
                          m ? m->cardNo : QString(u""_s),
                          m ? m->code : QString(u""_s),
                          m ? m->name : u"散客"_s,
                          sex,
                          m ? m->tel : QString(u""_s),
                          m ? Code::Member : Code::WalkIn,
                          m ? 1 : 0,
                          card ? card->kind : QString(u""_s),
                          sex == Code::Male ? 1 : 0,
                          sex == Code::Female ? 1 : 0,
                          services.toDb(),
                          products.toDb(),
                          total.toDb(),
                          total.toDb(),
                          cash.toDb(),
                          fromCard.toDb(),
                          bankCard.toDb(),
                          waived.toDb(),
                          points});
    }

    // Lines per slip: the plan's average, and around it one to five (two
    // neighbouring slips trade lines, so the total stays exact).
    int linesOf(qint64 slip, int &carried)
    {
        // Example: an average of 3 lines gives room 2; an even slip draws a shift of -2..2 and the
        // next odd slip takes its opposite, so a 1 and a 5 keep the sum. `carried` lives in
        // trade(), so a pair may span two days.
        const qint64 slips = m_plan.slips;
        // At least one line per slip: the line count is raised to the slip count.
        const qint64 lines = qMax<qint64>(m_plan.lines, slips);
        // Spreads the lines exactly: 7 lines over 2 slips give 3 and 4, always summing to the
        // total.
        const int base = int((slip + 1) * lines / slips - slip * lines / slips);
        // An average below 2 gives room 0 or less, and then no shift is drawn.
        const int room = qMin(2, int(lines / slips) - 1);
        // Odd slips give back what their partner borrowed; a last slip at an even index has
        // nothing carried, as the previous odd slip reset it.
        if (slip % 2 == 1 || slip + 1 == slips) {
            const int n = base + carried;
            carried = 0;
            return n;
        }
        const int shift = room > 0 ? m_rnd.between(-room, room) : 0;
        carried = -shift;
        return base + shift;
    }

    // Day by day: the day's new cards between its slips, then the losses.
    void trade()
    {
        // Member IDs continue from rows already in BASE_KH.
        m_nextMemberId = nextId(u"BASE_KH"_s);
        // Slips and new members both follow spread(), so busy days bring more of each; with no
        // slips linesOf is never called.
        const QVector<qint64> slipsPerDay = spread(m_plan.slips);
        const QVector<qint64> membersPerDay = spread(m_plan.members);
        qint64 slipNo = 0;
        int carried = 0;
        constexpr int kOpen = 9 * 3600, kDay = 12 * 3600;
        constexpr int kDaysBetweenVisits = 150;
        for (int day = 0; day < m_days; ++day) {
            const QDate date = m_first.addDays(day);
            const int n = int(slipsPerDay.at(day));
            const int issues = int(membersPerDay.at(day));
            // Days with neither slips nor new members are skipped without reading the staff or
            // drawing any number.
            if (n == 0 && issues == 0)
                continue;
            staffOf(date);
            // A card holder comes back about every five months; while the
            // shop has few cards most customers are walk-ins, later about a
            // third.
            const int memberPercent = int(qMin<qint64>(65, qint64(m_cardHolders.size()) * 100 /
                                                               (kDaysBetweenVisits * qMax(1, n))));
            // Times strictly increase by at least 3 s, so the deposits and
            // renewals written just before a slip keep the card log in order.
            const int spacing = n > 0 ? qMax(0, kDay - 3 * n) : 0;
            // memberPercent: 3000 holders and 40 slips give 3000 × 100 / (150 × 40) = 50, capped
            // at 65. Spacing: 40 slips give 43 080 s, slip s at 9:00 + 3s + (43080·s + r) / 40
            // with r below 43080, so times rise at least 3 s and end before 21:00.
            int issued = 0;
            for (int s = 0; s <= n; ++s) {
                const int at = s < n
                                   ? kOpen + 3 * s +
                                         int((qint64(spacing) * s + m_rnd.below(qMax(1, spacing))) /
                                             qMax(1, n))
                                   : kOpen + kDay + 1;
                int justIssued = -1;
                // Issue j goes before slip j * n / issues.
                while (issued < issues && (s == n || qint64(issued) * n / issues <= s)) {
                    // Each new member is issued 2 s before the slip it precedes: 2 issues and 4
                    // slips go before slips 0 and 2. Leftovers, and every issue of a day without
                    // slips, come at 20:59:59; justIssued keeps the last one.
                    justIssued = issue(day, at - 2);
                    ++issued;
                }
                if (s == n)
                    break;
                int member = -1;
                // A member who just took a card pays this slip half the time; otherwise a
                // returning holder comes with memberPercent, and a holder whose card is lost makes
                // it a walk-in slip.
                if (justIssued >= 0 && !m_members.at(justIssued).cardNo.isEmpty() &&
                    m_rnd.percent(50)) {
                    member = justIssued;
                } else if (!m_cardHolders.isEmpty() && m_rnd.percent(memberPercent)) {
                    member = m_rnd.pick(m_cardHolders);
                    if (m_members.at(member).lost)
                        member = -1;
                }
                // Serials restart at 1 each day, while slipNo runs across days for the line
                // counts.
                slip(day, s + 1, at, linesOf(slipNo++, carried), member);
            }
            // Losses come after the day's slips, so a card can still be used on the day it is
            // lost.
            loseCards(date);
        }
    }

    // Balances, points, uses and dates as the card log and the slips left them.
    void storeMemberTotals()
    {
        Statement update(m_db, u"UPDATE BASE_KH SET KST = ?, KYE = ?, KYC = ?, KJF = ?, XFSUM = ?, "
                               "LDATE = ?, KKDATE = ? WHERE ID = ?"_s);
        Statement updateUses(m_db, u"UPDATE BASE_KH_JC SET YC = ? WHERE ID = ?"_s);
        for (const Member &m : std::as_const(m_members)) {
            // Members without a card keep the row written at issue.
            if (m.cardNo.isEmpty())
                continue;
            // KST is "2" for a lost card; the last visit is NULL when no slip was written; KKDATE
            // takes the latest renewal day.
            update.run({m.lost ? u"2"_s : u"1"_s, m.balance.toDb(), usesLeft(m), m.points,
                        m.spent.toDb(), m.lastVisit.isEmpty() ? QVariant() : QVariant(m.lastVisit),
                        dayText(m.validFrom), m.id});
            // Uses rows are updated through the IDs saved at issue, in package order.
            for (int i = 0; i < m.useRowIds.size(); ++i)
                updateUses.run({m.uses.at(i), m.useRowIds.at(i)});
        }
    }
};

} // namespace

Result<void> BuildLargeShop(Database &db, const QDateTime &now, const LargeShopPlan &plan)
{
    try {
        // Opened before the builder, so the statements its constructor prepares and every row it
        // writes fall inside the transaction; commit comes only after run() returns.
        Transaction tx(db);
        LargeShopBuilder builder(db, now, plan);
        builder.run();
        tx.commit();
    } catch (const DbError &e) {
        // Only DbError becomes a refusal, with the database's message appended; other exceptions
        // reach the caller.
        return Result<void>::refuse(u"演示数据写入失败：%1"_s.arg(e.message()));
    }
    return Result<void>::success();
}

} // namespace velora::demo
