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

// "礼品设置": the gift catalogue, edited in place in its grid ("名称",
// "价格", "兑换积分", "库存"). "添加" appends an empty row, "保存" stores the
// current row, "删除" asks "是否删除这条记录" and deletes it, "退出" closes. A
// changed row is also stored when the cursor leaves it; closing with a row
// not stored yet asks "是否保存". Every rule is GiftCatalogue's.
class TGiftSetForm : public TBaseForm
{
    Q_OBJECT
public:
    explicit TGiftSetForm(UiContext &ctx, QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    QStandardItemModel *model() const { return m_model; }

    void appendRow(); // "添加"
    void saveRow();   // "保存"
    void deleteRow(); // "删除"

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
