/*
 * Keeps perm or dye treatment records, chosen by the kind given at construction: a searchable list
 * on the left, an editor for the current record on the right, and a tool bar to add, delete, store
 * and step through records. reload reads the list through TreatmentRecords into a TableModel
 * cursor, picks a row by ID and hands that ID to showRecord, which fills the fields kept in
 * m_fields under their column names. collect turns the fields back into a TreatmentRecord,
 * starting from m_loaded so that values without a field are kept. m_loading is raised whenever the
 * code itself fills widgets or moves the selection, so those changes neither mark the record
 * modified nor trigger the grid's row handling. settle must come before any move, search, add or
 * close; m_addedId marks the record "增加" created until it is stored or deleted.
 */
#include "ui/accounts/data_management_form.h"

#include "core/base/date_time.h"
#include "core/catalog/catalog_items.h"
#include "core/dictionary/dictionary.h"
#include "core/staff/employee_service.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/optional_date_edit.h"
#include "ui/widgets/table_model.h"
#include "ui/widgets/ui_context.h"
#include "ui/widgets/widget_amounts.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Marks an entry added to a choice only to show a stored code that is no
// longer listed (a deleted employee, say); it goes with the next record.
constexpr int kUnlistedRole = Qt::UserRole + 1;

// The captions that differ between the two kinds.
struct Captions
{
    QString window;
    QString expectation; // group of the customer's wishes
    QString treatment;   // group of the treatment itself
    QString treated;     // TF_DATE
    QString listDate;    // TF_DATE in the list
    QString price;       // JG
    QStringList timings; // DXTM, DXTM1, DXTM2
};

// Perm gets the perm captions; any other kind gets the dye captions, whose three timing labels are
// all the same.
Captions captionsOf(TreatmentKind kind)
{
    if (kind == TreatmentKind::Perm)
        return {u"烫发资料管理"_s,
                u"顾客预期烫发效果"_s,
                u"烫发信息"_s,
                u"烫发时间："_s,
                u"烫发日期"_s,
                u"烫发价格："_s,
                {u"中和定型时间："_s, u"一剂药水定型："_s, u"二剂药水定型："_s}};
    return {u"染发资料管理"_s,
            u"顾客预期染发效果"_s,
            u"染发信息"_s,
            u"染发时间："_s,
            u"染发日期"_s,
            u"染发价格："_s,
            {u"时间："_s, u"时间："_s, u"时间："_s}};
}

// True only for a key press of Return or keypad Enter with no modifier apart from the keypad flag,
// so Shift+Enter or Ctrl+Enter pass through untouched.
bool isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void dropUnlisted(QComboBox *box)
{
    // Walks backwards so that removing an entry does not shift the indexes still to be checked.
    for (int i = box->count() - 1; i >= 0; --i) {
        if (box->itemData(i, kUnlistedRole).toBool())
            box->removeItem(i);
    }
}

// Shows the entry of a stored code; a code no entry has is shown as it is,
// so that storing the record again keeps it.
void showCode(QComboBox *box, const QString &code)
{
    // The entries added for the previous record go first, so after this call a box holds at most
    // one unlisted entry.
    dropUnlisted(box);
    int index = box->findData(code);
    // An empty code matches the empty entry that loadChoices gives every box but the customer
    // type; on that box nothing matches and the index stays -1. A code that is no longer listed,
    // such as "E07" for a removed designer, becomes an entry whose text and data are both "E07".
    if (index < 0 && !code.isEmpty()) {
        box->addItem(code, code);
        index = box->count() - 1;
        box->setItemData(index, true, kUnlistedRole);
    }
    box->setCurrentIndex(index);
}

QString chosenCode(const QComboBox *box, const QString &stored)
{
    // A box with nothing chosen (index -1, as on the customer type after an empty code) hands back
    // the stored value rather than an empty string.
    return box->currentIndex() < 0 ? stored : box->currentData().toString();
}

QString textOf(const QWidget *w)
{
    // Only line edits and plain-text edits carry text here; any other widget, or a null one, reads
    // as empty.
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (const auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return e->toPlainText();
    return {};
}

void setTextOf(QWidget *w, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(text);
        // Putting the cursor back at the start shows the beginning of a long value instead of its
        // end.
        e->setCursorPosition(0);
    } else if (auto *e = qobject_cast<QPlainTextEdit *>(w)) {
        e->setPlainText(text);
    }
}

} // namespace

