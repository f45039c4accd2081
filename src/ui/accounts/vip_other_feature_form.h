#pragma once

#include "core/accounts/card_operations.h"
#include "ui/widgets/base_form.h"

#include <optional>

QT_BEGIN_NAMESPACE
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// The card operations window: one window for the nine uses of a card after
// issuance, chosen by the caller (each under its own node). "查询" (or Enter
// in "会员卡号：") or a card read finds the member; the use's confirm button,
// enabled by a successful search, runs the operation of CardOperations and
// closes the window once it is stored. The balance enquiry only shows.
class TVIPOtherFeatureForm : public TBaseForm
{
    Q_OBJECT

public:
    // cardNo: searched for as soon as the window shows (the member chosen in
    // the member list); empty: the user types or reads one.
    TVIPOtherFeatureForm(UiContext &ctx, CardUse use, const QString &cardNo = {},
                         QWidget *parent = nullptr);

    CardUse use() const { return m_use; }
    // The input or shown value whose label (with its colon) is `label`.
    QWidget *field(const QString &label) const;
    // The member found by the last search, if it succeeded.
    const std::optional<CardHolder> &holder() const { return m_holder; }

    bool search();   // "查询"
    void readCard(); // "IC读卡(F12)", F12
    void confirm();  // the use's confirm button

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildMember();
    QWidget *buildUse();
    void loadCardTypes();
    void showHolder(const std::optional<CardHolder> &holder);
    // After a search: the first input of the use, else the confirm button.
    void focusAfterSearch();
    void focusField(const QString &name);
    bool runConfirmed();

    UiContext &m_ctx;
    CardUse m_use;
    QString m_initialCardNo;
    bool m_shown = false;
    std::optional<CardHolder> m_holder;

    QLineEdit *m_cardNo = nullptr;
    QPushButton *m_readCard = nullptr;
    QPushButton *m_confirm = nullptr;
    // member
    QLineEdit *m_name = nullptr;
    QLineEdit *m_tel = nullptr;
    QLineEdit *m_sex = nullptr;
    QLineEdit *m_idCard = nullptr;
    QLineEdit *m_points = nullptr;
    QLineEdit *m_registered = nullptr;
    QLineEdit *m_cardName = nullptr;
    QLineEdit *m_balance = nullptr;
    QLineEdit *m_status = nullptr; // replacement to activation
    QLineEdit *m_uses = nullptr;
    // password change
    QLineEdit *m_oldPassword = nullptr;
    QLineEdit *m_newPassword = nullptr;
    QLineEdit *m_confirmPassword = nullptr;
    // replacement
    QLineEdit *m_newCardNo = nullptr;
    // renewal
    QLineEdit *m_expiry = nullptr;
    QDateEdit *m_start = nullptr;
    QSpinBox *m_months = nullptr;
    // type change
    QLineEdit *m_kind = nullptr;
    QLineEdit *m_validity = nullptr;
    QComboBox *m_newType = nullptr;
};

// Opens the window of `use` modally; true when its operation was stored.
bool OpenCardOperation(UiContext &ctx, QWidget *parent, CardUse use, const QString &cardNo = {});

} // namespace velora
