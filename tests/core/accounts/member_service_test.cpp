/*
 * Tests the member service and the card-password helpers against a temporary shop database. Each
 * test builds a Shop, seeds BASE_KH and BASE_KH_JC rows by direct SQL so that no service checks
 * run, then calls MemberService. It checks both the returned Result (its message and the field it
 * blames) and the rows left behind. The service shares the TempShop's database and clock, so times
 * it writes can be compared with clock().now(). The cases cover lookups, proposed codes, the order
 * of add, edit and issue checks, a code change carrying related rows, card-status refusals and
 * hashed card passwords.
 */
#include "core/accounts/card_password.h"
#include "core/accounts/member_service.h"
#include "core/base/password_hash.h"
#include "support/failing_writes.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Field order matters: members are initialised in declaration order, so shop must come before db
// and members, which both take its database.
struct Shop
{
    test::TempShop shop;
    Database &db = shop.db();
    MemberService members{shop.db(), shop.clock()};

    // Writes the row directly with card type H1 and balance 120.5, skipping the service's checks.
    // An empty cardNo is stored as NULL rather than an empty string. The returned value is used by
    // the tests as the id that load() accepts.
    qint64 addMember(const QString &bm, const QString &cardNo, const QString &kst,
                     const QString &name = u"张三"_s)
    {
        return db.insert(u"INSERT INTO BASE_KH (BM, CARDNO, NAME, KST, HYCARD, KYE) "
                         "VALUES (?, ?, ?, ?, 'H1', 120.5)"_s,
                         {bm, cardNo.isEmpty() ? QVariant() : QVariant(cardNo), name, kst});
    }
    // Item rows are keyed by the member's code BM, not by its id, which is why a code change must
    // move them.
    void addItemUses(const QString &bm, const QString &item, int uses)
    {
        db.exec(u"INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG, JC) VALUES (?, ?, ?, 30, 0)"_s,
                {bm, item, uses});
    }
    // Reads the first column of the first row as an int; used both for COUNT(*) and for a single
    // YC value.
    int count(const QString &sql, const QVariantList &values = {})
    {
        return db.scalar(sql, values).toInt();
    }
};

// The phone number is padded with spaces so the tests can check that the service trims it; the
// fixed birthday is checked after the round trip.
Member person(const QString &bm, const QString &name)
{
    Member m;
    m.BM = bm;
    m.NAME = name;
    m.TEL = u" 13800000000 "_s;
    m.BDAY = QDate(1990, 5, 6);
    return m;
}

} // namespace

TEST(MemberService, LoadsByEachKey)
{
    Shop s;
    const qint64 id = s.addMember(u"7"_s, u"C007"_s, Member::CardInUse, u"王五"_s);
    // An empty card number stores NULL, giving a cardless row for the empty-lookup check below.
    s.addMember(u"8"_s, {}, Member::NoCard);

    const auto byId = s.members.load(id);
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->BM, u"7"_s);
    EXPECT_EQ(byId->NAME, u"王五"_s);
    // 120.5 comes from addMember's fixed balance.
    EXPECT_EQ(byId->KYE, Money::fromDb(120.5));
    // Spaces around the code are trimmed before the lookup.
    const auto byCode = s.members.loadByCode(u" 7 "_s);
    ASSERT_TRUE(byCode);
    EXPECT_EQ(byCode->id, id);
    const auto byCard = s.members.loadByCardNo(u"C007"_s);
    ASSERT_TRUE(byCard);
    EXPECT_EQ(byCard->id, id);

    EXPECT_FALSE(s.members.loadByCardNo(u"C999"_s));
    EXPECT_FALSE(s.members.loadByCode(u"9"_s));
    // A customer without a card is not found by an empty card number.
    EXPECT_FALSE(s.members.loadByCardNo(u""_s));
}

TEST(MemberService, ProposesTheNextFreeNumber)
{
    Shop s;
    // On an empty table the proposal is "1".
    EXPECT_EQ(s.members.proposeCode(), u"1"_s);
    s.addMember(u"A"_s, u"C1"_s, Member::CardInUse); // ID 1
    s.addMember(u"3"_s, u"C2"_s, Member::CardInUse); // ID 2, code typed by hand
    // Largest ID + 1 is 3, which is taken.
    EXPECT_EQ(s.members.proposeCode(), u"4"_s);
}

