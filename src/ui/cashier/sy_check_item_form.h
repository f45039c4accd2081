#pragma once

#include "core/catalog/catalog_item.h"
#include "core/db/table.h"
#include "ui/widgets/tree_picker_form.h"

#include <QStringList>

QT_BEGIN_NAMESPACE
class QLineEdit;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// The cashier's item pickers: a category tree ("全部类别" and its
// categories), the items of the chosen category or of the typed pinyin code
// ("录入拼音简码过滤："), several rows at once. "确认" or a double click closes
// with the selected items' codes in the order they were selected; "退出"
// closes with none. Disabled items are listed and can be chosen.
class TSYCheckItemForm : public TTreePickerForm
{
    Q_OBJECT

public:
    // The codes chosen with "确认"; empty after "退出".
    QStringList chosenCodes() const { return m_chosen; }

    QLineEdit *filter() const { return m_filter; }

    void confirm(); // "确认"
    // Selects the listed item with this code (added to the selection).
    bool selectCode(const QString &code);

protected:
    TSYCheckItemForm(UiContext &ctx, ItemKind kind, const QString &caption,
                     QWidget *parent = nullptr);

private:
    void showItems(const QString &category, const QString &pinyin);

    Table m_items; // the whole catalogue of the kind, read once
    QStringList m_chosen;
    QLineEdit *m_filter = nullptr;
};

} // namespace velora
