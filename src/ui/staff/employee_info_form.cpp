/*
 * Builds the employee editing dialog and moves one Employee between its inputs and
 * EmployeeService. Each input gets an accessible name equal to its caption, which is how field()
 * finds it later. The inputs sit in a two-column grid and are filled from a blank or a stored
 * record. On "确定", the date fields are checked first. Then collect() copies every input over the
 * loaded record, and the service decides; a refusal puts the focus on the field it names, and a
 * success records the stored id and accepts.
 */
#include "ui/staff/employee_info_form.h"

#include "core/base/clock.h"
#include "core/dictionary/dictionary.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/optional_date_edit.h"
#include "ui/widgets/ui_context.h"
#include "ui/widgets/widget_amounts.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// The accessible name is also the key that field() matches against, so it must stay unique among
// the inputs.
OptionalDateEdit *dateEdit(const QString &label, const QDate &emptyPage, QWidget *parent)
{
    auto *d = new OptionalDateEdit(parent);
    d->setAccessibleName(label);
    d->setEmptyPage(emptyPage);
    return d;
}

QLineEdit *lineEdit(const QString &label, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setAccessibleName(label);
    return e;
}

// Items carry dictionary codes as data. A code with no matching item falls back to index 0, the
// blank entry that dictCombo puts first, so an unknown stored code shows as no choice.
void selectCode(QComboBox *combo, const QString &code)
{
    const int i = combo->findData(code);
    combo->setCurrentIndex(i >= 0 ? i : 0);
}

// The blank first entry carries an empty string as data, so "no choice" is collected as an empty
// code.
QString codeOf(const QComboBox *combo)
{
    return combo->currentData().toString();
}

} // namespace

TEmployeeInfoForm::TEmployeeInfoForm(UiContext &ctx, bool isAdd, qint64 id, QWidget *parent)
    : TBaseForm(parent), m_ctx(ctx), m_service(ctx.db, ctx.clock), m_isAdd(isAdd)
{
    setWindowTitle(u"员工信息"_s);
    setObjectName(u"TEmployeeInfoForm"_s);

    m_bm = lineEdit(u"员工编号"_s, this);
    m_name = lineEdit(u"员工姓名"_s, this);
    m_sex = dictCombo(Dict::Sex, u"性别"_s);
    // An empty birth date opens the calendar thirty years back, where most
    // of the staff were born, rather than at today's month; the working
    // dates open at today's.
    const QDate today = m_ctx.clock.today();
    m_birth = dateEdit(u"出生日期"_s, today.addYears(-30), this);
    m_idCard = lineEdit(u"身份证号"_s, this);
    m_tel = lineEdit(u"电话"_s, this);
    m_mail = lineEdit(u"电子邮箱"_s, this);
    m_qq = lineEdit(u"Q  Q"_s, this);
    m_address = lineEdit(u"家庭地址"_s, this);
    m_education = dictCombo(Dict::Education, u"最高学历"_s);
    m_card = lineEdit(u"员工卡号"_s, this);
    m_card->setReadOnly(true); // always the employee number
    m_history = new QPlainTextEdit(this);
    m_history->setAccessibleName(u"工作简历"_s);
    m_position = dictCombo(Dict::Position, u"入职职位"_s);
    m_joined = dateEdit(u"入职日期"_s, today, this);
    m_contractEnd = dateEdit(u"合同到期"_s, today, this);
    m_department = dictCombo(Dict::Department, u"入职部门"_s);
    m_hireType = dictCombo(Dict::EmploymentKind, u"聘用性质"_s);
    m_wage = new QDoubleSpinBox(this);
    m_wage->setAccessibleName(u"基本工资"_s);
    // With two decimals, the wage can be anything from 0 up to 9999999.00.
    m_wage->setRange(0, 9999999);
    m_wage->setDecimals(2);
    m_state = dictCombo(Dict::PositionState, u"职位状态"_s);

    // Keeps the card number equal to the employee number while it is typed. This is also why
    // fill() sets the card after the number.
    connect(m_bm, &QLineEdit::textChanged, m_card, &QLineEdit::setText);

    auto *grid = new QGridLayout;
    // Each caption goes to grid column col*2 and its input to col*2+1; for example, put(3, 1, …)
    // puts the label in column 2 and the field in column 3. The buddy link lets the caption's
    // mnemonic focus its input.
    const auto put = [this, grid](int row, int col, const QString &caption, QWidget *w,
                                  bool required = false) {
        auto *l = new QLabel(caption, this);
        if (required)
            l->setStyleSheet(u"color: red;"_s);
        l->setBuddy(w);
        grid->addWidget(l, row, col * 2, Qt::AlignRight);
        grid->addWidget(w, row, col * 2 + 1);
    };
    put(0, 0, u"员工编号："_s, m_bm, true);
    put(0, 1, u"员工姓名："_s, m_name, true);
    put(1, 0, u"性别："_s, m_sex);
    put(1, 1, u"出生日期："_s, m_birth);
    put(2, 0, u"身份证号："_s, m_idCard);
    put(2, 1, u"电话："_s, m_tel);
    put(3, 0, u"电子邮箱："_s, m_mail);
    put(3, 1, u"Q  Q："_s, m_qq);
    put(4, 0, u"最高学历："_s, m_education);
    put(4, 1, u"员工卡号："_s, m_card);
    put(5, 0, u"家庭地址："_s, m_address);
    put(5, 1, u"基本工资："_s, m_wage);
    put(6, 0, u"入职职位："_s, m_position);
    put(6, 1, u"入职部门："_s, m_department);
    put(7, 0, u"入职日期："_s, m_joined);
    put(7, 1, u"合同到期："_s, m_contractEnd);
    put(8, 0, u"聘用性质："_s, m_hireType);
    put(8, 1, u"职位状态："_s, m_state);
    contentLayout()->addLayout(grid);

    contentLayout()->addWidget(new QLabel(u"工作简历"_s, this));
    contentLayout()->addWidget(m_history, 1);

    auto *note = new QLabel(u"注：红色为必填项"_s, this);
    note->setStyleSheet(u"color: red;"_s);
    // The returned layout starts with a stretch, so inserting the note at index 0 places it at the
    // far left, before the stretch.
    QHBoxLayout *buttons = makeConfirmButtons([this] { save(); }, u"确定"_s, u"取消"_s);
    buttons->insertWidget(0, note);
    contentLayout()->addLayout(buttons);

    // When find() returns no row, the inputs stay as they were built and m_loaded keeps its
    // default value. A DbError is shown, and the window still opens.
    try {
        if (m_isAdd) {
            Employee e = m_service.blank();
            // A new employee is employed: leaving later then dates itself.
            e.YST = EmployeeService::Employed;
            fill(e);
        } else if (const std::optional<Employee> e = m_service.find(id)) {
            // Kept so that collect() starts from the stored row and carries over every column the
            // form does not show.
            m_loaded = *e;
            fill(*e);
        }
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    resize(640, 520);
}

// dlb selects the dictionary category. Each item shows the entry's name and carries its code as
// data.
QComboBox *TEmployeeInfoForm::dictCombo(int dlb, const QString &label)
{
    auto *combo = new QComboBox(this);
    combo->setAccessibleName(label);
    combo->addItem(QString(), QString());
    try {
        for (const DictEntry &entry : Dictionary(m_ctx.db).entries(dlb))
            combo->addItem(entry.name, entry.code);
    } catch (const DbError &) {
        // An unreadable list stays empty; "确定" reports the database itself.
    }
    return combo;
}

// Push buttons are skipped because makeConfirmButtons gives "确定" and "取消" accessible names that
// could otherwise match. The first matching child wins.
QWidget *TEmployeeInfoForm::field(const QString &label) const
{
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w->accessibleName() == label && !qobject_cast<QPushButton *>(w))
            return w;
    }
    return nullptr;
}