TDataManagementForm::TDataManagementForm(UiContext &ctx, TreatmentKind kind, QWidget *parent)
    : TBaseForm(parent), m_ctx(ctx), m_kind(kind), m_records(ctx.db, ctx.clock, kind)
{
    setObjectName(u"TDataManagementForm"_s);
    const Captions captions = captionsOf(kind);
    setWindowTitle(captions.window);

    // The operations, as a tool bar across the top.
    auto *tools = new QHBoxLayout;
    // Each button is stored in m_buttons under its caption, which updateButtons and button() use
    // to find it; auto-default is off so that Enter in a field does not click it.
    const auto tool = [this, tools](const QString &caption, std::function<void()> onClick) {
        auto *b = new QPushButton(caption, this);
        b->setAccessibleName(caption);
        b->setObjectName(caption);
        b->setAutoDefault(false);
        b->setMinimumWidth(64);
        connect(b, &QPushButton::clicked, this, [onClick = std::move(onClick)] { onClick(); });
        tools->addWidget(b);
        m_buttons.insert(caption, b);
    };
    tool(u"增加"_s, [this] { addRecord(); });
    tool(u"删除"_s, [this] { deleteRecord(); });
    tool(u"保存"_s, [this] { saveRecord(); });
    tools->addSpacing(16);
    tool(u"首笔"_s, [this] { moveTo(0); });
    // currentRow is -1 when nothing is selected; moveTo rejects any row outside the list, so these
    // steps do nothing at either end.
    tool(u"上笔"_s, [this] { moveTo(currentRow() - 1); });
    tool(u"下笔"_s, [this] { moveTo(currentRow() + 1); });
    tool(u"尾笔"_s, [this] {
        // The last row of a list still being read is the last in the database.
        while (m_model->canFetchMore({}))
            m_model->fetchMore({});
        moveTo(m_model->rowCount() - 1);
    });
    tools->addStretch(1);
    // reject goes through done, which asks about unsaved edits first.
    tool(u"退出"_s, [this] { reject(); });
    contentLayout()->addLayout(tools);

    auto *body = new QHBoxLayout;
    body->addWidget(buildSearchAndList(this));
    m_editor = new QWidget(this);
    m_editor->setObjectName(u"editor"_s);
    buildEditor(m_editor);
    body->addWidget(m_editor, 1);
    contentLayout()->addLayout(body, 1);

    // Enter on the last field stores the record.
    setConfirmButton(m_buttons.value(u"保存"_s));

    // The choices are filled before the first record is shown, because showRecord selects codes in
    // the boxes, and an empty box would turn every stored code into an unlisted entry.
    loadChoices();
    reload(0);
    resize(1120, 720);
    m_grid->setFocus();
}

QWidget *TDataManagementForm::buildSearchAndList(QWidget *host)
{
    auto *panel = new QWidget(host);
    panel->setObjectName(u"listPanel"_s);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *bar = new QHBoxLayout;
    m_searchColumn = new QComboBox(panel);
    m_searchColumn->setAccessibleName(u"查询条件"_s);
    using Key = TreatmentRecords::SearchKey;
    // The item data is the SearchKey as an int, which search() casts back.
    m_searchColumn->addItem(u"顾客会员卡号"_s, int(Key::CardNo));
    m_searchColumn->addItem(u"顾客姓名"_s, int(Key::Name));
    m_searchColumn->addItem(u"顾客手机号码"_s, int(Key::Phone));
    // Searching by name is the default.
    m_searchColumn->setCurrentIndex(1);
    m_searchValue = new QLineEdit(panel);
    m_searchValue->setAccessibleName(u"查询内容"_s);
    m_searchValue->setMaxLength(50);
    m_searchValue->setPlaceholderText(u"为空时列出全部"_s);
    // The form filters this field's keys so that Enter runs the search.
    m_searchValue->installEventFilter(this);
    auto *find = new QPushButton(u"查询"_s, panel);
    find->setAccessibleName(u"查询"_s);
    find->setAutoDefault(false);
    connect(find, &QPushButton::clicked, this, [this] { search(); });
    m_buttons.insert(u"查询"_s, find);
    bar->addWidget(m_searchColumn);
    bar->addWidget(m_searchValue, 1);
    bar->addWidget(find);
    layout->addLayout(bar);

    m_model = new TableModel(this);
    m_model->setColumns({
        {u"KH_NAME"_s, u"顾客姓名"_s},
        {u"KH_TYPE_C"_s, u"顾客类型"_s},
        {u"TF_DATE"_s, captionsOf(m_kind).listDate, TableModel::Format::Date},
    });
    m_grid = new QTableView(panel);
    m_grid->setObjectName(u"recordGrid"_s);
    m_grid->setAccessibleName(captionsOf(m_kind).window);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->setDefaultSectionSize(24);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // A click moves the grid's current row before the editor may be left. The handler puts the
    // selection back on the previous row and leaves the decision to moveTo, which asks settle and
    // selects the clicked row only once the pending edits are stored or dropped.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                // selectRow and reload raise m_loading, so selections made by the code itself pass
                // through without bouncing back.
                if (m_loading || current.row() == previous.row())
                    return;
                // Back on the record in the editor until it may be left.
                m_loading = true;
                m_grid->setCurrentIndex(previous);
                m_loading = false;
                moveTo(current.row());
            });
    layout->addWidget(m_grid, 1);
    panel->setFixedWidth(340);
    return panel;
}

