#pragma once

#include "core/dictionary/dictionary.h"
#include "ui/widgets/base_form.h"

QT_BEGIN_NAMESPACE
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
QT_END_NAMESPACE

namespace velora {

class InPlaceGridEdits;
struct UiContext;

// "数据字典管理": the six user-maintained code lists. The tree chooses the
// category, the grid edits its entries in place; every rule (next code,
// required fields, repeated codes) is Dictionary's.
class TDataDictionaryForm : public TBaseForm
{
    Q_OBJECT

public:
    explicit TDataDictionaryForm(UiContext &ctx, QWidget *parent = nullptr);

    int currentCategory() const { return m_dlb; }
    QTreeWidget *tree() const { return m_tree; }
    QTableWidget *grid() const { return m_grid; }

    void addEntry();    // "增加"
    void deleteEntry(); // "删除"
    // "保存": stores the current row when it holds an edit; false (after the
    // refusal was shown) when the dictionary refused it.
    bool saveCurrent();

protected:
    // Closing (by "退出", the title bar or Escape) with a pending edit asks
    // "是否保存"; a refused edit keeps the window open.
    void done(int result) override;

private:
    enum Column { CodeColumn = 0, NameColumn = 1 };

    void selectCategory(int dlb);
    void markNode(int dlb);
    void nodeClicked(QTreeWidgetItem *item);
    void load(qint64 currentId = 0);
    void currentRowChanged(int row, int previousRow);

    // A row is pending once the user changed one of its cells; an appended
    // row nobody typed into is dropped rather than stored.
    qint64 rowId(int row) const;
    bool storeRow(int row);
    // Stores the pending row, if any; false (refusal shown, row made current)
    // when the dictionary refused it.
    bool storePending();
    void dropUntouchedNewRows();

    Dictionary m_dict;
    InPlaceGridEdits *m_edits = nullptr;
    int m_dlb = 0;
    bool m_loading = false;

    QTreeWidget *m_tree = nullptr;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_exitButton = nullptr;
};

} // namespace velora
