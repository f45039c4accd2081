// "IC读卡(F12)" of the member windows on the simulated reader: the card finds
// its member, and a card whose figures differ from the database is settled
// one way or the other.
#include "core/accounts/card_check.h"
#include "devices/card_reader.h"
#include "devices/simulated_card_file.h"
#include "devices/simulated_mifare_reader.h"
#include "devices/simulated_sle4442_reader.h"
#include "support/qt_printers.h"
#include "support/scripted_message_boxes.h"
#include "support/temp_shop.h"
#include "ui/accounts/member_card_read.h"
#include "ui/widgets/ui_context.h"

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Each test starts from one BASE_KH row, M1 with card number A1001 and figures 350.5 and 120, and
// with the desk reader reading a simulated card file in the shop folder. put writes that file,
// while onCard and inDatabase read both sides back so each case can check which side was changed.
class MemberCardRead : public ::testing::Test
{
protected:
    MemberCardRead()
    {
        // A KYE of 350.5 equals Money::fromFen(35050), so a card written with 35050 fen and 120
        // agrees with this row, and a card with any other pair does not.
        shop.db().exec(u"INSERT INTO BASE_KH (BM, CARDNO, NAME, KST, HYCARD, KYE, KJF, KYC) "
                       "VALUES ('M1', 'A1001', '李四', '1', 'H1', 350.5, 120, 0)"_s);
        // ReadMemberCard receives only ctx, so this pointer decides which reader it uses; the last
        // test replaces it with a reader configured for no device.
        ctx.cardReader = &reader;
    }

    // Each call builds a fresh blank MifareOne card, so whatever ReadMemberCard wrote back to the
    // previous card is overwritten. With present false the file holds a card that counts as not on
    // the reader. ASSERT_TRUE in a void helper returns only from the helper, so the test itself
    // carries on after a failed step.
    void put(const TMemberInfo &info, bool present = true)
    {
        SimulatedCardFile card;
        ASSERT_TRUE(SimulatedCardFile::makeBlank(CardKind::MifareOne, {}, &card));
        ASSERT_TRUE(card.writeMemberInfo(info).ok());
        card.setPresent(present);
        ASSERT_TRUE(card.save(file));
    }
    TMemberInfo onCard() const
    {
        SimulatedCardFile card;
        EXPECT_TRUE(card.load(file));
        // A card without member info yields a default TMemberInfo, so the comparison fails instead
        // of dereferencing an empty optional.
        return card.memberInfo().value_or(TMemberInfo{});
    }
    std::pair<Money, qint64> inDatabase()
    {
        const Record r = shop.db().row(u"SELECT KYE, KJF FROM BASE_KH WHERE BM = 'M1'"_s);
        return {Money::fromDb(r.value(u"KYE"_s)), r.value(u"KJF"_s).toLongLong()};
    }
    int corrections()
    {
        // The tests expect exactly one KST 12 row after the user takes the card's figures, and
        // none after any other outcome.
        return shop.db().scalar(u"SELECT COUNT(*) FROM KHCARD_LOG WHERE KST = 12"_s).toInt();
    }

    test::TempShop shop;
    UiContext ctx{shop.db(), shop.clock(), shop.folder(), u"丽影美发"_s, u"前台"_s, u"qt"_s};
    QString file = SimulatedCardFile::pathIn(shop.folder().root());
    SimulatedMifareReader mifare{file};
    SimulatedSle4442Reader sle{file};
    // mifare and sle are declared before reader, so they are constructed first and destroyed after
    // it. The configured device is the contactless Mifare one, which matches the MifareOne cards
    // that put writes.
    CardReader reader{mifare, sle, {ContactlessMifareReader, u"FFFFFFFFFFFF"_s}};
    test::ScriptedMessageBoxes boxes;
};

TEST_F(MemberCardRead, ACardThatAgreesFindsItsMemberWithoutAQuestion)
{
    put({u"A1001"_s, Money::fromFen(35050), 120, {}});
    const std::optional<Member> m = ReadMemberCard(ctx, nullptr);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->BM, u"M1"_s);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(u'|').toStdString();
}

TEST_F(MemberCardRead, TheUserSaysWhetherTheCardOrTheDatabaseIsRight)
{
    // 20000 fen and 90 both differ from the row's 350.5 and 120, so every read of this card has to
    // raise the question.
    const TMemberInfo card{u"A1001"_s, Money::fromFen(20000), 90, {}};

    // 否: the database stays, the card is written back to agree with it.
    put(card);
    boxes.answers = {false};
    std::optional<Member> m = ReadMemberCard(ctx, nullptr);
    ASSERT_TRUE(m);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.first().startsWith(u"ask:IC卡上的数据与系统中的不一致"_s));
    // After 否 both figures remain 35050 fen and 120, and onCard shows that the card now carries
    // them as well.
    EXPECT_EQ(inDatabase(), std::make_pair(Money::fromFen(35050), qint64(120)));
    EXPECT_EQ(onCard(), (TMemberInfo{u"A1001"_s, Money::fromFen(35050), 120, {}}));
    EXPECT_EQ(corrections(), 0);

    // 是: the database takes the card's figures, with a log row.
    put(card);
    // shown is cleared before this read so that the box recorded by the 否 round is not counted
    // again.
    boxes.shown.clear();
    boxes.answers = {true};
    m = ReadMemberCard(ctx, nullptr);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->KYE, Money::fromFen(20000));
    EXPECT_EQ(m->KJF, 90);
    EXPECT_EQ(inDatabase(), std::make_pair(Money::fromFen(20000), qint64(90)));
    // The card stays as it was written, because here the database was brought into line with the
    // card.
    EXPECT_EQ(onCard(), card);
    EXPECT_EQ(corrections(), 1);
    // OPT_MAN holds the operator name that the fixture passed to UiContext.
    EXPECT_EQ(shop.db().scalar(u"SELECT OPT_MAN FROM KHCARD_LOG WHERE KST = 12"_s).toString(),
              u"前台"_s);
}

TEST_F(MemberCardRead, NothingIsFoundOrChangedWithoutAGoodRead)
{
    // No card on the reader; a card nobody holds; no reader at this desk.
    put({u"A1001"_s, Money::fromFen(1), 1, {}}, false);
    EXPECT_FALSE(ReadMemberCard(ctx, nullptr));
    // Only the fact that some box appears is checked for an absent card; its text is left open.
    EXPECT_FALSE(boxes.shown.isEmpty());

    // No BASE_KH row has the card number Z9, so the read finds no member.
    put({u"Z9"_s, Money::fromFen(1), 1, {}});
    boxes.shown.clear();
    EXPECT_FALSE(ReadMemberCard(ctx, nullptr));
    EXPECT_EQ(boxes.shown, QStringList{u"error:此会员不存在"_s});

    // The same simulated devices are passed in, but with NoCardDevice the expected result is a
    // single info box carrying NoCardReaderText().
    CardReader none(mifare, sle, {NoCardDevice, {}});
    ctx.cardReader = &none;
    boxes.shown.clear();
    EXPECT_FALSE(ReadMemberCard(ctx, nullptr));
    EXPECT_EQ(boxes.shown, QStringList{u"info:"_s + NoCardReaderText()});

    // None of the three failed reads changed the row or added a KST 12 log row.
    EXPECT_EQ(inDatabase(), std::make_pair(Money::fromFen(35050), qint64(120)));
    EXPECT_EQ(corrections(), 0);
}

} // namespace
