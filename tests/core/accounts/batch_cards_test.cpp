// Batch card runs: the cards a run makes and deletes, their progress lines,
// the order of the refusals and questions, and one transaction per run.
#include "core/accounts/batch_cards.h"
#include "core/accounts/card_issuance.h"
#include "core/accounts/ledger_check.h"
#include "core/cards/card_type_service.h"
#include "support/failing_writes.h"
#include "support/money_printers.h"
#include "support/qt_printers.h"
#include "support/scripted_interaction.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kOperator = u"店长"_s;

struct BatchShop
{
    test::TempShop shop;
    Database &db = shop.db();
    test::ScriptedInteraction ui;
    BatchCards batch{db, shop.clock()};
    int adminAsked = 0;
    bool adminAnswer = true;
    QStringList streamed;

    BatchShop()
    {
        db.exec(u"INSERT INTO BASE_FW (BM, NAME, FJG) VALUES ('F1', '洗发', 30), "
                "('F2', '护理', 80)"_s);
        // A stored-value type and a counted one with two of the older slots.
        db.exec(u"INSERT INTO BASE_CARD (BM, NAME, LB, VM, MZ, ZSJF, KCST) "
                "VALUES ('H1', '金卡', '1001', 12, 500, 20, 1)"_s);
        db.exec(
            u"INSERT INTO BASE_CARD (BM, NAME, LB, VM, MZ, ZSJF, KCST, JCXM1, JCXMC1, "
            "JCXM3, JCXMC3) VALUES ('H2', '护理次卡', '1002', 6, 0, 0, 1, 'F1', 10, 'F2', 4)"_s);
        db.exec(u"INSERT INTO BASE_CARD (BM, NAME, LB, VM, MZ, KCST) "
                "VALUES ('H9', '停用卡', '1001', 12, 100, 0)"_s);
    }

    BatchCards::AdminCheck admin()
    {
        return [this] {
            ++adminAsked;
            return adminAnswer;
        };
    }
    BatchCards::LineSink sink()
    {
        return [this](const QString &line) { streamed << line; };
    }

    Result<BatchOutcome> issue(const QString &type, const QString &first, const QString &last,
                               const QString &prefix = u"VIP"_s)
    {
        return batch.issue({type, first, last, prefix}, ui, admin(), kOperator, sink());
    }
    Result<BatchOutcome> remove(const QString &first, const QString &last,
                                const QString &prefix = u"VIP"_s)
    {
        return batch.remove({{}, first, last, prefix}, ui, admin(), sink());
    }

    int count(const QString &sql) { return db.scalar(sql).toInt(); }
    QStringList column(const QString &sql)
    {
        QStringList out;
        for (const Record &r : db.table(sql))
            out << r.value(0).toString();
        return out;
    }
};

} // namespace

// The example of a first run: three new cards with consecutive codes, each a
// member with the type's face value, opening points and validity, and nothing
// in the counted items or the card log.
TEST(BatchCards, IssueMakesTheRunWithCodesAndProgressLines)
{
    BatchShop s;
    const Result<BatchOutcome> done = s.issue(u"H1"_s, u"1"_s, u"3"_s);
    ASSERT_TRUE(done.ok()) << done.message.toStdString();
    const QStringList lines = {u"会员卡VIP1生成"_s, u"会员卡VIP2生成"_s, u"会员卡VIP3生成"_s};
    EXPECT_TRUE(done->ran);
    EXPECT_EQ(done->lines, lines);
    EXPECT_EQ(s.streamed, lines);
    EXPECT_EQ(done->changed, 3);
    EXPECT_EQ(s.adminAsked, 1);
    EXPECT_EQ(s.ui.shown,
              QStringList({u"ask:你要批量增加3个号码，你确定吗？"_s, u"info:批量增加完成"_s}));

    const Table rows = s.db.table(u"SELECT BM, CARDNO, NAME, SEX, HYCARD, KST, KYE, KYC, KJF, "
                                  "KKDATE, MDATE, VM, OPT_MAN FROM BASE_KH ORDER BY ID"_s);
    ASSERT_EQ(rows.rowCount(), 3);
    const QString now = u"2026-12-11 09:30:05"_s;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Record r = rows.record(i);
        EXPECT_EQ(r.value(u"BM"_s).toString(), u"V%1"_s.arg(i + 1));
        EXPECT_EQ(r.value(u"CARDNO"_s).toString(), u"VIP%1"_s.arg(i + 1));
        EXPECT_EQ(r.value(u"NAME"_s).toString(), u"无记名"_s);
        EXPECT_EQ(r.value(u"SEX"_s).toString(), u"1002"_s);
        EXPECT_EQ(r.value(u"HYCARD"_s).toString(), u"H1"_s);
        EXPECT_EQ(r.value(u"KST"_s).toString(), u"1"_s);
        EXPECT_EQ(Money::fromDb(r.value(u"KYE"_s)), Money::fromYuan(500));
        EXPECT_EQ(r.value(u"KYC"_s).toInt(), 0);
        EXPECT_EQ(r.value(u"KJF"_s).toInt(), 20);
        EXPECT_EQ(r.value(u"KKDATE"_s).toString(), now);
        EXPECT_EQ(r.value(u"MDATE"_s).toString(), now);
        EXPECT_EQ(r.value(u"VM"_s).toString(), u"12"_s);
        EXPECT_EQ(r.value(u"OPT_MAN"_s).toString(), kOperator);
    }
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM BASE_KH_JC"_s), 0);
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM KHCARD_LOG"_s), 0);
    // Cards without an issue in the log are left out of the ledger check,
    // and their uses agree with the (no) counted items.
    EXPECT_TRUE(FindLedgerDisagreements(s.db).isEmpty());
}

