#pragma once

#include "core/accounts/batch_cards.h"
#include "ui/widgets/base_form.h"

#include <array>
#include <optional>

QT_BEGIN_NAMESPACE
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// "会员卡批量发卡/删卡": runs of anonymous cards with consecutive numbers,
// made ahead for sale or deleted again, behind the administrator password.
// The chosen type's values are shown, its four counted slots for a counted
// card; each run lists what it did line by line. The rules are BatchCards'.
class TVIPCardQuantityOperateForm : public TBaseForm
{
    Q_OBJECT

public:
    explicit TVIPCardQuantityOperateForm(UiContext &ctx, QWidget *parent = nullptr);

    // The input whose label (with its colon) or caption is `label`.
    QWidget *field(const QString &label) const;
    QComboBox *cardTypeBox() const { return m_cardType; }
    QGroupBox *countedPage() const { return m_counted; }
    QListWidget *progress() const { return m_progress; }

    void issue();  // "发卡"
    void remove(); // "删卡"

private:
    void chooseCardType();
    CardRun collect() const;
    void run(bool issuing);

    UiContext &m_ctx;
    std::optional<BatchCardType> m_type;
    QComboBox *m_cardType = nullptr;
    QLineEdit *m_kind = nullptr;
    QLineEdit *m_validity = nullptr;
    QLineEdit *m_faceValue = nullptr;
    QLineEdit *m_serviceDiscount = nullptr;
    QLineEdit *m_productDiscount = nullptr;
    QLineEdit *m_openingPoints = nullptr;
    QLineEdit *m_servicePoints = nullptr;
    QLineEdit *m_productPoints = nullptr;
    QLineEdit *m_depositPoints = nullptr;
    QGroupBox *m_counted = nullptr;
    std::array<QLineEdit *, 4> m_slotNames{};
    std::array<QLineEdit *, 4> m_slotUses{};
    QLineEdit *m_first = nullptr;
    QLineEdit *m_last = nullptr;
    QLineEdit *m_prefix = nullptr;
    QPushButton *m_issue = nullptr;
    QPushButton *m_remove = nullptr;
    QListWidget *m_progress = nullptr;
};

} // namespace velora
