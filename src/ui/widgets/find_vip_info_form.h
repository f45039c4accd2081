#pragma once

#include "core/accounts/member_search.h"
#include "ui/widgets/base_form.h"

#include <optional>

QT_BEGIN_NAMESPACE
class QComboBox;
class QLineEdit;
class QTableView;
QT_END_NAMESPACE

namespace velora {

class TableModel;
struct UiContext;

// "查找会员信息": picks a member for the caller (the cashier). Lists every
// customer newest code first, read as the grid scrolls; "查询" (or Enter in
// the value box) narrows the list to those whose name, phone or card number
// contains the value, an empty value lists everyone again. Contains, not
// begins with: a given name typed without the family name still finds the
// member here, which the prefix lookup (MemberSearch::findByPrefix) would
// not; the list is read as it scrolls, so its first rows show at once. "选定", a double
// click or Enter on a row closes with that row's card number; "退出" closes
// without one.
class TFindVIPInfoForm : public TBaseForm
{
    Q_OBJECT
public:
    explicit TFindVIPInfoForm(UiContext &ctx, QWidget *parent = nullptr);

    // The chosen member's card number; empty until one was chosen (and for
    // a customer without a card).
    QString chosenCardNo() const { return m_chosenCardNo; }

    QComboBox *searchKeyBox() const { return m_searchKey; }
    QLineEdit *searchEdit() const { return m_searchText; }
    QTableView *grid() const { return m_grid; }
    TableModel *model() const { return m_model; }

    void runSearch(); // "查询"
    void choose();    // "选定"

private:
    void showRows(TableCursor rows);

    UiContext &m_ctx;
    MemberSearch m_search;
    QComboBox *m_searchKey = nullptr;
    QLineEdit *m_searchText = nullptr;
    QTableView *m_grid = nullptr;
    TableModel *m_model = nullptr;
    QString m_chosenCardNo;
};

// Shows the lookup modally: the chosen card number, or nothing when it was
// left with "退出".
std::optional<QString> FindMemberCardNo(UiContext &ctx, QWidget *parent = nullptr);

} // namespace velora