// A counted type gives its four slots: the services and their uses in the
// slots, the sum as the remaining uses.
TEST(BatchCards, CountedTypeFillsTheFourSlots)
{
    BatchShop s;
    ASSERT_TRUE(s.issue(u"H2"_s, u"007"_s, u"007"_s, u" T- "_s).ok());
    const Record r = s.db.row(u"SELECT * FROM BASE_KH WHERE CARDNO = 'T-7'"_s);
    ASSERT_FALSE(r.isEmpty()) << "the number loses its leading zeros, the prefix its spaces";
    EXPECT_EQ(r.value(u"KJCXM1"_s).toString(), u"F1"_s);
    EXPECT_EQ(r.value(u"KJCXM2"_s).toString(), QString());
    EXPECT_EQ(r.value(u"KJCXM3"_s).toString(), u"F2"_s);
    EXPECT_EQ(r.value(u"KJCXMC1"_s).toInt(), 10);
    EXPECT_EQ(r.value(u"KJCXMC2"_s).toInt(), 0);
    EXPECT_EQ(r.value(u"KJCXMC3"_s).toInt(), 4);
    EXPECT_EQ(r.value(u"KYC"_s).toInt(), 14);
    EXPECT_EQ(Money::fromDb(r.value(u"KYE"_s)), Money());

    const std::optional<BatchCardType> type = s.batch.cardType(u"H2"_s);
    ASSERT_TRUE(type);
    EXPECT_TRUE(type->isCounted());
    EXPECT_EQ(type->kindName, u"计次卡"_s);
    EXPECT_EQ(type->slotNames[0], u"洗发"_s);
    EXPECT_EQ(type->slotNames[2], u"护理"_s);
    EXPECT_EQ(type->totalUses(), 14);
}

// A run repeated makes nothing and says so for every number; a run that
// meets an existing card goes on with the next number.
TEST(BatchCards, ExistingCardsAreListedAndSkipped)
{
    BatchShop s;
    ASSERT_TRUE(s.issue(u"H1"_s, u"1"_s, u"3"_s).ok());
    s.streamed.clear();
    const Result<BatchOutcome> again = s.issue(u"H1"_s, u"1"_s, u"3"_s);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->lines, QStringList({u"会员卡 VIP1已存在"_s, u"会员卡 VIP2已存在"_s,
                                         u"会员卡 VIP3已存在"_s}));
    EXPECT_EQ(again->changed, 0);
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM BASE_KH"_s), 3);

    const Result<BatchOutcome> more = s.issue(u"H1"_s, u"3"_s, u"4"_s);
    ASSERT_TRUE(more.ok());
    EXPECT_EQ(more->lines, QStringList({u"会员卡 VIP3已存在"_s, u"会员卡VIP4生成"_s}));
    EXPECT_EQ(s.column(u"SELECT BM FROM BASE_KH ORDER BY ID"_s),
              QStringList({u"V1"_s, u"V2"_s, u"V3"_s, u"V4"_s}));
}

