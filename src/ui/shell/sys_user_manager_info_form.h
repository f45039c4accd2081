#pragma once

#include "core/shell/user_accounts.h"
#include "ui/widgets/base_form.h"

#include <QSet>

QT_BEGIN_NAMESPACE
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// "系统用户设置": adds (account id 0) or edits one login account with its
// permission tree. A stored password is never shown; when editing, leaving
// both password fields empty keeps it.
class TSysUerManagerInfoForm : public TBaseForm
{
    Q_OBJECT
public:
    TSysUerManagerInfoForm(UiContext &ctx, qint64 accountId, QWidget *parent = nullptr);

    bool isAdd() const { return m_isAdd; }
    // The stored account's ID once "确定" succeeded.
    qint64 accountId() const { return m_accountId; }
    QTreeWidget *permissionTree() const { return m_tree; }
    // The node IDs the tree shows fully ticked.
    QSet<int> tickedNodes() const;
    // The tree item of a node key, or null.
    QTreeWidgetItem *itemOfNode(const QString &nodeKey) const;

private:
    void buildTree();
    void fill();
    void employeeChosen(int index);
    void confirm();

    UiContext &m_ctx;
    qint64 m_accountId = 0;
    bool m_isAdd = true;
    QVector<MenuNode> m_nodes;
    QVector<EmployeeChoice> m_employees;

    QLineEdit *m_nameEdit = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QLineEdit *m_repeatEdit = nullptr;
    QLabel *m_passwordHint = nullptr;
    QComboBox *m_employeeCombo = nullptr;
    QComboBox *m_deptCombo = nullptr;
    QLineEdit *m_memoEdit = nullptr;
    QGroupBox *m_grantsBox = nullptr;
    QTreeWidget *m_tree = nullptr;
};

} // namespace velora
