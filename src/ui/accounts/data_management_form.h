#pragma once

#include "core/accounts/treatment_records.h"
#include "ui/widgets/base_form.h"

#include <QHash>

#include <optional>
#include <utility>

QT_BEGIN_NAMESPACE
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;
QT_END_NAMESPACE

namespace velora {

class OptionalDateEdit;
class TableModel;
struct UiContext;

// "烫发资料管理" and "染发资料管理": the perm or hair-dye records kept per
// customer, a list of them beside the editor of the current one. "增加"
// stores a new row at once and stays off until "保存"; the customer type of
// that row may be chosen until then. A member's name, telephone, sex and QQ
// come from the card number by "查"; a walk-in customer's are typed.
// Leaving a record with changes not stored asks whether to store them.
class TDataManagementForm : public TBaseForm
{
    Q_OBJECT

public:
    TDataManagementForm(UiContext &ctx, TreatmentKind kind, QWidget *parent = nullptr);

    TreatmentKind kind() const { return m_kind; }
    QTableView *grid() const { return m_grid; }
    TableModel *model() const { return m_model; }
    // The editor input of a column of the table ("KH_NAME", "TFCP", ...), or null.
    QWidget *field(const QString &column) const { return m_fields.value(column); }
    // The button with that caption, or null.
    QPushButton *button(const QString &caption) const;
    QComboBox *searchColumn() const { return m_searchColumn; }
    QLineEdit *searchValue() const { return m_searchValue; }
    // The ID of the record in the editor; 0 when there is none.
    qint64 currentId() const { return m_currentId; }
    // True while the editor holds changes not stored yet.
    bool isModified() const { return m_modified; }

    void addRecord();     // "增加"
    void deleteRecord();  // "删除"
    bool saveRecord();    // "保存"
    void moveTo(int row); // "首笔", "上笔", "下笔", "尾笔" and the list
    void search();        // "查询"
    // "查": the card holder's name, telephone, sex and QQ; false (after
    // saying why) when the card is not one in use.
    bool fillFromCard();

protected:
    // "退出", the title bar and Escape: changes not stored are asked about.
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The columns whose editor is a choice, and what it is chosen from.
    enum class Choice { Dictionary, Employee, Product };

    void buildEditor(QWidget *host);
    QWidget *buildSearchAndList(QWidget *host);
    QLineEdit *textField(const QString &column, int maxLength);
    QPlainTextEdit *notesField(const QString &column);
    QComboBox *choiceField(const QString &column, Choice choice, int dictionary = 0);
    QSpinBox *minutesField(const QString &column);
    void loadChoices();

    // Reads the list (everything, or what the search found) and puts the
    // editor on the record with that ID, else the first.
    void reload(qint64 keepId);
    void showRecord(qint64 id);
    void clearEditor();
    TreatmentRecord collect() const;
    // Before the editor leaves its record: true when it may (stored, or the
    // changes dropped on the user's word).
    bool settle();
    // Stores the editor's record; false (after saying why) when refused.
    bool store();
    void setModified(bool modified);
    void applyCustomerType();
    void updateButtons();
    int currentRow() const;
    void selectRow(int row);

    UiContext &m_ctx;
    TreatmentKind m_kind;
    TreatmentRecords m_records;

    QTableView *m_grid = nullptr;
    TableModel *m_model = nullptr;
    QComboBox *m_searchColumn = nullptr;
    QLineEdit *m_searchValue = nullptr;
    // The last search, kept while the list is read again after a change.
    std::optional<std::pair<TreatmentRecords::SearchKey, QString>> m_search;

    QHash<QString, QWidget *> m_fields; // column → editor input
    QHash<QString, QPushButton *> m_buttons;
    QComboBox *m_type = nullptr;
    QLineEdit *m_cardNo = nullptr;
    QPushButton *m_lookup = nullptr;
    QLineEdit *m_treated = nullptr; // TF_DATE, stamped by "保存"
    OptionalDateEdit *m_nextVisit = nullptr;
    QDoubleSpinBox *m_price = nullptr;
    QWidget *m_editor = nullptr;

    TreatmentRecord m_loaded;
    qint64 m_currentId = 0;
    // The row "增加" stored and "保存" has not yet: its customer type may be
    // chosen, and "增加" waits for it.
    qint64 m_addedId = 0;
    bool m_modified = false;
    bool m_loading = false;
};

} // namespace velora