// A code someone typed by hand is not given a second time: the run counts on
// past it instead of failing on the unique code.
TEST(BatchCards, CodesCountOnPastTakenOnes)
{
    BatchShop s;
    s.db.exec(u"INSERT INTO BASE_KH (BM, NAME, KST) VALUES ('V2', '手录顾客', '0')"_s);
    ASSERT_TRUE(s.issue(u"H1"_s, u"1"_s, u"2"_s).ok());
    EXPECT_EQ(s.column(u"SELECT BM FROM BASE_KH WHERE CARDNO LIKE 'VIP%' ORDER BY ID"_s),
              QStringList({u"V3"_s, u"V4"_s}));
}

// What stops a run before anything is written, in the order it is checked;
// a refused administrator password or a No ends it silently.
TEST(BatchCards, RefusalsAndAnswersComeInTheirOrder)
{
    struct Case
    {
        const char *what;
        QString type, first, last;
        bool admin;
        QList<bool> answers;
        QString refusal;
        int adminAsked;
        QStringList shown;
    };
    const QString question = u"ask:你要批量增加2个号码，你确定吗？"_s;
    const Case cases[] = {
        {"no card type", {}, u"1"_s, u"2"_s, true, {}, u"请选择会员卡类型"_s, 0, {}},
        {"no start", u"H1"_s, u" "_s, u"2"_s, true, {}, u"请输入开始卡号"_s, 0, {}},
        {"no end", u"H1"_s, u"1"_s, {}, true, {}, u"请输入结束卡号"_s, 0, {}},
        {"letters", u"H1"_s, u"1a"_s, u"2"_s, true, {}, u"开始卡号必须是数字"_s, 0, {}},
        {"sign", u"H1"_s, u"1"_s, u"-2"_s, true, {}, u"结束卡号必须是数字"_s, 0, {}},
        {"admin refused", u"H1"_s, u"1"_s, u"2"_s, false, {}, {}, 1, {}},
        {"answered No", u"H1"_s, u"1"_s, u"2"_s, true, {false}, {}, 1, {question}},
        {"disabled type", u"H9"_s, u"1"_s, u"2"_s, true, {}, u"请选择会员卡类型"_s, 1, {question}},
        {"deleted type", u"H7"_s, u"1"_s, u"2"_s, true, {}, u"请选择会员卡类型"_s, 1, {question}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BatchShop s;
        s.adminAnswer = c.admin;
        s.ui.answers = c.answers;
        const Result<BatchOutcome> r = s.issue(c.type, c.first, c.last);
        EXPECT_EQ(r.message, c.refusal);
        EXPECT_EQ(r.ok(), c.refusal.isEmpty());
        if (r.ok()) {
            EXPECT_FALSE(r->ran);
        }
        EXPECT_EQ(s.adminAsked, c.adminAsked);
        EXPECT_EQ(s.ui.shown, c.shown);
        EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM BASE_KH"_s), 0);
    }
}

// An end below the start asks about a count of zero or less and changes nothing.
TEST(BatchCards, EndBelowStartChangesNothing)
{
    BatchShop s;
    ASSERT_TRUE(s.issue(u"H1"_s, u"5"_s, u"6"_s).ok());
    s.ui.shown.clear();
    const Result<BatchOutcome> issued = s.issue(u"H1"_s, u"3"_s, u"1"_s);
    ASSERT_TRUE(issued.ok());
    EXPECT_TRUE(issued->lines.isEmpty());
    const Result<BatchOutcome> removed = s.remove(u"6"_s, u"5"_s);
    ASSERT_TRUE(removed.ok());
    EXPECT_TRUE(removed->lines.isEmpty());
    EXPECT_EQ(s.ui.shown,
              QStringList({u"ask:你要批量增加-1个号码，你确定吗？"_s, u"info:批量增加完成"_s,
                           u"ask:你要批量删除0个号码，你确定吗？"_s, u"info:批量删除完成"_s}));
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM BASE_KH"_s), 2);
}

// A run whose database fails part way stores none of it, the cards listed as
// made before the failure included.
TEST(BatchCards, AFailedRunLeavesNothing)
{
    BatchShop s;
    {
        test::FailingUpdates fail(s.db, u"BASE_KH"_s, u"磁盘已满"_s, u"OLD.BM = 'V3'"_s);
        const Result<BatchOutcome> r = s.issue(u"H1"_s, u"1"_s, u"4"_s);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.message.startsWith(u"批量增加失败："_s)) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(u"磁盘已满"_s)) << r.message.toStdString();
        EXPECT_EQ(s.streamed, QStringList({u"会员卡VIP1生成"_s, u"会员卡VIP2生成"_s}));
        EXPECT_FALSE(s.ui.shown.contains(u"info:批量增加完成"_s));
    }
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM BASE_KH"_s), 0);

    ASSERT_TRUE(s.issue(u"H1"_s, u"1"_s, u"2"_s).ok());
    {
        test::FailingDeletes fail(s.db, u"BASE_KH"_s, u"磁盘已满"_s, u"OLD.BM = 'V2'"_s);
        const Result<BatchOutcome> r = s.remove(u"1"_s, u"2"_s);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.message.startsWith(u"批量删除失败："_s)) << r.message.toStdString();
    }
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM BASE_KH"_s), 2);
}