QLineEdit *TDataManagementForm::textField(const QString &column, int maxLength)
{
    auto *e = new QLineEdit(m_editor);
    e->setMaxLength(maxLength);
    connect(e, &QLineEdit::textChanged, this, [this] {
        if (!m_loading)
            setModified(true);
    });
    // m_fields maps column name to widget; showRecord, collect and clearEditor all work through
    // it, and buildEditor later names each widget after its column.
    m_fields.insert(column, e);
    return e;
}

QPlainTextEdit *TDataManagementForm::notesField(const QString &column)
{
    auto *e = new QPlainTextEdit(m_editor);
    e->setTabChangesFocus(true);
    e->setFixedHeight(56);
    connect(e, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            setModified(true);
    });
    m_fields.insert(column, e);
    return e;
}

QComboBox *TDataManagementForm::choiceField(const QString &column, Choice choice, int dictionary)
{
    auto *box = new QComboBox(m_editor);
    // These two properties are read back by loadChoices to decide what fills the box.
    box->setProperty("choice", int(choice));
    box->setProperty("dictionary", dictionary);
    connect(box, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            setModified(true);
    });
    m_fields.insert(column, box);
    return box;
}

QSpinBox *TDataManagementForm::minutesField(const QString &column)
{
    auto *b = new QSpinBox(m_editor);
    // Whole minutes up to 9999; showRecord casts the stored time to int to fit it.
    b->setRange(0, 9999);
    b->setSuffix(u" 分钟"_s);
    b->setAlignment(Qt::AlignRight);
    connect(b, &QSpinBox::valueChanged, this, [this] {
        if (!m_loading)
            setModified(true);
    });
    m_fields.insert(column, b);
    return b;
}

