#pragma once

#include "core/accounts/card_check.h"
#include "core/accounts/member_deposit.h"
#include "ui/widgets/base_form.h"

#include <optional>

QT_BEGIN_NAMESPACE
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
QT_END_NAMESPACE

namespace velora {

class SellerBoxes;
struct UiContext;

// "会员存款": finds a member by card number (typed, or read with F12) and
// tops the card up: money onto the balance, uses onto the counted items,
// with the sellers of the deposit. A card issued by another shop is topped up
// on the card alone when the shop allows it ("IC卡跨店使用"). Every rule of
// "保存" is MemberDeposit's; after a stored deposit the window sends the SMS
// and prints the receipt as ticked, and closes. "保存" stays disabled until a
// member or another shop's card is loaded.
class TVIPDepositForm : public TBaseForm
{
    Q_OBJECT

public:
    explicit TVIPDepositForm(UiContext &ctx, QWidget *parent = nullptr);

    // The input or read-only field whose label (with its colon) or caption is
    // `label`, for tests and tools; the seller boxes are "员工1：" … "员工4：".
    QWidget *field(const QString &label) const;
    QLineEdit *cardNoEdit() const { return m_cardNo; }
    QTabWidget *pages() const { return m_pages; }
    QTableWidget *itemGrid() const { return m_items; }
    QLabel *usesTotal() const { return m_usesTotal; }
    SellerBoxes *sellerBoxes() const { return m_sellers; }
    QPushButton *saveButton() const { return m_save; }

    // The grid's columns.
    enum ItemColumn { NameColumn, UsesColumn, PriceColumn, AddColumn };

    // "查询" (and Enter in the card number box); true when something was found.
    bool search();
    // "IC读卡(F12)".
    void readCard();
    // Loads the member of this card number, as "查询" after typing it.
    bool searchCard(const QString &cardNo);
    void addItems();   // "增加"
    void removeItem(); // "删除"
    void save();       // "保存"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildSearch();
    QWidget *buildMember();
    QWidget *buildCard();
    QWidget *buildPages();
    QWidget *buildSale();
    // Forgets what the last search loaded and empties its fields.
    void clearLoaded();
    void showMember(const DepositMember &found);
    void showOtherShop(const CardReading &card);
    void showItems(const QVector<CountedItem> &items);
    // The footer: the uses left and, while some are typed, the uses being added.
    void updateUsesTotal();
    void updateButtons();
    bool otherShopAccepted() const;
    DepositInput collect() const;
    void focusField(const QString &column);
    void afterDeposit(const DepositDone &done);

    UiContext &m_ctx;
    std::optional<DepositMember> m_found;
    std::optional<CardReading> m_otherShop;
    // The last card read that no member holds, for a search again by its number.
    std::optional<CardReading> m_lastOtherShopRead;

    QLineEdit *m_cardNo = nullptr;
    QPushButton *m_searchButton = nullptr;
    QPushButton *m_readButton = nullptr;
    // member
    QLineEdit *m_name = nullptr;
    QLineEdit *m_tel = nullptr;
    QLineEdit *m_sex = nullptr;
    QLineEdit *m_idCard = nullptr;
    QLineEdit *m_memberPoints = nullptr;
    QLineEdit *m_registered = nullptr;
    // card
    QLineEdit *m_cardName = nullptr;
    QLineEdit *m_kind = nullptr;
    QLineEdit *m_validity = nullptr;
    QLineEdit *m_opened = nullptr;
    // pages
    QTabWidget *m_pages = nullptr;
    QLineEdit *m_balance = nullptr;
    QLineEdit *m_spent = nullptr;
    QLineEdit *m_lastVisit = nullptr;
    QLineEdit *m_cardPoints = nullptr;
    QLineEdit *m_productDiscount = nullptr;
    QLineEdit *m_serviceDiscount = nullptr;
    QLineEdit *m_servicePoints = nullptr;
    QLineEdit *m_productPoints = nullptr;
    QTableWidget *m_items = nullptr;
    QLabel *m_usesTotal = nullptr;
    QPushButton *m_addItems = nullptr;
    QPushButton *m_removeItem = nullptr;
    // sale
    SellerBoxes *m_sellers = nullptr;
    QDoubleSpinBox *m_received = nullptr;
    QDoubleSpinBox *m_deposit = nullptr;
    QCheckBox *m_print = nullptr;
    QCheckBox *m_sms = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace velora
