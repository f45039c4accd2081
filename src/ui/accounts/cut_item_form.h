#pragma once

#include "core/accounts/member_search.h"
#include "core/accounts/member_service.h"
#include "ui/accounts/member_editor_opener.h"
#include "ui/widgets/list_edit_form.h"

#include <functional>
#include <utility>

QT_BEGIN_NAMESPACE
class QComboBox;
class QLineEdit;
class QWidget;
QT_END_NAMESPACE

namespace velora {

// "会员管理": every customer, newest code first, read as the grid scrolls,
// with the count and the balance sum under the list. The member editor
// ("增加", "修改" or a double click, "办卡"), the card operations (each the
// window of its node) and card initialisation open from here; "删除" removes a
// customer without a card, "查找" shows the search bar, "导出"/"导入" exchange
// the member sheet.
class TCutItemForm : public TListEditForm
{
    Q_OBJECT

public:
    // Opens the window of a node (through the permission gate).
    using NodeOpener = std::function<void(const QString &nodeKey)>;
    // Whether a node has a window yet.
    using NodeAvailable = std::function<bool(const QString &nodeKey)>;

    explicit TCutItemForm(UiContext &ctx, QWidget *parent = nullptr);

    // The member editor; "增加", "修改" and "办卡" stay disabled without one.
    void setEditorOpener(MemberEditorOpener opener);
    // The card operations' windows; each button is enabled only when its
    // node has a window.
    void setNodeOpener(NodeOpener open, NodeAvailable available);

    // The card operations: caption and node key, in the toolbar's order.
    static const QList<std::pair<QString, QString>> &cardOperations();

    QWidget *searchBar() const { return m_searchBar; }
    QComboBox *searchKeyBox() const { return m_searchKey; }
    QLineEdit *searchEdit() const { return m_searchText; }

    void toggleSearchBar(); // "查找"
    void runSearch();       // "查询"
    void endSearch();       // "退出查询"
    void deleteMember();    // "删除"
    void issueCard();       // "办卡"
    void exportMembers();   // "导出"
    void importMembers();   // "导入"
    void initialiseCard();  // "IC卡初始化"
    void openNode(const QString &key);

protected:
    TableCursor loadRows() override;
    bool openEditor(bool isAdd, const Record &current) override;
    Result<void> removeRow(const Record &current) override;
    void afterReload() override;

private:
    // Runs work that reads or writes the database while the list is open:
    // the list lets its cursor go first, keeping the rows read so far in
    // view, and is read afresh afterwards. A write would otherwise read the
    // rest of a long list into memory, and on PostgreSQL any other statement
    // ends an open cursor early.
    void aside(const std::function<void()> &work);
    void updateButtons();

    MemberService m_service;
    MemberSearch m_search;
    MemberSearch::Filter m_filter; // what the list shows
    MemberSearch::Totals m_totals; // and its footer
    MemberEditorOpener m_editorOpener;
    NodeOpener m_nodeOpener;
    NodeAvailable m_nodeAvailable;
    QWidget *m_searchBar = nullptr;
    QComboBox *m_searchKey = nullptr;
    QLineEdit *m_searchText = nullptr;
};

} // namespace velora
