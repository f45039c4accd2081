/*
 * Add-or-edit dialog for one account. The constructor reads employees, the menu-node tree and
 * departments; buildTree turns the nodes into checkable tristate items; fill puts the stored
 * account into the fields and ticks. confirm gathers the fields and the fully ticked node IDs into
 * one input for UserAccounts::save, and a refusal naming a field puts focus there. Picking an
 * employee moves the department combo to that employee's department.
 */
#include "ui/shell/sys_user_manager_info_form.h"

#include "core/dictionary/dictionary.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Each tree item stores its node ID and key under these roles. tickedNodes collects the IDs and
// itemOfNode matches on the keys.
constexpr int kNodeIdRole = Qt::UserRole;
constexpr int kNodeKeyRole = Qt::UserRole + 1;

QLineEdit *lineEdit(const QString &name, const QString &label, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(label);
    return edit;
}

// Pre-order walk: fn runs on the item first, then depth first on every descendant.
void forEachItem(QTreeWidgetItem *item, const std::function<void(QTreeWidgetItem *)> &fn)
{
    fn(item);
    for (int i = 0; i < item->childCount(); ++i)
        forEachItem(item->child(i), fn);
}

} // namespace

TSysUerManagerInfoForm::TSysUerManagerInfoForm(UiContext &ctx, qint64 accountId, QWidget *parent)
    : TBaseForm(parent), m_ctx(ctx), m_accountId(accountId), m_isAdd(accountId == 0)
{
    setWindowTitle(u"系统用户设置"_s);

    m_nameEdit = lineEdit(u"nameEdit"_s, u"登录名称："_s, this);
    m_passwordEdit = lineEdit(u"passwordEdit"_s, u"登录密码："_s, this);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_repeatEdit = lineEdit(u"repeatEdit"_s, u"重复密码："_s, this);
    m_repeatEdit->setEchoMode(QLineEdit::Password);
    m_passwordHint = new QLabel(u"修改时两个密码框都留空则保持原密码"_s, this);
    m_passwordHint->setObjectName(u"passwordHint"_s);
    m_passwordHint->setVisible(!isAdd());
    m_employeeCombo = new QComboBox(this);
    m_employeeCombo->setObjectName(u"employeeCombo"_s);
    m_employeeCombo->setAccessibleName(u"员工姓名："_s);
    m_deptCombo = new QComboBox(this);
    m_deptCombo->setObjectName(u"deptCombo"_s);
    m_deptCombo->setAccessibleName(u"所属部门："_s);
    m_memoEdit = lineEdit(u"memoEdit"_s, u"备注："_s, this);

    auto *form = new QFormLayout;
    form->addRow(u"登录名称："_s, m_nameEdit);
    form->addRow(u"登录密码："_s, m_passwordEdit);
    form->addRow(u"重复密码："_s, m_repeatEdit);
    form->addRow(QString(), m_passwordHint);
    form->addRow(u"员工姓名："_s, m_employeeCombo);
    form->addRow(u"所属部门："_s, m_deptCombo);
    form->addRow(u"备注："_s, m_memoEdit);

    m_grantsBox = new QGroupBox(u"权限设定"_s, this);
    m_grantsBox->setObjectName(u"grantsBox"_s);
    m_tree = new QTreeWidget(m_grantsBox);
    m_tree->setObjectName(u"permissionTree"_s);
    m_tree->setAccessibleName(u"权限设定"_s);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    auto *grantsLayout = new QVBoxLayout(m_grantsBox);
    grantsLayout->addWidget(m_tree);

    QHBoxLayout *buttons = makeConfirmButtons([this] { confirm(); });

    auto *left = new QVBoxLayout;
    left->addLayout(form);
    left->addStretch();
    left->addLayout(buttons);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addWidget(m_grantsBox, 1);
    contentLayout()->addLayout(columns);
    resize(640, 480);

    // Connected before the combos are filled, so inserting the first employee already fires
    // employeeChosen(0). The -1 resets below undo that before fill() makes its own choice.
    connect(m_employeeCombo, &QComboBox::currentIndexChanged, this,
            &TSysUerManagerInfoForm::employeeChosen);

    // A database error is shown but does not stop the dialog. It opens with whatever lists were
    // read before the throw, possibly none.
    try {
        UserAccounts accounts(m_ctx.db);
        m_employees = accounts.employees();
        m_nodes = accounts.permissionTree();
        for (const DictEntry &d : Dictionary(m_ctx.db).entries(Dict::Department))
            m_deptCombo->addItem(d.name, d.code);
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    for (const EmployeeChoice &e : m_employees)
        m_employeeCombo->addItem(e.name, e.code);
    m_employeeCombo->setCurrentIndex(-1);
    m_deptCombo->setCurrentIndex(-1);
    buildTree();
    fill();
}

void TSysUerManagerInfoForm::buildTree()
{
    // The lambda calls itself through this std::function, which is why it is not declared auto.
    const std::function<void(QTreeWidgetItem *, const MenuNode &)> add =
        [&add](QTreeWidgetItem *item, const MenuNode &node) {
            item->setText(0, node.caption);
            item->setData(0, kNodeIdRole, node.id);
            item->setData(0, kNodeKeyRole, node.key);
            // With AutoTristate, ticking a parent ticks its children, and a parent shows Checked,
            // PartiallyChecked or Unchecked from them.
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
            item->setCheckState(0, Qt::Unchecked);
            for (const MenuNode &child : node.children)
                add(new QTreeWidgetItem(item), child);
        };
    for (const MenuNode &node : m_nodes)
        add(new QTreeWidgetItem(m_tree), node);
    // Only the first top-level branch starts expanded; an empty tree is left alone.
    if (m_tree->topLevelItemCount() > 0)
        m_tree->topLevelItem(0)->setExpanded(true);
}

void TSysUerManagerInfoForm::fill()
{
    // A new account has no stored data, so fill only picks the first employee and focuses the
    // name.
    if (isAdd()) {
        // The first employee, and with it that employee's department.
        if (m_employeeCombo->count() > 0)
            m_employeeCombo->setCurrentIndex(0);
        m_nameEdit->setFocus();
        return;
    }

    // A failed read or an empty result leaves every field blank and every node unticked.
    std::optional<UserAccount> account;
    try {
        account = UserAccounts(m_ctx.db).account(m_accountId);
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    if (!account)
        return;
    m_nameEdit->setText(account->loginName);
    m_memoEdit->setText(account->memo);
    // The employee first: choosing one sets the department, which the
    // account's own department then overrides.
    m_employeeCombo->setCurrentIndex(m_employeeCombo->findData(account->employeeCode));
    m_deptCombo->setCurrentIndex(m_deptCombo->findData(account->deptCode));

    const bool admin = UserAccounts::isAdmin(account->loginName);
    QSet<int> ticked;
    if (admin) {
        // admin passes every gate: show every node ticked, and unchangeable.
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
            forEachItem(m_tree->topLevelItem(i), [&ticked](QTreeWidgetItem *it) {
                ticked.insert(it->data(0, kNodeIdRole).toInt());
            });
    } else {
        // The stored grants become the set of node IDs to tick.
        ticked = TickedNodes(m_nodes, account->grants);
    }
    // Leaves carry the state; nodes with children follow them.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        forEachItem(m_tree->topLevelItem(i), [&ticked](QTreeWidgetItem *it) {
            // Only leaves are set here. AutoTristate then derives each parent's state, so a
            // parent's own ID in ticked has no effect: a parent with one of two leaves ticked
            // shows partly ticked.
            if (it->childCount() == 0)
                it->setCheckState(0, ticked.contains(it->data(0, kNodeIdRole).toInt())
                                         ? Qt::Checked
                                         : Qt::Unchecked);
        });

    // For admin the name and the whole grants box are locked. Password, employee, department and
    // memo stay editable, and focus goes to the password.
    m_nameEdit->setEnabled(!admin);
    m_grantsBox->setEnabled(!admin);
    (admin ? m_passwordEdit : m_nameEdit)->setFocus();
}

