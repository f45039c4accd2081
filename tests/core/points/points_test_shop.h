/*
 * Builds a throwaway shop for the points tests with one card type 'H1', three members (one with no
 * card number), gifts added on demand, and a simulated card file in the shop folder. The
 * `PointsShop` members are built in declaration order: the temporary shop first, then the database
 * reference, then the card-file path. Next come the two simulated readers, which both read that
 * one path, and finally the `CardReader`, which is set up with `ContactlessMifareReader` and
 * `kCardKey`. The helper methods read points, balance, stock and row counts straight from the
 * tables, so a test can check what an exchange changed. `putCard` writes the file the readers use,
 * and `card()` loads it back.
 */
#pragma once

// A small shop for the points tests: three members (a card in use, a lost
// card, a customer without a card), a handful of gifts and, when asked, the
// simulated chip-card reader of the shop folder.
#include "core/db/database.h"
#include "core/money/money.h"
#include "devices/card_reader.h"
#include "devices/simulated_card_file.h"
#include "devices/simulated_mifare_reader.h"
#include "devices/simulated_sle4442_reader.h"
#include "support/scripted_interaction.h"
#include "support/temp_shop.h"
#include "support/unwritable_mifare.h"

#include <gtest/gtest.h>

#include <optional>

namespace velora::test {

inline const QString kCardKey = QStringLiteral("FFFFFFFFFFFF");
inline const QString kCashier = QStringLiteral("前台小王");

struct PointsShop
{
    TempShop shop;
    // This binds to the already-built `TempShop` only because `shop` is declared above it; members
    // are initialised in declaration order.
    Database &db = shop.db();
    ScriptedInteraction ui;
    // This must stay above `mifare` and `sle`, because both readers are constructed from this
    // path.
    QString cardFile = SimulatedCardFile::pathIn(shop.folder().root());
    SimulatedMifareReader mifare{cardFile};
    SimulatedSle4442Reader sle{cardFile};
    CardReader reader{mifare, sle, {ContactlessMifareReader, kCardKey}};

    PointsShop()
    {
        // This is the card type every member points to through HYCARD 'H1' in `addMember`.
        db.exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB, KCST) "
                               "VALUES ('H1', '金卡', '1001', 1)"));
        // Member M1 has card C001, 300 points and a balance of 5050 fen; the other two members
        // keep the default balance.
        addMember(QStringLiteral("M1"), QStringLiteral("C001"), QStringLiteral("张三"),
                  QStringLiteral("1"), 300, Money::fromFen(5050));
        addMember(QStringLiteral("M2"), QStringLiteral("C002"), QStringLiteral("李四"),
                  QStringLiteral("2"), 500);
        // M3 passes an empty card number, so its CARDNO is stored as NULL.
        addMember(QStringLiteral("M3"), QString(), QStringLiteral("王五"), QStringLiteral("0"), 80);
    }

    void addMember(const QString &bm, const QString &cardNo, const QString &name,
                   const QString &kst, qint64 points, Money balance = {})
    {
        // The phone, sex code and dates are fixed, and KYC and XFSUM start at 0. An empty `cardNo`
        // is bound as a null QVariant, not as empty text.
        db.exec(QStringLiteral("INSERT INTO BASE_KH (BM, CARDNO, NAME, TEL, SEX, KST, HYCARD, "
                               "KKDATE, MDATE, KYE, KJF, KYC, XFSUM) VALUES (?, ?, ?, "
                               "'13800000000', '1002', ?, 'H1', '2026-01-02 10:00:00', "
                               "'2026-01-02 10:00:00', ?, ?, 0, 0)"),
                {bm, cardNo.isEmpty() ? QVariant() : QVariant(cardNo), name, kst, balance.toDb(),
                 points});
    }

    // The value `db.insert` returns is what `stock()` later takes as the gift's ID.
    qint64 addGift(const QString &name, qint64 points, qint64 stock, Money price = {})
    {
        return db.insert(QStringLiteral("INSERT INTO BASE_LP (NAME, JG, JF, COU) "
                                        "VALUES (?, ?, ?, ?)"),
                         {name, price.toDb(), points, stock});
    }

    qint64 points(const QString &bm)
    {
        // KJF is read as a double and rounded, so a value stored as a real still compares as whole
        // points.
        return qRound64(
            db.scalar(QStringLiteral("SELECT KJF FROM BASE_KH WHERE BM = ?"), {bm}).toDouble());
    }
    Money balance(const QString &bm)
    {
        return Money::fromDb(
            db.scalar(QStringLiteral("SELECT KYE FROM BASE_KH WHERE BM = ?"), {bm}));
    }
    qint64 stock(qint64 giftId)
    {
        return db.scalar(QStringLiteral("SELECT COU FROM BASE_LP WHERE ID = ?"), {giftId})
            .toLongLong();
    }
    int count(const QString &table)
    {
        // The table name is pasted into the SQL rather than bound, so callers must pass a literal
        // table name.
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }

    // A card on the simulated reader: factory-fresh, or holding an image.
    void putCard(const std::optional<TMemberInfo> &image, bool present = true)
    {
        // Every card starts as a blank Mifare One image keyed with `kCardKey`; a member image is
        // written only when one is given.
        SimulatedCardFile card;
        ASSERT_TRUE(SimulatedCardFile::makeBlank(CardKind::MifareOne, kCardKey, &card));
        if (image) {
            ASSERT_TRUE(card.writeMemberInfo(*image).ok());
        }
        // Passing `present = false` saves a card that the readers should treat as not on the
        // reader.
        card.setPresent(present);
        ASSERT_TRUE(card.save(cardFile));
    }
    SimulatedCardFile card() const
    {
        SimulatedCardFile c;
        // This uses EXPECT rather than ASSERT because the function returns a value. If the load
        // fails, the default-constructed card is returned.
        EXPECT_TRUE(c.load(cardFile));
        return c;
    }
};

} // namespace velora::test
