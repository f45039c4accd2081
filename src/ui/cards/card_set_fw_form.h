#pragma once

#include "core/cards/card_type_service.h"
#include "ui/widgets/base_form.h"

QT_BEGIN_NAMESPACE
class QLineEdit;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// "服务项目选择": picks the services that become counted items of one card
// type. "确认" (or a double click) adds the selected services the type does
// not have yet and closes.
class TCardSetFWForm : public TBaseForm
{
    Q_OBJECT

public:
    TCardSetFWForm(UiContext &ctx, const QString &cardCode, QWidget *parent = nullptr);

    // How many counted items "确认" added.
    int addedCount() const { return m_added; }

    QTreeWidget *tree() const { return m_tree; }
    QTableWidget *grid() const { return m_grid; }
    QLineEdit *filter() const { return m_filter; }

    void confirm(); // "确认"

private:
    void listServices(const QString &category, const QString &pinyin);
    void nodeClicked(QTreeWidgetItem *item);

    CardTypeService m_service;
    QString m_cardCode;
    int m_added = 0;
    QTreeWidget *m_tree = nullptr;
    QTableWidget *m_grid = nullptr;
    QLineEdit *m_filter = nullptr;
};

} // namespace velora
