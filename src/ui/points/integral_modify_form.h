#pragma once

#include "core/accounts/member_search.h"
#include "ui/widgets/list_edit_form.h"

QT_BEGIN_NAMESPACE
class QComboBox;
class QLineEdit;
class QWidget;
QT_END_NAMESPACE

namespace velora {

// "积分修改": every member, newest code first, read as the grid scrolls.
// "查找" shows or hides the search panel "查找参数栏" (name, phone or card
// number containing the value; "退出查询" lists everyone again). "修改" (or a
// double click) sets the current member's points, "清零" clears them, and
// "全部清零" clears every member's, listed or not, after one question; each
// behind the administrator prompt. The window is not for shops whose points
// live on chip cards: see OpenIntegralModify.
class TIntegralModifyForm : public TListEditForm
{
    Q_OBJECT

public:
    explicit TIntegralModifyForm(UiContext &ctx, QWidget *parent = nullptr);

    QWidget *searchPanel() const { return m_searchPanel; }
    QComboBox *searchKeyBox() const { return m_searchKey; }
    QLineEdit *searchEdit() const { return m_searchText; }

    void toggleSearchPanel(); // "查找"
    void runSearch();         // "查询"
    void endSearch();         // "退出查询"
    void clearPoints();       // "清零"
    void clearAllPoints();    // "全部清零"

    static QString clearAllQuestion();

protected:
    TableCursor loadRows() override;
    bool openEditor(bool isAdd, const Record &current) override;
    Result<void> removeRow(const Record &current) override;

private:
    // The administrator prompt, with the list's cursor let go first (the
    // prompt reads the database).
    bool administrator();

    MemberSearch m_search;
    MemberSearch::Filter m_filter;
    QWidget *m_searchPanel = nullptr;
    QComboBox *m_searchKey = nullptr;
    QLineEdit *m_searchText = nullptr;
};

// Opens the window unless a chip-card reader is configured ("IC卡不能修改
// 积分，若一定要修改请使用IC卡初始化功能。" instead).
void OpenIntegralModify(UiContext &ctx, QWidget *parent);

} // namespace velora