void TDataManagementForm::buildEditor(QWidget *host)
{
    const Captions captions = captionsOf(m_kind);
    const bool perm = m_kind == TreatmentKind::Perm;
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);

    // Three label-field pairs a row; a field may span several pairs. `place`
    // is what goes into the row when the field comes with more (a button).
    const auto put = [host](QGridLayout *grid, int row, int pair, const QString &caption,
                            QWidget *w, int pairs = 1, QWidget *place = nullptr) {
        auto *label = new QLabel(caption, host);
        label->setBuddy(w);
        w->setAccessibleName(caption);
        grid->addWidget(label, row, pair * 2, Qt::AlignRight | Qt::AlignVCenter);
        // The label sits in column pair*2 and the field spans pairs*2-1 columns after it. For
        // example, pairs 3 at pair 0 puts the label in column 0 and the field across columns 1 to
        // 5, the full row.
        grid->addWidget(place ? place : w, row, pair * 2 + 1, 1, pairs * 2 - 1);
    };
    QList<QGridLayout *> grids;
    // Each group is a QGroupBox whose field columns 1, 3 and 5 share the spare width equally; the
    // grid is remembered so the label columns can be aligned at the end.
    const auto group = [host, layout, &grids](const QString &caption) {
        auto *box = new QGroupBox(caption, host);
        auto *grid = new QGridLayout(box);
        grid->setHorizontalSpacing(6);
        for (int c : {1, 3, 5})
            grid->setColumnStretch(c, 1);
        layout->addWidget(box);
        grids << grid;
        return grid;
    };

    // The customer.
    QGridLayout *customer = group(u"顾客信息"_s);
    m_type = choiceField(u"KH_TYPE"_s, Choice::Dictionary, Dict::CustomerKind);
    // Runs only for changes the user makes. Switching to a type that is not a member type empties
    // the card number, then the read-only states follow the new type.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loading)
            return;
        // A walk-in customer has no card number.
        if (!m_records.isMemberType(m_type->currentData().toString()))
            m_cardNo->clear();
        applyCustomerType();
    });
    m_cardNo = textField(u"KH_CARDNO"_s, 50);
    m_cardNo->installEventFilter(this);
    m_lookup = new QPushButton(u"查"_s, host);
    m_lookup->setAccessibleName(u"查"_s);
    m_lookup->setAutoDefault(false);
    m_lookup->setFixedWidth(36);
    connect(m_lookup, &QPushButton::clicked, this, [this] { fillFromCard(); });
    m_buttons.insert(u"查"_s, m_lookup);
    auto *card = new QWidget(host);
    auto *cardLayout = new QHBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(2);
    cardLayout->addWidget(m_cardNo, 1);
    cardLayout->addWidget(m_lookup);
    put(customer, 0, 0, u"顾客类别："_s, m_type);
    // The label's buddy stays the line edit, while the cell holds the line edit and the lookup
    // button together.
    put(customer, 0, 1, u"会员卡号："_s, m_cardNo, 1, card);
    put(customer, 0, 2, u"顾客姓名："_s, textField(u"KH_NAME"_s, 50));
    put(customer, 1, 0, u"性别："_s, choiceField(u"KH_SEX"_s, Choice::Dictionary, Dict::Sex));
    put(customer, 1, 1, u"联系电话："_s, textField(u"KH_TEL"_s, 50));
    put(customer, 1, 2, u"QQ号码："_s, textField(u"QQ"_s, 50));
    // Perm and dye records differ in these fields; the columns not held in TreatmentRecord's named
    // members travel through its details map.
    if (perm) {
        put(customer, 2, 0, u"顾客发量："_s,
            choiceField(u"KH_FL"_s, Choice::Dictionary, Dict::HairVolume));
        put(customer, 2, 1, u"顾客发质："_s,
            choiceField(u"KH_FZ"_s, Choice::Dictionary, Dict::HairQuality));
    } else {
        put(customer, 2, 0, u"自然发色："_s, textField(u"KH_FS"_s, 50));
        put(customer, 2, 1, u"白发比例："_s, textField(u"KH_BF"_s, 50));
    }
    put(customer, 3, 0, u"其他说明："_s, textField(u"KH_SM"_s, 255), 3);

    // What the customer wishes for.
    QGridLayout *wishes = group(captions.expectation);
    if (perm) {
        put(wishes, 0, 0, u"发型效果："_s,
            choiceField(u"FXXG"_s, Choice::Dictionary, Dict::ExpectedStyle));
        put(wishes, 0, 1, u"头发卷度："_s,
            choiceField(u"TFJD"_s, Choice::Dictionary, Dict::CurlDegree));
    } else {
        put(wishes, 0, 0, u"头发色度："_s, textField(u"FXSD"_s, 50));
        put(wishes, 0, 1, u"头发色调："_s, textField(u"FXSDA"_s, 50));
    }
    put(wishes, 0, 2, u"其他："_s, textField(u"YQQT"_s, 255));

    // The treatment.
    QGridLayout *info = group(captions.treatment);
    // Read-only, so the treatment time can be seen but not typed.
    m_treated = new QLineEdit(host);
    m_treated->setReadOnly(true);
    m_treated->setToolTip(u"保存时记为当时的时间"_s);
    m_fields.insert(u"TF_DATE"_s, m_treated);
    m_nextVisit = new OptionalDateEdit(host);
    m_fields.insert(u"YY_DATE"_s, m_nextVisit);
    // Changes are tracked through the date edit's own line edit.
    connect(m_nextVisit->lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (!m_loading)
            setModified(true);
    });
    put(info, 0, 0, captions.treated, m_treated);
    put(info, 0, 1, u"下次预约日期："_s, m_nextVisit);
    if (perm)
        put(info, 0, 2, u"烫发类型："_s,
            choiceField(u"TFLX"_s, Choice::Dictionary, Dict::PermType));
    else
        put(info, 0, 2, u"染发类型："_s, choiceField(u"RFLX"_s, Choice::Dictionary, Dict::DyeType));
    put(info, 1, 0, u"设计师："_s, choiceField(u"SJ_MAN"_s, Choice::Employee));
    put(info, 1, 1, u"助理："_s, choiceField(u"ZL_MAN"_s, Choice::Employee));
    put(info, 1, 2, u"其他："_s, choiceField(u"QT_MAN"_s, Choice::Employee));
    if (perm) {
        put(info, 2, 0, u"烫发剂："_s, choiceField(u"TFCP"_s, Choice::Product));
        put(info, 2, 1, u"中和定型产品："_s, choiceField(u"DXCP"_s, Choice::Product));
    } else {
        put(info, 2, 0, u"染发产品："_s, choiceField(u"RFCP"_s, Choice::Product));
        put(info, 2, 1, u"其他："_s, textField(u"RFQT"_s, 255));
    }
    m_price = new QDoubleSpinBox(host);
    m_price->setDecimals(2);
    // A price with two decimals and no spin arrows; it is converted to and from the money type
    // with WidgetValue and MoneyOfWidget.
    m_price->setRange(0, 99999999.99);
    m_price->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_price->setAlignment(Qt::AlignRight);
    connect(m_price, &QDoubleSpinBox::valueChanged, this, [this] {
        if (!m_loading)
            setModified(true);
    });
    m_fields.insert(u"JG"_s, m_price);
    put(info, 2, 2, captions.price, m_price);
    // Each step of the treatment with its time.
    const QStringList steps = perm ? QStringList{u"TQCL"_s, u"TZCL"_s, u"THCL"_s}
                                   : QStringList{u"FGCL"_s, u"FZCL"_s, u"FWCL"_s};
    const QStringList stepCaptions =
        perm ? QStringList{u"烫前处理："_s, u"烫中处理："_s, u"烫后处理："_s}
             : QStringList{u"发根配比："_s, u"发中配比："_s, u"发尾配比："_s};
    const QStringList timings = {u"DXTM"_s, u"DXTM1"_s, u"DXTM2"_s};
    // Rows 3 to 5 each hold one step: its text across the first two pairs and its time in the
    // third.
    for (int i = 0; i < 3; ++i) {
        put(info, 3 + i, 0, stepCaptions.at(i), textField(steps.at(i), 255), 2);
        put(info, 3 + i, 2, captions.timings.at(i), minutesField(timings.at(i)));
    }
    put(info, 6, 0, u"其他说明："_s, notesField(perm ? u"TSM"_s : u"RSM"_s), 3);
    // How it went comes last: Enter there stores the record.
    put(info, 7, 0, u"顾客满意度："_s,
        choiceField(u"KH_MYD"_s, Choice::Dictionary, Dict::Satisfaction));
    put(info, 7, 1, u"检讨结果："_s, textField(u"JTJG"_s, 255), 2);
    layout->addStretch(1);

    // The groups' columns line up: every label column as wide as the widest label.
    int labelWidth = 0;
    // Only labels exist under the host at this point besides fields, so the widest caption of all
    // groups sets the width of every label column.
    for (const QLabel *l : host->findChildren<QLabel *>())
        labelWidth = qMax(labelWidth, l->sizeHint().width());
    for (QGridLayout *grid : std::as_const(grids)) {
        for (int c : {0, 2, 4})
            grid->setColumnMinimumWidth(c, labelWidth);
    }

    // Each field's object name is its column name.
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        it.value()->setObjectName(it.key());
}

