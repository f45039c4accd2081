#pragma once

#include "core/base/result.h"
#include "core/db/database.h"
#include "ui/widgets/base_form.h"

#include <QList>
#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// The list-plus-editor pattern of the program: a grid of rows with the
// buttons "增加", "修改", "删除", "打印", "退出" (any subset, plus a window's
// own), double click edits, "删除" asks "是否删除这条记录" first, "打印" uses
// the list print layout. A window supplies the rows, the editor and the delete.
class TListEditForm : public TBaseForm
{
    Q_OBJECT

public:
    // Money shows an amount with two decimals ("38.00"); Number a factor,
    // percent or other decimal as short as it is exact ("0.85", "12").
    enum class Format { Text, Money, Number, Integer, Flag, Date, DateTime };
    struct Column
    {
        QString key;   // column name in the row
        QString title; // caption in the grid
        Format format = Format::Text;
        int width = 0; // 0: fit the contents
    };
    enum Button { Add = 1, Edit = 2, Delete = 4, Print = 8, Exit = 16, Standard = 31 };

    explicit TListEditForm(UiContext &ctx, QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    QStandardItemModel *model() const { return m_model; }
    // The row under the cursor; empty when the list is empty.
    Row currentRow() const;
    int rowCount() const;
    // The button with that caption, or null.
    QPushButton *button(const QString &caption) const;

    // Reads the rows again and keeps the cursor on the same key when it is
    // still there. A database error is shown and leaves the list empty.
    void reload();
    // Moves the cursor to the row whose key column has the value.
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
    // Left of the grid (a category tree, say) and beneath it (a footer).
    QHBoxLayout *bodyLayout() const { return m_bodyLayout; }
    void setFooterText(const QString &text);

    virtual Rows loadRows() = 0;
    // Opens the editor; true when it stored something (the list is then reloaded).
    virtual bool openEditor(bool isAdd, const Row &current) = 0;
    // Deletes the row after the question was answered Yes.
    virtual Result<void> removeRow(const Row &current) = 0;
    // Column that identifies a row (kept across reloads).
    virtual QString keyColumn() const { return QStringLiteral("ID"); }
    // Called after every reload (footers, counts).
    virtual void afterReload() {}
    // Text and colour of one cell; the default formats by the column's format.
    virtual QString cellText(const Column &column, const Row &row) const;

    UiContext &context() const { return m_ctx; }

private:
    UiContext &m_ctx;
    QList<Column> m_columns;
    Rows m_rows;
    QTableView *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    QHBoxLayout *m_bodyLayout = nullptr;
    QHBoxLayout *m_buttonLayout = nullptr;
    QLabel *m_footer = nullptr;
};

} // namespace velora
