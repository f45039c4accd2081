#pragma once

#include "core/points/points_exchange.h"

#include <QWidget>

#include <optional>

QT_BEGIN_NAMESPACE
class QLineEdit;
class QPushButton;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// The member part of the two exchange windows: "会员卡号：" with "查询" (or
// Enter) and "IC读卡(F12)", and the read-only group "会员信息". A card read
// goes through ReadMemberCard: the database is the master of the card, and
// differences are put to the user there. The member is found afresh after
// every exchange, so the panel always shows the database's figures.
class PointsMemberPanel : public QWidget
{
    Q_OBJECT

public:
    explicit PointsMemberPanel(UiContext &ctx, QWidget *parent = nullptr);

    QLineEdit *cardNoEdit() const { return m_cardNo; }
    QPushButton *readCardButton() const { return m_readCard; }
    // The input or read-only box whose label is `label` ("会员姓名：" …).
    QWidget *field(const QString &label) const;

    // The member shown, if any.
    const std::optional<PointsMember> &member() const { return m_member; }
    // The card number of the member shown; empty when none is.
    QString cardNo() const;

    // "查询": finds the member of the number in the box; "此会员不存在"
    // otherwise. True when one was found.
    bool findMember();
    // "IC读卡(F12)": reads the card, puts its number in the box and finds
    // its member. Does nothing without a chip reader.
    void readCard();
    // Finds the member shown again, quietly; clears the panel when it is no
    // longer there.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // A member was found, found again, or is no longer shown (nullopt).
    void memberChanged();

private:
    void showMember(const std::optional<PointsMember> &member);

    UiContext &m_ctx;
    QLineEdit *m_cardNo = nullptr;
    QPushButton *m_readCard = nullptr;
    QList<QLineEdit *> m_fields;
    std::optional<PointsMember> m_member;
};

} // namespace velora