void TDataManagementForm::loadChoices()
{
    QList<std::pair<QString, QString>> employees; // code, name
    QList<std::pair<QString, QString>> products;
    // A failed read is reported and whatever was read before the failure stays, so the boxes still
    // get their empty entry and any dictionary entries.
    try {
        for (const Record &r : EmployeeService(m_ctx.db, m_ctx.clock).list())
            employees.append({r.value(u"BM"_s).toString(), r.value(u"NAME"_s).toString()});
        // Listed newest code first; chosen from in code order.
        const Table items = CatalogItems(m_ctx.db, ItemKind::Product).list();
        for (int row = items.rowCount() - 1; row >= 0; --row)
            products.append(
                {items.value(row, u"BM").toString(), items.value(row, u"NAME").toString()});
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    const Dictionary dictionary(m_ctx.db);
    // Adding the first entry to an empty box changes its current index, which would otherwise mark
    // the record modified and run the customer type handler.
    m_loading = true;
    for (QWidget *w : std::as_const(m_fields)) {
        auto *box = qobject_cast<QComboBox *>(w);
        if (!box)
            continue;
        // Every choice but the customer type may be left open.
        if (box != m_type)
            box->addItem(QString(), QString());
        switch (Choice(box->property("choice").toInt())) {
        case Choice::Dictionary:
            // Each dictionary box reads its own entries, so a failing read can report once per
            // box.
            try {
                for (const DictEntry &e : dictionary.entries(box->property("dictionary").toInt()))
                    box->addItem(e.name, e.code);
            } catch (const DbError &e) {
                MessageBox::error(this, e.message());
            }
            break;
        case Choice::Employee:
            for (const auto &[code, name] : employees)
                box->addItem(name, code);
            break;
        case Choice::Product:
            for (const auto &[code, name] : products)
                box->addItem(name, code);
            break;
        }
    }
    m_loading = false;
}

QPushButton *TDataManagementForm::button(const QString &caption) const
{
    return m_buttons.value(caption);
}

int TDataManagementForm::currentRow() const
{
    const QModelIndex index = m_grid->currentIndex();
    // -1 when the grid has no current row.
    return index.isValid() ? index.row() : -1;
}

void TDataManagementForm::selectRow(int row)
{
    // m_loading keeps the grid's row handler from treating this as the user's click.
    m_loading = true;
    if (row >= 0)
        m_grid->setCurrentIndex(m_model->index(row, 0));
    else
        m_grid->setCurrentIndex({});
    m_loading = false;
}

void TDataManagementForm::reload(qint64 keepId)
{
    TableCursor rows;
    // On failure rows stays as it was default-constructed and is still handed to the model.
    try {
        rows = m_search ? m_records.search(m_search->first, m_search->second) : m_records.list();
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    m_loading = true;
    m_model->setCursor(std::move(rows));
    m_loading = false;
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_grid->resizeColumnToContents(c);
    // keepId 0, or an ID that is no longer listed (deleted, or outside the search), falls back to
    // the first row; an empty list gives -1, and showRecord(0) blanks the editor.
    int row = keepId != 0 ? m_model->findRow(u"ID", keepId) : -1;
    if (row < 0 && m_model->rowCount() > 0)
        row = 0;
    selectRow(row);
    showRecord(row >= 0 ? m_model->record(row).value(u"ID"_s).toLongLong() : 0);
}

void TDataManagementForm::moveTo(int row)
{
    if (row < 0 || row >= m_model->rowCount() || row == currentRow())
        return;
    // The ID is read before settle, because storing reloads the model and the row number may then
    // belong to another record. For example, with IDs 5, 4, 3 in rows 0 to 2 and edits pending, a
    // click on row 2 stores, reloads, finds ID 3 again and shows it.
    const qint64 id = m_model->record(row).value(u"ID"_s).toLongLong();
    if (!settle())
        return;
    // Storing may have read the list again.
    const int at = m_model->findRow(u"ID", id);
    // If the target record is no longer in the list, the list is read again on the record that is
    // in the editor.
    if (at < 0) {
        reload(m_currentId);
        return;
    }
    selectRow(at);
    showRecord(id);
}

void TDataManagementForm::clearEditor()
{
    m_loading = true;
    for (QWidget *w : std::as_const(m_fields)) {
        // An empty code drops unlisted entries and selects the empty entry, or nothing on the
        // customer type box.
        if (auto *box = qobject_cast<QComboBox *>(w))
            showCode(box, QString());
        else if (auto *spin = qobject_cast<QSpinBox *>(w))
            spin->setValue(0);
        else
            setTextOf(w, QString());
    }
    // The date edit and the price are cleared separately, since the loop's setTextOf does nothing
    // for a QDoubleSpinBox.
    m_nextVisit->setDate(std::nullopt);
    m_price->setValue(0);
    // What "增加" gives a new record when there is none to take it from.
    if (m_type->currentIndex() < 0 && m_type->count() > 0)
        m_type->setCurrentIndex(0);
    m_loading = false;
}

void TDataManagementForm::showRecord(qint64 id)
{
    std::optional<TreatmentRecord> loaded;
    // An ID of 0, or a failed load, leaves an empty editor with m_currentId 0, which disables the
    // editor and most buttons.
    if (id != 0) {
        try {
            loaded = m_records.load(id);
        } catch (const DbError &e) {
            MessageBox::error(this, e.message());
        }
    }
    clearEditor();
    // The full record is kept so that collect can start from it and keep any value that has no
    // field.
    m_loaded = loaded.value_or(TreatmentRecord{});
    m_currentId = loaded ? loaded->id : 0;
    if (loaded) {
        const TreatmentRecord &t = *loaded;
        m_loading = true;
        const auto text = [this](const QString &column, const QString &value) {
            QWidget *w = m_fields.value(column);
            if (auto *box = qobject_cast<QComboBox *>(w))
                showCode(box, value);
            else
                setTextOf(w, value);
        };
        text(u"KH_TYPE"_s, t.KH_TYPE);
        text(u"KH_NAME"_s, t.KH_NAME);
        text(u"KH_SEX"_s, t.KH_SEX);
        text(u"KH_TEL"_s, t.KH_TEL);
        text(u"QQ"_s, t.QQ);
        text(u"KH_CARDNO"_s, t.KH_CARDNO);
        text(u"KH_SM"_s, t.KH_SM);
        text(u"SJ_MAN"_s, t.SJ_MAN);
        text(u"ZL_MAN"_s, t.ZL_MAN);
        text(u"QT_MAN"_s, t.QT_MAN);
        text(u"YQQT"_s, t.YQQT);
        text(u"KH_MYD"_s, t.KH_MYD);
        text(u"JTJG"_s, t.JTJG);
        // Each detail goes to the field of the same column; a column without a field yields a null
        // widget, which setTextOf ignores.
        for (auto it = t.details.cbegin(); it != t.details.cend(); ++it)
            text(it.key(), it.value());
        m_treated->setText(t.TF_DATE.isValid() ? t.TF_DATE.toString(u"yyyy-MM-dd HH:mm:ss"_s)
                                               : QString());
        m_nextVisit->setDate(t.YY_DATE);
        qobject_cast<QSpinBox *>(m_fields.value(u"DXTM"_s))->setValue(int(t.DXTM));
        qobject_cast<QSpinBox *>(m_fields.value(u"DXTM1"_s))->setValue(int(t.DXTM1));
        qobject_cast<QSpinBox *>(m_fields.value(u"DXTM2"_s))->setValue(int(t.DXTM2));
        m_price->setValue(WidgetValue(t.JG));
        m_loading = false;
    }
    // Clearing and filling must not count as an edit, so the flag is reset after everything is in
    // place.
    setModified(false);
    // Sets which customer fields may be typed, now that the type of the shown record is known.
    applyCustomerType();
}

TreatmentRecord TDataManagementForm::collect() const
{
    // Starting from the loaded record keeps every member this method does not set.
    TreatmentRecord t = m_loaded;
    const auto value = [this](const QString &column, const QString &stored) {
        const QWidget *w = m_fields.value(column);
        if (const auto *box = qobject_cast<const QComboBox *>(w))
            return chosenCode(box, stored);
        return textOf(w);
    };
    t.KH_TYPE = value(u"KH_TYPE"_s, t.KH_TYPE);
    t.KH_NAME = value(u"KH_NAME"_s, t.KH_NAME);
    t.KH_SEX = value(u"KH_SEX"_s, t.KH_SEX);
    t.KH_TEL = value(u"KH_TEL"_s, t.KH_TEL);
    t.QQ = value(u"QQ"_s, t.QQ);
    t.KH_CARDNO = value(u"KH_CARDNO"_s, t.KH_CARDNO);
    t.KH_SM = value(u"KH_SM"_s, t.KH_SM);
    t.SJ_MAN = value(u"SJ_MAN"_s, t.SJ_MAN);
    t.ZL_MAN = value(u"ZL_MAN"_s, t.ZL_MAN);
    t.QT_MAN = value(u"QT_MAN"_s, t.QT_MAN);
    t.YQQT = value(u"YQQT"_s, t.YQQT);
    t.KH_MYD = value(u"KH_MYD"_s, t.KH_MYD);
    t.JTJG = value(u"JTJG"_s, t.JTJG);
    // The details are rebuilt from the columns TreatmentRecords names; a choice with nothing
    // selected keeps its stored code.
    t.details.clear();
    for (const QString &column : m_records.detailColumns())
        t.details.insert(column, value(column, m_loaded.details.value(column)));
    // An empty next-visit date is stored as a null QDate.
    t.YY_DATE = m_nextVisit->date().value_or(QDate());
    t.DXTM = qobject_cast<const QSpinBox *>(m_fields.value(u"DXTM"_s))->value();
    t.DXTM1 = qobject_cast<const QSpinBox *>(m_fields.value(u"DXTM1"_s))->value();
    t.DXTM2 = qobject_cast<const QSpinBox *>(m_fields.value(u"DXTM2"_s))->value();
    t.JG = MoneyOfWidget(m_price->value());
    return t;
}

void TDataManagementForm::setModified(bool modified)
{
    // A record is never modified while none is shown, so settle does not ask about an empty
    // editor.
    m_modified = modified && m_currentId != 0;
    updateButtons();
}

void TDataManagementForm::applyCustomerType()
{
    const bool has = m_currentId != 0;
    // With no record shown, nothing counts as a member, so the card number is read-only and the
    // lookup button off.
    const bool member = has && m_records.isMemberType(m_type->currentData().toString());
    // A member's details come from the card; a walk-in customer's are typed.
    m_cardNo->setReadOnly(!member);
    m_lookup->setEnabled(member);
    for (const QString &column : {u"KH_NAME"_s, u"KH_TEL"_s, u"QQ"_s})
        qobject_cast<QLineEdit *>(m_fields.value(column))->setReadOnly(member);
    m_fields.value(u"KH_SEX"_s)->setEnabled(!member);
    updateButtons();
}

void TDataManagementForm::updateButtons()
{
    const bool has = m_currentId != 0;
    const int row = currentRow();
    // Rows still unread from the cursor count as more, so "下笔" and "尾笔" stay enabled at the end of
    // what has been read so far.
    const bool more = row + 1 < m_model->rowCount() || m_model->canFetchMore({});
    m_editor->setEnabled(has);
    // Only the record "增加" made, until it is stored, takes a customer type.
    m_type->setEnabled(has && m_currentId == m_addedId);
    // Only one added record may wait unstored at a time.
    m_buttons.value(u"增加"_s)->setEnabled(m_addedId == 0);
    m_buttons.value(u"删除"_s)->setEnabled(has);
    m_buttons.value(u"保存"_s)->setEnabled(has);
    m_buttons.value(u"首笔"_s)->setEnabled(row > 0);
    m_buttons.value(u"上笔"_s)->setEnabled(row > 0);
    m_buttons.value(u"下笔"_s)->setEnabled(row >= 0 && more);
    m_buttons.value(u"尾笔"_s)->setEnabled(row >= 0 && more);
}

// Returns true when the caller may go on: nothing pending, edits stored, or edits dropped; Cancel,
// or a failed store, returns false.
bool TDataManagementForm::settle()
{
    if (!m_modified)
        return true;
    switch (MessageBox::choose(this, u"是否保存"_s)) {
    case MessageBox::Answer::Yes:
        return store();
    case MessageBox::Answer::No:
        setModified(false);
        return true;
    case MessageBox::Answer::Cancel:
        break;
    }
    return false;
}

void TDataManagementForm::addRecord()
{
    if (m_addedId != 0 || !settle())
        return;
    // The new record takes the customer type chosen in the editor, or the stored one when nothing
    // is chosen; a refusal leaves everything as it was.
    const Result<qint64> added = m_records.add(chosenCode(m_type, m_loaded.KH_TYPE));
    if (!added) {
        MessageBox::refusal(this, added);
        return;
    }
    m_addedId = *added;
    // The new record is empty: a search would hide it.
    m_search.reset();
    // The list is read again and the editor moves to the new record.
    reload(m_addedId);
    m_type->setFocus();
}

void TDataManagementForm::deleteRecord()
{
    const int row = currentRow();
    // There is no settle here: any pending edits of the record being deleted are discarded with
    // it.
    if (m_currentId == 0 || row < 0)
        return;
    if (!MessageBox::ask(this, u"是否删除这条记录"_s))
        return;
    const qint64 id = m_currentId;
    // The cursor stays where it was: on the next record, or the one before
    // the last.
    qint64 next = 0;
    // On the last row read so far, one more batch is read so that the true next record can be
    // found. For example, with rows 0 to 9 read and more in the database, deleting row 9 moves to
    // the record read into row 10.
    if (row + 1 >= m_model->rowCount() && m_model->canFetchMore({}))
        m_model->fetchMore({});
    if (row + 1 < m_model->rowCount()) {
        next = m_model->record(row + 1).value(u"ID"_s).toLongLong();
    } else if (row > 0) {
        next = m_model->record(row - 1).value(u"ID"_s).toLongLong();
    }
    const Result<void> removed = m_records.remove(id);
    if (!removed) {
        MessageBox::refusal(this, removed);
        return;
    }
    if (id == m_addedId)
        m_addedId = 0;
    // The flag is cleared without updating the buttons, since reload shows a record and resets the
    // flag through setModified.
    m_modified = false;
    reload(next);
}

bool TDataManagementForm::saveRecord()
{
    if (!store())
        return false;
    MessageBox::info(this, u"操作成功"_s);
    return true;
}

bool TDataManagementForm::store()
{
    if (m_currentId == 0)
        return false;
    // An invalid next-visit date stops the store before anything is written.
    if (!m_nextVisit->hasValidInput()) {
        MessageBox::warn(this, m_nextVisit->refusal());
        m_nextVisit->setFocus();
        return false;
    }
    const Result<void> saved = m_records.save(collect());
    if (!saved) {
        MessageBox::refusal(this, saved);
        return false;
    }
    // A stored record is no longer the pending added one, so "增加" and the customer type follow the
    // ordinary rules again.
    m_addedId = 0;
    m_modified = false;
    // The list is read again, so a changed name or date shows, and the record stays selected.
    reload(m_currentId);
    return true;
}

void TDataManagementForm::search()
{
    if (!settle())
        return;
    const QString value = m_searchValue->text().trimmed();
    // An empty value lists every record; otherwise the chosen key and the trimmed value filter the
    // list.
    if (value.isEmpty())
        m_search.reset();
    else
        m_search =
            std::pair{TreatmentRecords::SearchKey(m_searchColumn->currentData().toInt()), value};
    reload(0);
    // The value is cleared once the search has run, ready for the next.
    m_searchValue->clear();
}

bool TDataManagementForm::fillFromCard()
{
    if (m_currentId == 0)
        return false;
    // The number is passed as typed; a refusal leaves the fields unchanged and selects the number
    // for retyping.
    const auto found = m_records.memberForCard(m_cardNo->text());
    if (!found) {
        MessageBox::refusal(this, found);
        m_cardNo->setFocus();
        m_cardNo->selectAll();
        return false;
    }
    // Only after a match is the trimmed number written back into the field.
    m_cardNo->setText(m_cardNo->text().trimmed());
    setTextOf(m_fields.value(u"KH_NAME"_s), found->name);
    setTextOf(m_fields.value(u"KH_TEL"_s), found->tel);
    setTextOf(m_fields.value(u"QQ"_s), found->qq);
    showCode(qobject_cast<QComboBox *>(m_fields.value(u"KH_SEX"_s)), found->sex);
    // Marked explicitly because filling identical values raises no text change.
    setModified(true);
    return true;
}

bool TDataManagementForm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the search value runs the search and stays there for the next.
    if (watched == m_searchValue && isEnter(event)) {
        search();
        return true;
    }
    // Enter on a card number looks it up; the details filled, it moves on
    // like any field, else it stays on the number.
    if (watched == m_cardNo && isEnter(event) && !m_cardNo->isReadOnly())
        return !fillFromCard();
    return TBaseForm::eventFilter(watched, event);
}

void TDataManagementForm::done(int result)
{
    // Closing with pending edits asks first; Cancel, or a failed store, keeps the dialog open.
    if (!settle())
        return;
    TBaseForm::done(result);
}

} // namespace velora
