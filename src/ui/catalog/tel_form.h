#pragma once

#include "ui/widgets/base_form.h"

QT_BEGIN_NAMESPACE
class QModelIndex;
class QStandardItemModel;
class QTableView;
QT_END_NAMESPACE

namespace velora {

class InPlaceGridEdits;
struct UiContext;

// "常用电话号码设定": the phone book, edited in place in its grid. A changed
// row is stored when the cursor leaves it and by "保存"; closing the window
// with a row not stored yet asks "是否保存". The columns fit their content.
class TTelForm : public TBaseForm
{
    Q_OBJECT
public:
    explicit TTelForm(UiContext &ctx, QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    QStandardItemModel *model() const { return m_model; }

    void appendRow();
    void deleteRow();
    void saveRow();

protected:
    // "退出", the title bar and Escape all come here.
    void done(int result) override;

private:
    void reload(qint64 keepId = 0);
    // Stores one grid row; false (after showing why) when it could not.
    bool storeRow(int row);
    bool storePending();
    void rowLeft(const QModelIndex &current, const QModelIndex &previous);

    UiContext &m_ctx;
    QTableView *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    InPlaceGridEdits *m_edits = nullptr;
    bool m_loading = false;
};

} // namespace velora
