#pragma once

#include "core/accounts/card_log_entry.h"
#include "ui/widgets/base_form.h"

#include <QHash>

QT_BEGIN_NAMESPACE
class QComboBox;
class QDateEdit;
class QTableWidget;
QT_END_NAMESPACE

namespace velora {

class InPlaceGridEdits;
struct UiContext;

// "修改会员卡历史数据": the card log rows of one operation over whole days,
// of which "实际收款", "欠款", the four sellers (chosen by name, stored as the
// employee's code) and their "分享%" may be corrected in place, and a row
// deleted. Every rule is CardLogHistory's; a correction changes the log only.
class TRepiarForm : public TBaseForm
{
    Q_OBJECT

public:
    // Grid columns.
    enum Column {
        CardNo = 0,
        Name,
        Counterpart,
        CardType,
        Balance,
        Uses,
        Points,
        Credited,
        Received, // editable
        Debt,     // editable
        Seller1,  // editable, then its share, for four sellers
        Share1,
        Seller2,
        Share2,
        Seller3,
        Share3,
        Seller4,
        Share4,
        Date,
        Operator,
        ColumnCount
    };

    explicit TRepiarForm(UiContext &ctx, QWidget *parent = nullptr);

    QDateEdit *startEdit() const { return m_start; }
    QDateEdit *endEdit() const { return m_end; }
    QComboBox *categoryBox() const { return m_category; }
    QTableWidget *grid() const { return m_grid; }
    InPlaceGridEdits *edits() const { return m_edits; }

    void query(); // "查询"
    // "保存": stores the current row when it holds an edit; false (after the
    // refusal was shown) when it was refused.
    bool saveCurrent();
    void deleteCurrent(); // "删除"

    // The row's correction as the grid holds it.
    CardLogCorrection correctionOf(int row) const;
    // Sets a seller cell to the employee with that code ("" for none).
    void setSeller(int row, int seller, const QString &code);

protected:
    // Closing with an edit not yet stored asks "是否保存".
    void done(int result) override;

private:
    bool storeRow(int row);
    bool storePending();
    void currentRowChanged(int row, int previousRow);

    UiContext &m_ctx;
    QHash<QString, QString> m_employeeNames; // BM -> NAME
    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    QComboBox *m_category = nullptr;
    QTableWidget *m_grid = nullptr;
    InPlaceGridEdits *m_edits = nullptr;
    bool m_loading = false;
};

} // namespace velora