void TEmployeeInfoForm::fill(const Employee &e)
{
    m_bm->setText(e.BM);
    // Setting the number above has already copied it into the card through the textChanged link.
    // This line then restores a stored card number, or keeps the number when none is stored.
    m_card->setText(e.KQK.isEmpty() ? e.BM : e.KQK);
    m_name->setText(e.NAME);
    selectCode(m_sex, e.YSEX);
    m_birth->setDate(e.YDATE);
    m_idCard->setText(e.YIDCARD);
    m_tel->setText(e.YTEL);
    m_mail->setText(e.YMAIL);
    m_qq->setText(e.YQQ);
    m_address->setText(e.YADD);
    m_history->setPlainText(e.YJL);
    selectCode(m_education, e.YXL);
    selectCode(m_position, e.YZW);
    selectCode(m_department, e.YBM);
    selectCode(m_hireType, e.YPYTYPE);
    selectCode(m_state, e.YST);
    m_joined->setDate(e.YRDATE);
    m_contractEnd->setDate(e.YHDQDATE);
    // The amount is converted for the spin box with WidgetValue, and converted back with
    // MoneyOfWidget in collect().
    m_wage->setValue(WidgetValue(e.YJBGZ));
}

Employee TEmployeeInfoForm::collect() const
{
    // When adding, m_loaded was never assigned, so the unshown columns come from a
    // default-constructed Employee, not from blank().
    Employee e = m_loaded;
    e.BM = m_bm->text();
    e.KQK = m_card->text();
    e.NAME = m_name->text();
    e.YSEX = codeOf(m_sex);
    // An empty date field is stored as a null QDate.
    e.YDATE = m_birth->date().value_or(QDate());
    e.YIDCARD = m_idCard->text();
    e.YTEL = m_tel->text();
    e.YMAIL = m_mail->text();
    e.YQQ = m_qq->text();
    e.YADD = m_address->text();
    e.YJL = m_history->toPlainText();
    e.YXL = codeOf(m_education);
    e.YZW = codeOf(m_position);
    e.YBM = codeOf(m_department);
    e.YPYTYPE = codeOf(m_hireType);
    e.YST = codeOf(m_state);
    e.YRDATE = m_joined->date().value_or(QDate());
    e.YHDQDATE = m_contractEnd->date().value_or(QDate());
    e.YJBGZ = MoneyOfWidget(m_wage->value());
    return e;
}

// Only the BM and NAME columns have a focus target. A refusal naming any other column leaves the
// focus where it is.
void TEmployeeInfoForm::focusField(const QString &column)
{
    if (column == u"BM")
        m_bm->setFocus();
    else if (column == u"NAME")
        m_name->setFocus();
}

// The fields are checked in the order birth, joined, contract end. Only the first unreadable one
// is reported, focused and selected.
bool TEmployeeInfoForm::datesReadable()
{
    for (OptionalDateEdit *d : {m_birth, m_joined, m_contractEnd}) {
        if (d->hasValidInput())
            continue;
        MessageBox::error(this, d->refusal());
        d->setFocus();
        d->lineEdit()->selectAll();
        return false;
    }
    return true;
}

void TEmployeeInfoForm::save()
{
    // A typed date that is no date is refused, never stored as none.
    if (!datesReadable())
        return;
    // On success, the Result holds the id of the stored row, which the list uses to reselect it.
    const Result<qint64> r = m_service.save(collect(), m_isAdd);
    if (!r) {
        MessageBox::refusal(this, r);
        focusField(r.field);
        return;
    }
    m_savedId = *r;
    MessageBox::info(this, u"操作成功"_s);
    accept();
}

} // namespace velora