void TSysUerManagerInfoForm::employeeChosen(int index)
{
    // Ignores -1 from a cleared combo and any index past the employee list.
    if (index < 0 || index >= m_employees.size())
        return;
    // If the employee's department is not in the combo, findData gives -1 and the department is
    // cleared.
    m_deptCombo->setCurrentIndex(m_deptCombo->findData(m_employees.at(index).dept));
}

QSet<int> TSysUerManagerInfoForm::tickedNodes() const
{
    QSet<int> ticked;
    // Parents that AutoTristate shows as fully ticked are collected along with their leaves.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        forEachItem(m_tree->topLevelItem(i), [&ticked](QTreeWidgetItem *it) {
            // A partly ticked node is not granted.
            if (it->checkState(0) == Qt::Checked)
                ticked.insert(it->data(0, kNodeIdRole).toInt());
        });
    return ticked;
}

QTreeWidgetItem *TSysUerManagerInfoForm::itemOfNode(const QString &nodeKey) const
{
    QTreeWidgetItem *found = nullptr;
    // Returns the first match in pre-order. The inner walk still visits the rest of that branch,
    // but the !found test keeps the first match.
    for (int i = 0; i < m_tree->topLevelItemCount() && !found; ++i)
        forEachItem(m_tree->topLevelItem(i), [&](QTreeWidgetItem *it) {
            if (!found && it->data(0, kNodeKeyRole).toString() == nodeKey)
                found = it;
        });
    return found;
}

void TSysUerManagerInfoForm::confirm()
{
    UserAccountInput input;
    input.loginName = m_nameEdit->text();
    input.password = m_passwordEdit->text();
    input.repeat = m_repeatEdit->text();
    input.memo = m_memoEdit->text();
    input.employeeCode = m_employeeCombo->currentData().toString();
    input.deptCode = m_deptCombo->currentData().toString();
    input.tickedNodes = tickedNodes();

    // An m_accountId of 0 asks save to insert. On success it yields the stored ID, which
    // accountId() then reports.
    const Result<qint64> saved = UserAccounts(m_ctx.db).save(m_accountId, input);
    if (!saved) {
        MessageBox::error(this, saved.message);
        // Only name, password and repeat errors move the focus; errors on other fields just show
        // the message.
        QLineEdit *field = saved.field == u"name"       ? m_nameEdit
                           : saved.field == u"password" ? m_passwordEdit
                           : saved.field == u"repeat"   ? m_repeatEdit
                                                        : nullptr;
        if (field) {
            field->setFocus();
            field->selectAll();
        }
        return;
    }
    m_accountId = *saved;
    accept();
}

} // namespace velora