TEST(MemberService, AddingACustomerChecksInOrderAndStoresWithoutCard)
{
    Shop s;
    s.addMember(u"K1"_s, u"C1"_s, Member::CardInUse);

    struct Case
    {
        const char *what;
        QString bm, name;
        QString message, field;
    };
    // Each case fails on its first broken rule. The first case has both an empty code and an empty
    // name but expects the code message, so code is checked before name. " K1 " is trimmed and
    // then collides with K1.
    const Case cases[] = {
        {"empty code comes first", u"  "_s, u""_s, u"顾客编码不能为空"_s, u"BM"_s},
        {"empty name", u"K2"_s, u" "_s, u"顾客姓名不能为空"_s, u"NAME"_s},
        {"code taken", u" K1 "_s, u"李四"_s, u"顾客编码重复，请重新录入编码"_s, u"BM"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Result<qint64> r = s.members.addCustomer(person(c.bm, c.name), u"管理员"_s);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.field, c.field);
    }
    // None of the refused adds wrote a row; only K1 remains.
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM BASE_KH"_s), 1);

    // " K2 " must be stored trimmed as K2, and without a card: KST NoCard and an empty CARDNO.
    const Result<qint64> added = s.members.addCustomer(person(u" K2 "_s, u"李四"_s), u"前台"_s);
    ASSERT_TRUE(added) << added.message.toStdString();
    const auto m = s.members.load(*added);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->BM, u"K2"_s);
    EXPECT_EQ(m->KST, Member::NoCard);
    EXPECT_EQ(m->CARDNO, u""_s);
    EXPECT_EQ(m->TEL, u"13800000000"_s);
    EXPECT_EQ(m->BDAY, QDate(1990, 5, 6));
    EXPECT_EQ(m->OPT_MAN, u"前台"_s);
    EXPECT_EQ(m->MOD_MAN, u"前台"_s);
    EXPECT_EQ(m->MDATE, s.shop.clock().now()); // no registration time given: now
    // The initials the member search finds her by.
    EXPECT_EQ(s.db.scalar(u"SELECT PY FROM BASE_KH WHERE ID = ?"_s, {*added}).toString(), u"LS"_s);
}

TEST(MemberService, EditChecksAndKeepsBalances)
{
    Shop s;
    const qint64 id = s.addMember(u"K1"_s, u"C1"_s, Member::CardInUse);
    s.addMember(u"K2"_s, u"C2"_s, Member::CardInUse);

    struct Case
    {
        const char *what;
        QString bm, name;
        QString message, field;
    };
    // The taken-code message on edit is not the same text as on add, so the exact strings are
    // compared.
    const Case cases[] = {
        {"empty code", u""_s, u"张三"_s, u"顾客编码不能为空"_s, u"BM"_s},
        {"empty name", u"K1"_s, u""_s, u"顾客姓名不能为空"_s, u"NAME"_s},
        {"changed to a taken code", u"K2"_s, u"张三"_s, u"编码重复，请重新录入编码"_s, u"BM"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case edits a fresh copy of the stored row, so one case's changes never reach the
        // next.
        Member m = *s.members.load(id);
        m.BM = c.bm;
        m.NAME = c.name;
        const Result<void> r = s.members.saveDetails(m, u"店长"_s);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.field, c.field);
    }

    Member m = *s.members.load(id);
    m.NAME = u"张三丰"_s;
    m.ADDR = u"东街 1 号"_s;
    const Result<void> saved = s.members.saveDetails(m, u"店长"_s);
    ASSERT_TRUE(saved) << saved.message.toStdString();
    // A successful save still carries a message.
    EXPECT_EQ(saved.message, u"操作成功"_s);
    const Member after = *s.members.load(id);
    EXPECT_EQ(after.NAME, u"张三丰"_s);
    EXPECT_EQ(after.ADDR, u"东街 1 号"_s);
    EXPECT_EQ(after.MOD_MAN, u"店长"_s);
    // The editor never writes the card or its money.
    EXPECT_EQ(after.CARDNO, u"C1"_s);
    EXPECT_EQ(after.KST, Member::CardInUse);
    EXPECT_EQ(after.KYE, Money::fromDb(120.5));
    // The initials follow the new name.
    EXPECT_EQ(s.db.scalar(u"SELECT PY FROM BASE_KH WHERE ID = ?"_s, {id}).toString(), u"ZSF"_s);

    // An id with no row is refused with the deleted-customer message instead of writing anything.
    Member gone = after;
    gone.id = 999;
    EXPECT_EQ(s.members.saveDetails(gone, u"店长"_s).message, u"该顾客已被删除，请刷新列表"_s);
}

