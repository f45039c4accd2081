#include "ui/cashier/ygcx_form.h"

#include "core/staff/department_service.h"
#include "core/staff/employee_service.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

constexpr int DepartmentRole = Qt::UserRole;
constexpr int CodeRole = Qt::UserRole;

QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

QPushButton *button(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setAccessibleName(caption);
    b->setAutoDefault(false);
    b->setMinimumWidth(80);
    return b;
}

} // namespace

TYGCXForm::TYGCXForm(UiContext &ctx, QWidget *parent) : TBaseForm(parent)
{
    setObjectName(u"TYGCXForm"_s);
    setWindowTitle(u"员工查询"_s);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(u"departmentTree"_s);
    m_tree->setAccessibleName(u"部门"_s);
    m_tree->setHeaderHidden(true);
    m_tree->setFixedWidth(180);
    auto *root = new QTreeWidgetItem(m_tree, {u"全部类别"_s});
    root->setData(0, DepartmentRole, QString());
    try {
        for (const Department &d : DepartmentService(ctx.db).list()) {
            auto *node = new QTreeWidgetItem(root, {u"编码："_s + d.code + u" "_s + d.name});
            node->setData(0, DepartmentRole, d.code);
        }
        m_employees = EmployeeService(ctx.db, ctx.clock).list();
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    m_tree->expandAll();

    m_search = new QLineEdit(this);
    m_search->setAccessibleName(u"员工编码："_s);
    m_search->installEventFilter(this);
    auto *searchLabel = new QLabel(u"员工编码："_s, this);
    searchLabel->setBuddy(m_search);
    QPushButton *query = button(u"查询"_s, this);
    connect(query, &QPushButton::clicked, this, &TYGCXForm::search);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(query);

    m_grid = new QTableWidget(0, 5, this);
    m_grid->setObjectName(u"employeeGrid"_s);
    m_grid->setAccessibleName(u"员工"_s);
    m_grid->setHorizontalHeaderLabels(
        {u"员工编码"_s, u"员工姓名"_s, u"性别"_s, u"部门"_s, u"职务"_s});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(24);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto *right = new QVBoxLayout;
    right->addLayout(searchRow);
    right->addWidget(m_grid, 1);
    auto *body = new QHBoxLayout;
    body->addWidget(m_tree);
    body->addLayout(right, 1);
    contentLayout()->addLayout(body, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *ok = button(u"确定"_s, this);
    QPushButton *quit = button(u"退出"_s, this);
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    contentLayout()->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TYGCXForm::choose);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { choose(); });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (item)
            showEmployees(item->data(0, DepartmentRole).toString(), QString());
    });

    showEmployees(QString(), QString());
    resize(720, 460);
    m_search->setFocus();
}

bool TYGCXForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            search();
            return true;
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

void TYGCXForm::search()
{
    showEmployees(QString(), m_search->text().trimmed());
    if (m_grid->rowCount() > 0) {
        m_grid->selectRow(0);
        m_grid->setFocus();
    }
}

void TYGCXForm::showEmployees(const QString &department, const QString &code)
{
    QList<int> rows;
    for (int r = 0; r < m_employees.rowCount(); ++r) {
        const QString bm = m_employees.value(r, u"BM").toString();
        if (!department.isEmpty() && m_employees.value(r, u"YBM").toString() != department)
            continue;
        if (!code.isEmpty() && !bm.contains(code, Qt::CaseInsensitive))
            continue;
        rows << r;
    }
    // Newest code first, as the employee list.
    std::stable_sort(rows.begin(), rows.end(), [this](int a, int b) {
        return m_employees.value(a, u"BM").toString() > m_employees.value(b, u"BM").toString();
    });
    m_grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const Record e = m_employees.record(rows.at(i));
        QTableWidgetItem *codeCell = cell(e.value(u"BM"_s).toString());
        codeCell->setData(CodeRole, e.value(u"BM"_s).toString());
        m_grid->setItem(i, 0, codeCell);
        m_grid->setItem(i, 1, cell(e.value(u"NAME"_s).toString()));
        m_grid->setItem(i, 2, cell(e.value(u"YSEX_C"_s).toString()));
        m_grid->setItem(i, 3, cell(e.value(u"YBM_C"_s).toString()));
        m_grid->setItem(i, 4, cell(e.value(u"YZW_C"_s).toString()));
    }
    m_grid->resizeColumnsToContents();
}

void TYGCXForm::choose()
{
    const int row = m_grid->currentRow();
    if (row < 0 || !m_grid->item(row, 0))
        return;
    m_chosen = m_grid->item(row, 0)->data(CodeRole).toString();
    accept();
}

QString ChooseEmployee(UiContext &ctx, QWidget *parent)
{
    TYGCXForm form(ctx, parent);
    form.exec();
    return form.chosenCode();
}

} // namespace velora
