#pragma once

#include "core/money/money.h"
#include "core/money/rate.h"

#include <array>
#include <optional>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace velora {

// Codes the cashier writes into a slip (dictionary categories 17, 19, 20).
namespace SlipCode {
inline const QString Unsettled = QStringLiteral("1001");       // DSTATUS "未结算"
inline const QString Settled = QStringLiteral("1002");         // DSTATUS "已结算"
inline const QString Member = QStringLiteral("1001");          // KH_TYPE "会员"
inline const QString WalkIn = QStringLiteral("1002");          // KH_TYPE "散客"
inline const QString ServiceLine = QStringLiteral("1001");     // CP_LB
inline const QString ProductLine = QStringLiteral("1002");     // CP_LB
inline const QString StoredValueCard = QStringLiteral("1001"); // BASE_CARD.LB
inline const QString CountedCard = QStringLiteral("1002");     // BASE_CARD.LB
inline const QString Male = QStringLiteral("1001");            // KH_SEX of a new slip
// KH_NAME of a slip paid with a card issued by another shop; its KH_ID is "0".
inline const QString OtherShopName = QStringLiteral("异店卡");
inline const QString OtherShopMemberCode = QStringLiteral("0");
} // namespace SlipCode

// Who is paying: pricing and settlement branch on it. Walk-in when no card
// is attached, Counted when the attached card's category is "1002", else
// StoredValue (also for a card issued by another shop).
enum class CustomerKind { WalkIn = 0, StoredValue = 1, Counted = 2 };

// The attached member as the cashier read it when attaching: the member
// panel, pricing and the payment dialog's defaults use it without reading
// again. Settlement re-reads the member under its lock; these figures only
// decide what the window shows and proposes.
struct MemberSnapshot
{
    QString memberCode; // BM; "0" for another shop's card
    QString name;       // "异店卡" for another shop's card
    QString sex;        // code, dictionary category 1
    QString sexName;
    QString phone;
    QString cardNo;
    QString cardCategory;               // BASE_CARD.LB
    QString cardCategoryName;           // "卡类别"
    QString cardType;                   // HYCARD; empty for another shop's card
    QString cardTypeName;               // "卡名称"
    Money faceValue;                    // MZ
    Money balance;                      // KYE
    qint64 points = 0;                  // KJF
    qint64 uses = 0;                    // KYC
    Money spending;                     // XFSUM
    QString validityText;               // the expiry date yyyy-MM-dd, or "无期限"
    QDateTime issued;                   // KKDATE
    QDateTime lastVisit;                // LDATE
    QString postcode;                   // POSTCODE, shown as "车牌号码"
    QString memo;                       // SM
    QString photo;                      // relative to the shop folder
    Rate serviceDiscount = Rate::one(); // FWZK of the card type
    Rate productDiscount = Rate::one(); // CPZK
    Rate servicePoints;                 // FWJF, percent
    Rate productPoints;                 // CPJF, percent
    // The four older counted slots of the card: item codes KJCXM1..4 and
    // their remaining uses KJCXMC1..4.
    std::array<QString, 4> slotItems{};
    std::array<qint64, 4> slotUses{};
    bool otherShop = false;

    CustomerKind kind() const
    {
        return cardCategory == SlipCode::CountedCard ? CustomerKind::Counted
                                                     : CustomerKind::StoredValue;
    }
};

// One XS_DAN row as the cashier shows and edits it.
struct SlipHeader
{
    qint64 id = 0;
    QString DNO;
    QString DSTATUS = SlipCode::Unsettled;
    QString KH_TYPE = SlipCode::WalkIn;
    QString KH_ID;
    QString CARDNO;
    QString KH_NAME;
    QString KH_SEX = SlipCode::Male;
    QString KH_TEL;
    QString JS_TYPE;
    int KH_QK = 0;
    int C_MK = 0;
    int C_WK = 0;
    Money M_FWS, M_CPS, M_HJ, M_YH, M_YS;
    Money M_XJ, M_HY, M_XY, M_DJ, M_DX, M_KQ, M_MD, M_ZL;
    qint64 M_JF = 0; // points spent on the offset M_DX ("积分消费")
    qint64 X_JF = 0; // points earned
    QString RU_MEMO;
    QString M_SDNO;
    QString RU_MAN;
    QDate RU_DATE; // invalid until the slip is first held or settled

    bool settled() const { return DSTATUS == SlipCode::Settled; }
    bool hasMember() const { return !CARDNO.isEmpty(); }
    bool otherShop() const { return KH_NAME == SlipCode::OtherShopName; }
};

enum class LineKind { Service, Product };

// One XS_CPS row with the names the grids show.
struct SlipLine
{
    qint64 id = 0;
    QString DNO;
    LineKind kind = LineKind::Service;
    QString BM;
    QString name;                       // CP_NAME
    QString unit;                       // CP_DW, dictionary category 3
    QString unitName;                   // CP_DW_C
    Money price;                        // CP_JG
    qint64 quantity = 1;                // CP_COU
    Rate factor = Rate::one();          // CP_YH
    bool counted = false;               // JCXF "1"
    std::array<QString, 3> employees{}; // TC_MAN1..3
    std::array<QString, 3> employeeNames{};

    // CP_HJ: quantity × price × factor to the fen; 0 for a counted line.
    Money total() const;
};

// What the window holds of the header between saves: the guest counts, the
// reduction and amount due as typed, the remark and the hand-written number.
struct HeaderEdits
{
    QString dno;
    int maleGuests = 0;   // C_MK
    int femaleGuests = 0; // C_WK
    Money reduction;      // M_YH "优惠金额"
    Money amountDue;      // M_YS "应收金额"
    QString memo;         // RU_MEMO
    QString handNumber;   // M_SDNO
    // "顾客姓名" and "电话" as typed for a walk-in (KH_NAME, KH_TEL; the
    // settlement SMS goes to that number). Nothing leaves them as they are;
    // a member's slip always keeps the member's.
    std::optional<QString> customerName;
    std::optional<QString> phone;
};

// The sums of the lines: M_FWS, M_CPS and their total M_HJ.
struct SlipTotals
{
    Money services;
    Money products;
    Money total() const { return services + products; }
};

} // namespace velora