TEST(MemberService, ChangedCodeCarriesCountedItemsAndOpenSlipsButNotHistory)
{
    Shop s;
    const qint64 id = s.addMember(u"K1"_s, u"C1"_s, Member::CardInUse);
    s.addMember(u"K9"_s, u"C9"_s, Member::CardInUse);
    // K9's F1 row must survive the move untouched, which shows the move is filtered by the old
    // code.
    s.addItemUses(u"K1"_s, u"F1"_s, 5);
    s.addItemUses(u"K1"_s, u"F2"_s, 2);
    s.addItemUses(u"K9"_s, u"F1"_s, 7);
    // Only the slip with DSTATUS 1001 is expected to follow the new code; the 1002 slip,
    // KHCARD_LOG and JF_LOG keep K1.
    s.db.exec(u"INSERT INTO XS_DAN (DNO, DSTATUS, CARDNO, KH_ID) VALUES "
              "('S1', '1001', 'C1', 'K1'), ('S2', '1002', 'C1', 'K1')"_s);
    s.db.exec(u"INSERT INTO KHCARD_LOG (KST, CARDNO, BM, KH_BM) VALUES (1, 'C1', 'K1', 'K1')"_s);
    s.db.exec(u"INSERT INTO JF_LOG (KH_ID, KH_CARDNO) VALUES ('K1', 'C1')"_s);

    Member m = *s.members.load(id);
    m.BM = u"K1-new"_s;
    m.NAME = u"张三丰"_s;
    {
        // The last statement of the change fails: nothing of it stays.
        const test::FailingUpdates locked(s.db, u"XS_DAN"_s, u"locked"_s);
        // The failure is only active inside this block, so the identical retry after the closing
        // brace succeeds.
        const Result<void> failed = s.members.saveDetails(m, u"店长"_s);
        EXPECT_FALSE(failed);
        EXPECT_TRUE(failed.message.startsWith(u"保存失败："_s)) << failed.message.toStdString();
        // The whole change rolled back: code, name and both item rows are still under K1.
        EXPECT_EQ(s.members.load(id)->BM, u"K1"_s);
        EXPECT_EQ(s.members.load(id)->NAME, u"张三"_s);
        EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM BASE_KH_JC WHERE BM = 'K1'"_s), 2);
    }
    // The same edited Member is saved again, now with XS_DAN writable.
    ASSERT_TRUE(s.members.saveDetails(m, u"店长"_s));

    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM BASE_KH_JC WHERE BM = 'K1-new'"_s), 2);
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM BASE_KH_JC WHERE BM = 'K1'"_s), 0);
    EXPECT_EQ(s.count(u"SELECT YC FROM BASE_KH_JC WHERE BM = 'K9'"_s), 7);
    EXPECT_EQ(s.db.scalar(u"SELECT KH_ID FROM XS_DAN WHERE DNO = 'S1'"_s).toString(), u"K1-new"_s);
    EXPECT_EQ(s.db.scalar(u"SELECT KH_ID FROM XS_DAN WHERE DNO = 'S2'"_s).toString(), u"K1"_s);
    EXPECT_EQ(s.db.scalar(u"SELECT KH_BM FROM KHCARD_LOG"_s).toString(), u"K1"_s);
    EXPECT_EQ(s.db.scalar(u"SELECT KH_ID FROM JF_LOG"_s).toString(), u"K1"_s);
}

