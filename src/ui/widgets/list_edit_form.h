#pragma once

#include "core/base/result.h"
#include "core/db/database.h"
#include "ui/widgets/base_form.h"
#include "ui/widgets/table_model.h"

#include <QList>
#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableView;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// The list-plus-editor pattern of the program: a grid of rows with the
// buttons "增加", "修改", "删除", "打印", "退出" (any subset, plus a window's
// own), double click edits, "删除" asks "是否删除这条记录" first, "打印" uses
// the list print layout. A window supplies the rows, the editor and the delete.
// The grid shows them through one TableModel, reset in one go on every
// reload; rows from a cursor are read as the grid scrolls.
class TListEditForm : public TBaseForm
{
    Q_OBJECT

public:
    using Format = TableModel::Format;
    using Column = TableModel::Column;
    enum Button { Add = 1, Edit = 2, Delete = 4, Print = 8, Exit = 16, Standard = 31 };

    explicit TListEditForm(UiContext &ctx, QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    TableModel *model() const { return m_model; }
    // The row under the cursor; empty when the list is empty.
    Record currentRow() const;
    // The rows read so far: all of them when loadRows() gave a complete table.
    int rowCount() const;
    // The button with that caption, or null.
    QPushButton *button(const QString &caption) const;

    // Reads the rows again and keeps the cursor on the same key when it is
    // still there. A database error is shown and leaves the list empty.
    void reload();
    // Moves the cursor to the row whose key column has the value, reading on
    // through a cursor until the row turns up.
    bool selectKey(const QVariant &key);

    void addRecord();
    void editRecord();
    void deleteRecord();
    void printList();

signals:
    void currentRowChanged();

protected:
    void setColumns(const QList<Column> &columns);
    // The standard buttons, in the standard order, at the end of the button row.
    void addStandardButtons(int which = Standard);
    QPushButton *addButton(const QString &caption, std::function<void()> onClick);
    // A further row of buttons under the first, for a window with more
    // operations than one row holds; addButton(row, ...) fills it.
    QHBoxLayout *addButtonRow();
    QPushButton *addButton(QHBoxLayout *row, const QString &caption, std::function<void()> onClick);
    // Left of the grid (a category tree, say) and beneath it (a footer).
    QHBoxLayout *bodyLayout() const { return m_bodyLayout; }
    void setFooterText(const QString &text);

    // The rows to list: a complete Table (it converts), or a cursor for a
    // list that may be long. May throw DbError.
    virtual TableCursor loadRows() = 0;
    // Opens the editor; true when it stored something (the list is then reloaded).
    virtual bool openEditor(bool isAdd, const Record &current) = 0;
    // Deletes the row after the question was answered Yes.
    virtual Result<void> removeRow(const Record &current) = 0;
    // Column that identifies a row (kept across reloads).
    virtual QString keyColumn() const { return QStringLiteral("ID"); }
    // Called after every reload (footers, counts).
    virtual void afterReload() {}

    UiContext &context() const { return m_ctx; }

private:
    UiContext &m_ctx;
    QTableView *m_grid = nullptr;
    TableModel *m_model = nullptr;
    QHBoxLayout *m_bodyLayout = nullptr;
    QHBoxLayout *m_buttonLayout = nullptr;
    QLabel *m_footer = nullptr;
};

} // namespace velora
