#pragma once

#include "core/accounts/member_transfer.h"
#include "ui/widgets/base_form.h"

#include <optional>

QT_BEGIN_NAMESPACE
class QLineEdit;
class QPushButton;
class QSpinBox;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// "会员转帐": the paying card is searched first ("会员卡号：" with "查询" or
// Enter), then the receiving card ("转入卡号："); each side opens only once
// the one before it was found. "转账" asks for the paying card's password
// when it has one and moves "转款金额：" (whole yuan) through MemberTransfer.
// At a desk with a chip card reader the window says transfers cannot be made
// there and "转账" stays disabled.
class TVIPTransferForm : public TBaseForm
{
    Q_OBJECT

public:
    using Side = MemberTransfer::Side;

    // payingCardNo: searched for as soon as the window shows (the member
    // chosen in the member list); empty: the user types one.
    explicit TVIPTransferForm(UiContext &ctx, const QString &payingCardNo = {},
                              QWidget *parent = nullptr);

    // The search box of a side, and a shown value of it by its label
    // ("会员姓名：", "电话号码：", "身份证号：", "登记日期：", "卡名称：", "卡余额：").
    QLineEdit *cardNoEdit(Side side) const;
    QLineEdit *shown(Side side, const QString &label) const;
    QSpinBox *amountBox() const { return m_amount; }
    QPushButton *transferButton() const { return m_transfer; }

    bool search(Side side); // "查询" of a side
    void transfer();        // "转账"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Panel
    {
        QLineEdit *cardNo = nullptr;
        QPushButton *find = nullptr;
        QList<QLineEdit *> values; // in the order of kShownLabels
        std::optional<CardHolder> holder;
    };
    QWidget *buildPanel(Side side);
    Panel &panel(Side side) { return side == Side::Paying ? m_paying : m_receiving; }
    const Panel &panel(Side side) const { return side == Side::Paying ? m_paying : m_receiving; }
    void showHolder(Side side, const std::optional<CardHolder> &holder);
    void updateEnabled();
    bool chipReader() const;

    UiContext &m_ctx;
    QString m_initialCardNo;
    bool m_shown = false;
    Panel m_paying;
    Panel m_receiving;
    QSpinBox *m_amount = nullptr;
    QPushButton *m_transfer = nullptr;
};

} // namespace velora