TEST(MemberService, ChecksBeforeIssuingInTheirOrder)
{
    Shop s;
    // own is the cardless K1 that IssueToExisting cases issue to; K2 already holds C2.
    const qint64 own = s.addMember(u"K1"_s, {}, Member::NoCard);
    s.addMember(u"K2"_s, u"C2"_s, Member::CardInUse);

    using Mode = MemberService::EditorMode;
    struct Case
    {
        const char *what;
        Mode mode;
        QString bm, name, cardNo, cardType;
        QString message, field; // empty: passes
    };
    // The case order pins the check order. For New: empty code, empty name, empty card number,
    // missing card type, then a taken code before a taken card number (K2 with C2 reports the
    // code). For IssueToExisting, a taken card number is reported before a taken code.
    const Case cases[] = {
        {"new: empty code", Mode::New, u""_s, u""_s, u""_s, u""_s, u"顾客编码不能为空"_s, u"BM"_s},
        {"new: empty name", Mode::New, u"K3"_s, u""_s, u""_s, u""_s, u"顾客姓名不能为空"_s,
         u"NAME"_s},
        {"new: empty card number", Mode::New, u"K3"_s, u"李四"_s, u"  "_s, u""_s,
         u"会员卡号不能为空"_s, u"CARDNO"_s},
        {"new: no card type", Mode::New, u"K3"_s, u"李四"_s, u"C3"_s, u""_s, u"请选择会员卡类型"_s,
         u"HYCARD"_s},
        {"new: code before card number", Mode::New, u"K2"_s, u"李四"_s, u"C2"_s, u"H1"_s,
         u"顾客编码重复，请重新录入编码"_s, u"BM"_s},
        {"new: card number taken", Mode::New, u"K3"_s, u"李四"_s, u"C2"_s, u"H1"_s,
         u"会员卡编码重复，请重新录入编码"_s, u"CARDNO"_s},
        {"new: passes", Mode::New, u"K3"_s, u"李四"_s, u"C3"_s, u"H1"_s, {}, {}},
        {"existing: card number before code", Mode::IssueToExisting, u"K2"_s, u"张三"_s, u"C2"_s,
         u"H1"_s, u"会员卡编码重复，请重新录入编码"_s, u"CARDNO"_s},
        {"existing: changed code taken", Mode::IssueToExisting, u"K2"_s, u"张三"_s, u"C3"_s,
         u"H1"_s, u"会员编码重复，请重新录入编码"_s, u"BM"_s},
        {"existing: own code passes",
         Mode::IssueToExisting,
         u"K1"_s,
         u"张三"_s,
         u"C3"_s,
         u"H1"_s,
         {},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Member m = person(c.bm, c.name);
        // New uses id 0 so no stored row is excluded; IssueToExisting uses own, so keeping K1 is
        // not a collision.
        m.id = c.mode == Mode::New ? 0 : own;
        m.CARDNO = c.cardNo;
        m.HYCARD = c.cardType;
        const Result<void> r = s.members.checkIssue(m, c.mode);
        // An empty expected message means the check must pass with no message and no field.
        EXPECT_EQ(r.ok(), c.message.isEmpty());
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.field, c.field);
    }
}

TEST(MemberService, CardStatusDecidesIssueAndDelete)
{
    Shop s;
    const qint64 inUse = s.addMember(u"K1"_s, u"C1"_s, Member::CardInUse);
    const qint64 lost = s.addMember(u"K2"_s, u"C2"_s, Member::CardLost);
    const qint64 noCard = s.addMember(u"K3"_s, {}, Member::NoCard);
    // One item row per member lets the test count which item rows a removal deletes.
    for (const QString &bm : {u"K1"_s, u"K2"_s, u"K3"_s})
        s.addItemUses(bm, u"F1"_s, 3);

    // Issuing to an existing customer is refused while a card is in use or lost; only the cardless
    // customer may get one.
    EXPECT_EQ(s.members.checkIssueToExisting(inUse).message, u"该顾客已办理会员卡"_s);
    EXPECT_EQ(s.members.checkIssueToExisting(lost).message,
              u"该顾客的会员卡已挂失，请办理补卡或激活"_s);
    EXPECT_TRUE(s.members.checkIssueToExisting(noCard));

    struct Case
    {
        const char *what;
        qint64 id;
        QString message;
    };
    const Case refusals[] = {
        {"card in use", inUse, u"正式办理会员卡用户不能删除"_s},
        {"lost card still holds money", lost,
         u"会员卡已挂失的用户不能删除，请先补卡或激活后销卡"_s},
    };
    for (const Case &c : refusals) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(s.members.checkRemove(c.id).message, c.message);
        // remove gives the same refusal as checkRemove; the counts below confirm nothing was
        // deleted.
        EXPECT_EQ(s.members.remove(c.id).message, c.message);
    }
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM BASE_KH"_s), 3);
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM BASE_KH_JC"_s), 3);

    EXPECT_TRUE(s.members.checkRemove(noCard));
    // Removing the cardless customer also deletes its item rows by code: 3 rows become 2, none
    // left for K3.
    ASSERT_TRUE(s.members.remove(noCard));
    EXPECT_FALSE(s.members.load(noCard));
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM BASE_KH_JC WHERE BM = 'K3'"_s), 0);
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM BASE_KH_JC"_s), 2);
    // A second removal of the same id reports the row as already deleted.
    EXPECT_EQ(s.members.remove(noCard).message, u"该顾客已被删除，请刷新列表"_s);
}

