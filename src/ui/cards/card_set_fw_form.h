#pragma once

#include "core/cards/card_type_service.h"
#include "ui/widgets/tree_picker_form.h"

#include <QStringList>

#include <functional>

QT_BEGIN_NAMESPACE
class QLineEdit;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// "服务项目选择": picks services (category tree, pinyin filter, several rows
// at once) that become counted items, of a card type or of a member. "确认"
// (or a double click) hands the selected services to the owner's store, which
// adds those not there yet, and closes.
class TCardSetFWForm : public TTreePickerForm
{
    Q_OBJECT

public:
    // Stores the chosen service codes; how many were added, or why none.
    using Store = std::function<Result<int>(const QStringList &serviceCodes)>;

    // Counted items of the card type `cardCode`.
    TCardSetFWForm(UiContext &ctx, const QString &cardCode, QWidget *parent = nullptr);
    TCardSetFWForm(UiContext &ctx, Store store, QWidget *parent = nullptr);

    // How many counted items "确认" added.
    int addedCount() const { return m_added; }

    QLineEdit *filter() const { return m_filter; }

    void confirm(); // "确认"

private:
    void listServices(const QString &category, const QString &pinyin);

    CardTypeService m_service;
    Store m_store;
    int m_added = 0;
    QLineEdit *m_filter = nullptr;
};

} // namespace velora