// Batch delete takes every member of the range, a card in use included, with
// its counted items; numbers nobody holds are listed. The card log stays.
TEST(BatchCards, DeleteRemovesMembersAndTheirCountedItems)
{
    BatchShop s;
    ASSERT_TRUE(s.issue(u"H1"_s, u"1"_s, u"1"_s).ok());
    ASSERT_TRUE(s.issue(u"H1"_s, u"3"_s, u"3"_s).ok());
    // VIP2 is a card in use issued by the member editor, with counted items.
    s.db.exec(u"INSERT INTO BASE_CARD_JC (BM, JCXM, YC, JG) VALUES ('H2', 'F1', 5, 30)"_s);
    MemberEditorInput in;
    in.member.BM = u"M1"_s;
    in.member.NAME = u"顾客甲"_s;
    in.member.CARDNO = u"VIP2"_s;
    in.member.HYCARD = u"H2"_s;
    in.issueCard = true;
    const Result<MemberEditorOutcome> issued =
        CardIssuance(s.db, s.shop.clock())
            .confirm(MemberService::EditorMode::New, in, s.ui, kOperator);
    ASSERT_TRUE(issued.ok()) << issued.message.toStdString();
    ASSERT_EQ(s.count(u"SELECT COUNT(*) FROM BASE_KH_JC WHERE BM = 'M1'"_s), 1);
    s.db.exec(u"INSERT INTO BASE_KH (BM, NAME, CARDNO, KST) VALUES ('X1', '别人', 'VIP20', '1')"_s);

    s.ui.shown.clear();
    s.streamed.clear();
    const Result<BatchOutcome> r = s.remove(u"1"_s, u"4"_s);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const QStringList lines = {u"会员卡VIP1删除成功"_s, u"会员卡VIP2删除成功"_s,
                               u"会员卡VIP3删除成功"_s, u"会员卡VIP4不存在"_s};
    EXPECT_EQ(r->lines, lines);
    EXPECT_EQ(s.streamed, lines);
    EXPECT_EQ(r->changed, 3);
    EXPECT_EQ(s.ui.shown,
              QStringList({u"ask:你要批量删除4个号码，你确定吗？"_s, u"info:批量删除完成"_s}));
    EXPECT_EQ(s.column(u"SELECT CARDNO FROM BASE_KH"_s), QStringList({u"VIP20"_s}));
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM BASE_KH_JC"_s), 0);
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM KHCARD_LOG WHERE CARDNO = 'VIP2'"_s), 1);
}

// Deleting asks for the administrator first and then the question; either
// refused, nothing goes.
TEST(BatchCards, DeleteNeedsTheAdministratorAndAYes)
{
    BatchShop s;
    ASSERT_TRUE(s.issue(u"H1"_s, u"1"_s, u"2"_s).ok());
    s.ui.shown.clear();
    s.adminAsked = 0;

    s.adminAnswer = false;
    Result<BatchOutcome> r = s.remove(u"1"_s, u"2"_s);
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r->ran);
    EXPECT_TRUE(s.ui.shown.isEmpty());

    s.adminAnswer = true;
    s.ui.answers = {false};
    r = s.remove(u"1"_s, u"2"_s);
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r->ran);
    EXPECT_EQ(s.ui.shown, QStringList({u"ask:你要批量删除2个号码，你确定吗？"_s}));
    EXPECT_EQ(s.adminAsked, 2);

    r = s.remove({}, u"2"_s);
    EXPECT_EQ(r.message, u"请输入开始卡号"_s);
    EXPECT_EQ(s.adminAsked, 2);
    EXPECT_EQ(s.count(u"SELECT COUNT(*) FROM BASE_KH"_s), 2);
}