TEST(MemberService, CardPasswordsAreStoredHashedAndVerified)
{
    Shop s;
    s.addMember(u"K1"_s, u"C1"_s, Member::CardInUse);

    // No password: only an empty entry opens the card.
    EXPECT_TRUE(s.members.verifyCardPassword(u"C1"_s, u""_s));
    // With no password set, any non-empty entry is refused.
    EXPECT_EQ(s.members.verifyCardPassword(u"C1"_s, u"123"_s).message, u"会员卡密码错误"_s);

    // The stored value must be a PasswordHash hash, never the typed text.
    ASSERT_TRUE(s.members.setCardPassword(u"C1"_s, u"8866"_s));
    const QString stored = s.db.scalar(u"SELECT CARDPWD FROM BASE_KH"_s).toString();
    EXPECT_NE(stored, u"8866"_s);
    EXPECT_TRUE(PasswordHash::isOwnHash(stored));
    // Id 1 is K1, the only row inserted into the fresh table.
    EXPECT_TRUE(s.members.load(1)->hasCardPassword);
    EXPECT_TRUE(s.members.verifyCardPassword(u"C1"_s, u"8866"_s));
    // Refused entries include an empty string, a near miss, a trailing space (passwords are not
    // trimmed) and the stored hash itself.
    for (const QString &wrong : {u""_s, u"8867"_s, u"8866 "_s, stored}) {
        SCOPED_TRACE(wrong.toStdString());
        EXPECT_EQ(s.members.verifyCardPassword(u"C1"_s, wrong).message, u"会员卡密码错误"_s);
    }

    // Empty clears it.
    ASSERT_TRUE(s.members.setCardPassword(u"C1"_s, u""_s));
    // An empty password clears the hash, and an empty entry opens the card again.
    EXPECT_FALSE(s.members.load(1)->hasCardPassword);
    EXPECT_TRUE(s.members.verifyCardPassword(u"C1"_s, u""_s));
    // An unknown card number gets the member-not-found message from both verify and set.
    EXPECT_EQ(s.members.verifyCardPassword(u"C404"_s, u""_s).message, u"此会员不存在"_s);
    EXPECT_EQ(s.members.setCardPassword(u"C404"_s, u"1"_s).message, u"此会员不存在"_s);
}

TEST(CardPassword, SheetValuesAndWhatOpensACard)
{
    test::TempShop shop; // lowers the work factor of new hashes
    const QString hashed = CardPassword::toStore(u"abc"_s);
    EXPECT_TRUE(PasswordHash::isOwnHash(hashed));
    // An empty password is stored as empty, meaning no password.
    EXPECT_EQ(CardPassword::toStore(u""_s), u""_s);
    // Two hashes of the same password differ by their salt.
    EXPECT_NE(CardPassword::toStore(u"abc"_s), hashed);

    // A sheet holds either an exported hash (kept) or a typed password.
    EXPECT_EQ(CardPassword::fromSheet(hashed), hashed);
    // A plain password read from a sheet is hashed on import and still matches what was typed.
    const QString fromPlain = CardPassword::fromSheet(u"abc"_s);
    EXPECT_TRUE(PasswordHash::isOwnHash(fromPlain));
    EXPECT_TRUE(CardPassword::matches(u"abc"_s, fromPlain));
    EXPECT_EQ(CardPassword::fromSheet(u""_s), u""_s);

    struct Case
    {
        const char *what;
        QString typed;
        QVariant stored;
        bool opens;
    };
    // A null stored value means no password, so only an empty entry opens it. Stored text that is
    // not an own hash, whether plain digits or a foreign hash-like string, opens nothing, and
    // typing the hash itself is refused.
    const Case cases[] = {
        {"null is no password", u""_s, QVariant(), true},
        {"no password refuses text", u"1"_s, QVariant(), false},
        {"hash", u"abc"_s, hashed, true},
        {"hash, wrong", u"abd"_s, hashed, false},
        {"the hash typed in", hashed, hashed, false},
        {"a value stored as typed opens nothing", u"4321"_s, u"4321"_s, false},
        {"foreign hash-like text", u"x"_s, u"pbkdf2-sha256$999999999$AA==$AA=="_s, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CardPassword::matches(c.typed, c.stored), c.opens);
    }
}
