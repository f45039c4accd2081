/*
 * Lists every window the gallery draws: each entry pairs a picture name and an optional size with
 * a factory that takes the shared Session and returns a ready window. Many factories do more than
 * construct: they type into fields, look members up, run reports, or write demo rows so the
 * picture has content. All factories share the session's database, clock and folder. Several of
 * them write to the database (treatment records, a new customer, batch cards, slip lines), so
 * entries later in the list see those rows and the order of the list matters. Windows() builds the
 * list once, with the fixed table first and the generated card-operation entries after it.
 */
#include "gallery_windows.h"
#include "core/sms/sms_http_gateway.h"
#include "devices/card_reader_factory.h"
#include "ui/accounts/consumer_enquiry_form.h"
#include "ui/accounts/cut_item_form.h"
#include "ui/accounts/hy_report_form.h"
#include "ui/accounts/jccx_form.h"
#include "ui/accounts/repiar_form.h"
#include "ui/accounts/seller_boxes.h"
#include "ui/accounts/vip_card_quantity_operate_form.h"
#include "ui/accounts/vip_deposit_form.h"
#include "ui/accounts/vip_info_add_form.h"
#include "ui/accounts/vip_other_feature_form.h"
#include "ui/accounts/vip_transfer_form.h"
#include "ui/cards/ic_init_form.h"
#include "ui/sms/sms_account_set_form.h"

#include "core/accounts/batch_cards.h"
#include "core/accounts/treatment_records.h"
#include "core/base/clock.h"
#include "core/base/interaction.h"
#include "core/db/database.h"
#include "core/receipts/receipt_fields.h"
#include "core/receipts/receipt_job.h"
#include "core/receipts/receipt_template_store.h"
#include "ui/accounts/data_management_form.h"
#include "ui/cards/card_set_fw_form.h"
#include "ui/cards/card_type_set_form.h"
#include "ui/cashier/front_office_cashier_form.h"
#include "ui/cashier/sy_check_fw_form.h"
#include "ui/cashier/sy_check_product_form.h"
#include "ui/cashier/syjs_form.h"
#include "ui/cashier/ygcx_form.h"
#include "ui/catalog/product_i_add_form.h"
#include "ui/catalog/product_info_set_form.h"
#include "ui/catalog/product_set_form.h"
#include "ui/catalog/provider_info_form.h"
#include "ui/catalog/provider_info_list_form.h"
#include "ui/catalog/service_item_add_form.h"
#include "ui/catalog/service_item_set_form.h"
#include "ui/catalog/service_project_set_form.h"
#include "ui/catalog/shop_info_set_form.h"
#include "ui/catalog/tel_form.h"
#include "ui/dictionary/data_dictionary_form.h"
#include "ui/finance/sy_report_form.h"
#include "ui/maintenance/sys_backup_form.h"
#include "ui/points/gift_set_form.h"
#include "ui/points/integral_modify_form.h"
#include "ui/points/integral_to_cash_form.h"
#include "ui/points/integral_to_gift_form.h"
#include "ui/points/integral_value_form.h"
#include "ui/points/jf_report_form.h"
#include "ui/points/points_member_panel.h"
#include "ui/receipts/receipt_designer_form.h"
#include "ui/receipts/receipt_preview_form.h"
#include "ui/shell/about_box.h"
#include "ui/shell/change_login_pwd_form.h"
#include "ui/shell/lock_form.h"
#include "ui/shell/login_form.h"
#include "ui/shell/main_form.h"
#include "ui/shell/shell_state.h"
#include "ui/shell/sys_exit_form.h"
#include "ui/shell/sys_user_manager_form.h"
#include "ui/shell/sys_user_manager_info_form.h"
#include "ui/staff/dept_info_set_form.h"
#include "ui/staff/employee_info_form.h"
#include "ui/staff/employee_info_set_form.h"
#include "ui/widgets/admin_pwd_check_form.h"
#include "ui/widgets/find_vip_info_form.h"
#include "ui/widgets/kh_pwd_check_form.h"
#include "ui/widgets/ui_context.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>

using namespace Qt::Literals::StringLiterals;

namespace velora::gallery {

namespace {

// The main window as it stands after a login: status bar and phone book filled.
std::unique_ptr<QWidget> mainForm(Session &s)
{
    // Both calls run before the window is returned, because main only shows, settles and grabs it;
    // nothing else fills the status bar or the phone book.
    auto form = std::make_unique<TMainForm>(s.ctx, s.state);
    form->refreshStatusBar();
    form->loadPhoneBook();
    return form;
}

// Serves every form whose constructor takes only the context; each instantiation matches the
// factory signature, Session& to unique_ptr<QWidget>, so it sits in the table directly without a
// lambda.
template <typename Form> std::unique_ptr<QWidget> withContext(Session &s)
{
    return std::make_unique<Form>(s.ctx);
}

// The sales receipt of a made-up sale, both pages, on the demo shop's paper.
std::unique_ptr<QWidget> receiptPreview(Session &s)
{
    // Makes sure the templates exist in the demo folder, so the "sypt" template prepared below is
    // there on a freshly built shop.
    EnsureDefaultTemplates(s.ctx.folder);
    // The sample data is dated by the session clock, so the fixed day in main keeps the receipt's
    // dates and therefore the picture stable from run to run.
    ReceiptJob job{u"sypt"_s, SampleReceiptData(s.ctx.clock.now()), {true, true}};
    // The shop's own variables are added after the sample data, so the header fields on the
    // receipt come from the demo database.
    AddShopVariables(s.ctx.db, job.data);
    const Result<ReceiptDocument> doc = PrepareReceipt(s.ctx.db, s.ctx.folder, job);
    // If preparing fails, an empty document is shown instead, so the loop in main still gets a
    // widget to size and grab.
    return std::make_unique<TReceiptPreviewForm>(doc ? *doc : ReceiptDocument{});
}

// Card initialisation on the simulated reader, with a card on it.
std::unique_ptr<QWidget> cardInitForm(Session &s)
{
    CardReaderSettings settings(3, QStringLiteral("FFFFFF"), true, {});
    // Static, so the reader is made on the first call and outlives the form it is passed to by
    // reference; any later call reuses that first reader whatever settings it builds.
    static std::unique_ptr<CardReader> reader = CreateCardReader(settings, s.ctx.folder);
    return std::make_unique<TICQCForm>(s.ctx, *reader);
}

// The SMS account window; the gateway is never called while it is drawn.
std::unique_ptr<QWidget> smsAccountForm(Session &s)
{
    // Static for the same reason as the card reader: it is passed by reference and must outlive
    // the form, which main destroys after each picture.
    static SmsHttpGateway gateway{QString()};
    return std::make_unique<TSmsAccountSetForm>(s.ctx.folder.configPath(), s.state.config(),
                                                gateway);
}

// The perm or dye records with two treatments of demo members on them, the
// second in the editor.
std::unique_ptr<QWidget> treatmentForm(Session &s, TreatmentKind kind)
{
    // The records object is bound to one kind, and the perm flag below picks the values for that
    // kind, so the perm and dye pictures fill different fields.
    TreatmentRecords records(s.ctx.db, s.ctx.clock, kind);
    const bool perm = kind == TreatmentKind::Perm;
    // Demo records are written only when the first fetch from the list returns no rows, so a shop
    // that already has records of this kind gets no duplicates.
    if (records.list().fetch(1).rowCount() == 0) {
        // Takes up to two card holders of status '1' in ID order; if the shop has fewer, fewer
        // records are made.
        const Table members =
            s.ctx.db.table(u"SELECT CARDNO FROM BASE_KH WHERE KST = '1' ORDER BY ID LIMIT 2"_s);
        // Up to three staff codes are read, but only the first two are used, for the two staff
        // fields.
        const Table staff = s.ctx.db.table(u"SELECT BM FROM BASE_YG ORDER BY ID LIMIT 3"_s);
        // The lowest product code serves as the product in every detail field that names one.
        const QString product = s.ctx.db.scalar(u"SELECT BM FROM BASE_CP ORDER BY BM"_s).toString();
        for (int i = 0; i < members.rowCount(); ++i) {
            // Each record is added first, then loaded, filled and saved. If adding fails or the
            // card number finds no member, that member is skipped, so fewer than two records may
            // be made.
            const Result<qint64> added = records.add(u"1001"_s);
            const auto member = records.memberForCard(members.value(i, 0).toString());
            if (!added || !member)
                continue;
            TreatmentRecord t = *records.load(*added);
            t.KH_CARDNO = members.value(i, 0).toString();
            t.KH_NAME = member->name;
            t.KH_TEL = member->tel;
            t.KH_SEX = member->sex;
            t.QQ = member->qq;
            // The appointment lies 60 days after the fixed today for a perm and 45 days for a dye.
            t.YY_DATE = s.ctx.clock.today().addDays(perm ? 60 : 45);
            t.SJ_MAN = staff.value(0, 0).toString();
            t.ZL_MAN = staff.value(1, 0).toString();
            t.YQQT = perm ? u"自然蓬松，好打理"_s : u"显白，不要太亮"_s;
            // Three timing fields with different values per kind: 15, 20 and 10 for a perm, 30, 25
            // and 20 for a dye.
            t.DXTM = perm ? 15 : 30;
            t.DXTM1 = perm ? 20 : 25;
            t.DXTM2 = perm ? 10 : 20;
            t.KH_MYD = u"1001"_s;
            t.JTJG = u"顾客满意，下次可加护理"_s;
            // Price 388 for a perm and 268 for a dye, parsed from text into Money.
            t.JG = *Money::parse(perm ? u"388" : u"268");
            if (perm) {
                // The perm details are keyed by field name; some values are codes and others free
                // text, and the two product fields both take the product read above.
                t.details = {{u"KH_FL"_s, u"1002"_s},
                             {u"KH_FZ"_s, u"1002"_s},
                             {u"FXXG"_s, u"1004"_s},
                             {u"TFJD"_s, u"1002"_s},
                             {u"TFLX"_s, u"1003"_s},
                             {u"TFCP"_s, product},
                             {u"DXCP"_s, product},
                             {u"TQCL"_s, u"洗发，做护理打底"_s},
                             {u"TZCL"_s, u"分区上杠，药水均匀"_s},
                             {u"THCL"_s, u"冲洗后吹干定型"_s},
                             {u"TSM"_s, u"发尾略干，烫前剪去一公分"_s}};
            } else {
                t.details = {{u"KH_FS"_s, u"自然黑"_s},
                             {u"KH_BF"_s, u"约一成"_s},
                             {u"FXSD"_s, u"6度"_s},
                             {u"FXSDA"_s, u"冷棕色"_s},
                             {u"RFLX"_s, u"1001"_s},
                             {u"RFCP"_s, product},
                             {u"FGCL"_s, u"染膏1：双氧乳1"_s},
                             {u"FZCL"_s, u"染膏1：双氧乳1.5"_s},
                             {u"FWCL"_s, u"染膏1：双氧乳2"_s},
                             {u"RSM"_s, u"头皮敏感，先做隔离"_s}};
            }
            // Saved before the form is built, so the form reads the records back from the database
            // like any stored ones.
            records.save(t);
        }
    }
    // The form is created only after the writes, so its list includes the new records; clicking
    // the button labelled 尾笔 is what brings the last one into the editor.
    auto form = std::make_unique<TDataManagementForm>(s.ctx, kind);
    form->button(u"尾笔"_s)->click();
    return form;
}

// The member editor with a card type of `kind` chosen (the first one when the
// shop has none of it) and `sellers` employees in the seller boxes.
void chooseCardAndSellers(Session &s, TVipInfoAddForm &form, const QString &kind, int sellers)
{
    // The combo box is found by the label text next to it in the form, not by a member.
    auto *types = qobject_cast<QComboBox *>(form.field(u"会员卡名称："_s));
    const QString code =
        s.ctx.db.scalar(u"SELECT BM FROM BASE_CARD WHERE KCST = 1 AND LB = ? ORDER BY BM"_s, {kind})
            .toString();
    // findData gives -1 when the code is absent, for example when the shop has no card type of
    // this kind and the query returns empty. Because the test is at > 0, index 0 is never taken as
    // a match: the fallback picks index 1, or 0 when the box holds only one entry (qMin(1, 0)).
    const int at = types->findData(code);
    types->setCurrentIndex(at > 0 ? at : qMin(1, types->count() - 1));
    for (int i = 0; i < sellers; ++i) {
        QComboBox *box = form.sellerBoxes()->box(i);
        // Box i gets entry i + 1, capped at the last entry. With two sellers and boxes of four
        // entries, box 0 gets entry 1 and box 1 gets entry 2, so the sellers differ whenever there
        // are enough entries.
        box->setCurrentIndex(qMin(i + 1, box->count() - 1));
    }
}

// A new member with a stored-value card and two sellers.
std::unique_ptr<QWidget> newMemberForm(Session &s)
{
    // New mode with no id; the name, phone and card number are typed in, as a clerk would.
    auto form = std::make_unique<TVipInfoAddForm>(s.ctx, MemberService::EditorMode::New);
    qobject_cast<QLineEdit *>(form->field(u"顾客姓名："_s))->setText(u"林晓"_s);
    qobject_cast<QLineEdit *>(form->field(u"联系电话："_s))->setText(u"13800138000"_s);
    qobject_cast<QLineEdit *>(form->field(u"会员卡号："_s))->setText(u"88009001"_s);
    chooseCardAndSellers(s, *form, u"1001"_s, 2);
    return form;
}

// The details of the first card holder.
std::unique_ptr<QWidget> editMemberForm(Session &s)
{
    // The lowest ID among card holders of status '1'; with none, the value converts to 0.
    const qint64 id =
        s.ctx.db.scalar(u"SELECT MIN(ID) FROM BASE_KH WHERE KST = '1'"_s).toLongLong();
    return std::make_unique<TVipInfoAddForm>(s.ctx, MemberService::EditorMode::Edit, id);
}

// A counted card for a customer registered without one.
std::unique_ptr<QWidget> issueToCustomerForm(Session &s)
{
    Member customer;
    // A fresh code is proposed for the customer, and the customer is added before the form exists,
    // so the IssueToExisting mode gets the id of a row that really exists. Each call writes one
    // more customer.
    customer.BM = MemberService(s.ctx.db, s.ctx.clock).proposeCode();
    customer.NAME = u"周敏"_s;
    customer.TEL = u"13900139000"_s;
    const Result<qint64> id =
        MemberService(s.ctx.db, s.ctx.clock).addCustomer(customer, s.ctx.userName);
    // If adding failed, id 0 is passed and the form opens without a customer.
    auto form = std::make_unique<TVipInfoAddForm>(s.ctx, MemberService::EditorMode::IssueToExisting,
                                                  id ? *id : 0);
    qobject_cast<QLineEdit *>(form->field(u"会员卡号："_s))->setText(u"88009002"_s);
    chooseCardAndSellers(s, *form, u"1002"_s, 1);
    return form;
}

// The card number of the demo member called `name`.
QString cardOf(Session &s, const QString &name)
{
    // With no match the result converts to an empty string, and that empty string is what gets
    // typed.
    return s.ctx.db.scalar(u"SELECT CARDNO FROM BASE_KH WHERE NAME = ? AND KST = '1'"_s, {name})
        .toString();
}

// The card number is set first and then the lookup runs, so the panel shows the member as it would
// after a real search.
void findMember(Session &s, PointsMemberPanel *panel, const QString &name)
{
    panel->cardNoEdit()->setText(cardOf(s, name));
    panel->findMember();
}

// 周小琳, who took a bottle of hair oil (李娜, who took more, has since
// reported her card lost).
std::unique_ptr<QWidget> giftExchangeForm(Session &s)
{
    auto form = std::make_unique<TIntegralToGiftForm>(s.ctx);
    // The lookup goes by card number through cardOf.
    findMember(s, form->memberPanel(), u"周小琳"_s);
    return form;
}

// 钱芳芳 about to take 5 yuan for her points.
std::unique_ptr<QWidget> cashExchangeForm(Session &s)
{
    auto form = std::make_unique<TIntegralToCashForm>(s.ctx);
    findMember(s, form->memberPanel(), u"钱芳芳"_s);
    // Both amounts are typed, so the picture shows a complete exchange waiting to be confirmed.
    form->cashEdit()->setText(u"5"_s);
    form->pointsEdit()->setText(u"100"_s);
    return form;
}

// A points report over the last week of the demo shop.
std::unique_ptr<QWidget> pointsReport(Session &s, PointsReport mode)
{
    // The first date edit is taken as the start of the range and moved seven days back from its
    // default; runReport then fills the grid.
    auto form = std::make_unique<TJFReportForm>(s.ctx, mode);
    const QList<QDateEdit *> dates = form->findChildren<QDateEdit *>();
    if (!dates.isEmpty())
        dates.first()->setDate(dates.first()->date().addDays(-7));
    form->runReport();
    return form;
}

// The cashier with a stored-value member's slip: the member attached and
// two services and a product on it.
std::unique_ptr<QWidget> cashierWithMember(Session &s)
{
    // Takes the lowest card number among stored-value ("1001") holders of status '1' whose balance
    // KYE is above 100.
    auto form = std::make_unique<TFrontOfficeCashierForm>(s.ctx);
    const QString cardNo =
        s.ctx.db
            .scalar(u"SELECT MIN(K.CARDNO) FROM BASE_KH K JOIN BASE_CARD C ON C.BM = K.HYCARD "
                    "WHERE K.KST = '1' AND C.LB = '1001' AND K.KYE > 100"_s)
            .toString();
    form->cardNoEdit()->setText(cardNo);
    form->attachMember();
    // If attaching found no slip or no member, the plain cashier is returned and no lines are
    // added.
    if (!form->currentSlip() || !form->member())
        return form;
    // SalesSlips needs a config; when the context has none, a default one stands in. It is a local
    // that lives until the function returns, which covers every use of slips.
    const AppConfig none;
    SalesSlips slips(s.ctx.db, s.ctx.clock, s.ctx.config ? *s.ctx.config : none);
    const QString dno = form->currentSlip()->DNO;
    QStringList services;
    // The two lowest service codes and the lowest product code become the slip's lines.
    for (const Record &r : s.ctx.db.table(u"SELECT BM FROM BASE_FW ORDER BY BM LIMIT 2"_s))
        services << r.value(u"BM"_s).toString();
    QStringList products;
    for (const Record &r : s.ctx.db.table(u"SELECT BM FROM BASE_CP ORDER BY BM LIMIT 1"_s))
        products << r.value(u"BM"_s).toString();
    // The lines are written to the slip through SalesSlips, not through the form, which is why
    // attaching again is needed to show them.
    slips.addItems(dno, LineKind::Service, services, &*form->member());
    slips.addItems(dno, LineKind::Product, products, &*form->member());
    // Attaching again shows the lines as stored.
    form->attachMember();
    return form;
}

// The payment dialog for a member paying 88.00 from a balance of 500.00.
std::unique_ptr<QWidget> paymentForm(Session &s)
{
    // The numbers hang together: the card pays the whole 88.00 out of 500.00, and at 5 yuan per
    // 100 points, 320 points are worth 320 / 100 × 5 = 16.00, which is the maxOffset set here.
    PaymentPlan plan;
    plan.kind = CustomerKind::StoredValue;
    plan.amountDue = Money::fromYuan(88);
    plan.cardBalance = Money::fromYuan(500);
    plan.cardPayment = Money::fromYuan(88);
    plan.points = 320;
    plan.maxOffset = Money::fromYuan(16);
    plan.yuanPer100Points = Money::fromYuan(5);
    return std::make_unique<TSYJSForm>(s.ctx, plan, QString());
}

// The deposit window on a card holder of the kind `kind` (stored value
// "1001", counted "1002"), with a seller and the amounts typed; a counted
// card shows its items with uses being added.
std::unique_ptr<QWidget> depositForm(Session &s, const QString &kind)
{
    // An empty deposit form; the search below fills it from the database.
    auto form = std::make_unique<TVIPDepositForm>(s.ctx);
    const QString cardNo =
        s.ctx.db
            .scalar(u"SELECT MIN(K.CARDNO) FROM BASE_KH K JOIN BASE_CARD C ON C.BM = K.HYCARD "
                    "WHERE K.KST = '1' AND C.LB = ?"_s,
                    {kind})
            .toString();
    // Searches for the lowest card number held by a card holder of this kind with status '1'.
    form->searchCard(cardNo);
    QComboBox *seller = form->sellerBoxes()->box(0);
    seller->setCurrentIndex(qMin(1, seller->count() - 1));
    auto *received = qobject_cast<QDoubleSpinBox *>(form->field(u"实收金额："_s));
    auto *deposit = qobject_cast<QDoubleSpinBox *>(form->field(u"存款金额："_s));
    // A counted card gets 300 received and 5 uses typed into the add column of the first item row;
    // its deposit field is left as it is. A stored-value card gets 1000 both received and
    // deposited.
    if (kind == u"1002") {
        received->setValue(300);
        // item() returns null when the grid has no first row, and then no uses are typed.
        if (QTableWidgetItem *add = form->itemGrid()->item(0, TVIPDepositForm::AddColumn))
            add->setData(Qt::EditRole, 5);
    } else {
        received->setValue(1000);
        deposit->setValue(1000);
    }
    return form;
}

// The newest demo card holder whose card is in the status given.
QString demoCardNo(Session &s, const QString &status)
{
    // ID DESC with LIMIT 1 picks the most recently added holder of that status; with none, the
    // result is empty.
    return s.ctx.db
        .scalar(u"SELECT CARDNO FROM BASE_KH WHERE KST = ? ORDER BY ID DESC LIMIT 1"_s, {status})
        .toString();
}

// A card operation window, empty or with the member it would work on found
// and what the use asks for typed in.
std::unique_ptr<QWidget> cardOperationForm(Session &s, CardUse use, bool withMember)
{
    // Activation looks for a holder of status '2', every other use for one of status '1'. The
    // empty window gets no card number at all.
    const QString cardNo =
        withMember ? demoCardNo(s, use == CardUse::Activation ? u"2"_s : u"1"_s) : QString();
    auto form = std::make_unique<TVIPOtherFeatureForm>(s.ctx, use, cardNo);
    if (!withMember)
        return form;
    // The helper skips labels whose field is not a line edit, so a use that lacks a field just
    // leaves that field out.
    const auto type = [&](const QString &label, const QString &text) {
        if (auto *e = qobject_cast<QLineEdit *>(form->field(label)))
            e->setText(text);
    };
    // Old, new and confirmation passwords are typed; the new one and its confirmation match.
    if (use == CardUse::PasswordChange) {
        type(u"原密码："_s, u"123456"_s);
        type(u"新密码："_s, u"654321"_s);
        type(u"确认密码："_s, u"654321"_s);
    } else if (use == CardUse::Replacement) {
        type(u"新会员卡号："_s, u"88009101"_s);
    }
    return form;
}

// The batch window after a run over the demo shop's printed cards: the ones
// there already listed, two new ones made.
std::unique_ptr<QWidget> batchCardForm(Session &s)
{
    auto form = std::make_unique<TVIPCardQuantityOperateForm>(s.ctx);
    // The fields are typed with the same range and prefix as the run below, so the form shows what
    // produced the list.
    const auto edit = [&](const QString &label) {
        return qobject_cast<QLineEdit *>(form->field(label));
    };
    edit(u"开始卡号："_s)->setText(u"9"_s);
    edit(u"结束卡号："_s)->setText(u"12"_s);
    edit(u"前缀："_s)->setText(u"VIP"_s);
    // Answers yes to every question and drops every message, so the run never stops on a dialog
    // during the headless build.
    struct Agree : Interaction
    {
        bool ask(const QString &) override { return true; }
        void inform(const QString &) override {}
        void warn(const QString &) override {}
        void error(const QString &) override {}
    } agree;
    // The card type is read from the form's box, so the run uses the type the picture shows.
    const CardRun run{form->cardTypeBox()->currentData().toString(), u"9"_s, u"12"_s, u"VIP"_s};
    // The batch is issued directly through BatchCards rather than through the form's button, and
    // it writes the cards to the database.
    const Result<BatchOutcome> done =
        BatchCards(s.ctx.db, s.ctx.clock).issue(run, agree, {}, s.ctx.userName);
    // On failure the progress list stays empty and the form is still returned.
    if (done)
        form->progress()->addItems(done->lines);
    return form;
}

// The deposits of the last month in the correction grid.
std::unique_ptr<QWidget> historyForm(Session &s)
{
    auto form = std::make_unique<TRepiarForm>(s.ctx);
    // The start date is set 30 days before the fixed today.
    form->startEdit()->setDate(s.ctx.clock.today().addDays(-30));
    // The category is chosen by its text; if 存款 is missing, findText gives -1 and the box is left
    // with no current item.
    form->categoryBox()->setCurrentIndex(form->categoryBox()->findText(u"存款"_s));
    form->query();
    return form;
}

// A member report over the last year and a half.
std::unique_ptr<QWidget> memberReport(Session &s, MemberReport report)
{
    auto form = std::make_unique<THYReportForm>(s.ctx, report);
    // Only reports that take dates get a start date and a run; the others are shown as they are
    // constructed.
    if (MemberReports::takesDates(report)) {
        const QList<QDateEdit *> dates = form->findChildren<QDateEdit *>();
        // 540 days back from today is the year and a half named above.
        if (!dates.isEmpty())
            dates.first()->setDate(s.ctx.clock.today().addDays(-540));
        form->runReport();
    }
    return form;
}

// The transfer window with both cards found and an amount typed.
std::unique_ptr<QWidget> transferForm(Session &s)
{
    auto form = std::make_unique<TVIPTransferForm>(s.ctx);
    using Side = TVIPTransferForm::Side;
    // Takes the two newest stored-value holders with a balance above 100; the first pays and the
    // second receives.
    const Table cards = s.ctx.db.table(
        u"SELECT K.CARDNO FROM BASE_KH K JOIN BASE_CARD C ON C.BM = K.HYCARD "
        "WHERE K.KST = '1' AND C.LB = '1001' AND K.KYE > 100 ORDER BY K.ID DESC LIMIT 2"_s);
    // With fewer than two such cards, the window is returned empty.
    if (cards.rowCount() == 2) {
        form->cardNoEdit(Side::Paying)->setText(cards.value(0, 0).toString());
        form->search(Side::Paying);
        form->cardNoEdit(Side::Receiving)->setText(cards.value(1, 0).toString());
        form->search(Side::Receiving);
        // 100 fits, since the query only takes cards whose balance KYE is above 100.
        form->amountBox()->setValue(100);
    }
    return form;
}

// Every use of the card operations window, empty and with a member, and the
// transfer window likewise.
QVector<Window> cardOperationWindows()
{
    // Two entries per use, in the order uses() returns them, with names built from the use's
    // nodeKey.
    QVector<Window> out;
    for (const CardUseInfo &info : CardOperations::uses()) {
        const CardUse use = info.use;
        const QString name = u"TVIPOtherFeatureForm-"_s + info.nodeKey;
        // The use is captured by value, because info only lives for one loop pass.
        out.push_back({name, {}, [use](Session &s) { return cardOperationForm(s, use, false); }});
        out.push_back({name + u"-member"_s, {}, [use](Session &s) {
                           return cardOperationForm(s, use, true);
                       }});
    }
    // The transfer windows come last, after every card use.
    out.push_back({u"TVIPTransferForm"_s, {}, withContext<TVIPTransferForm>});
    out.push_back({u"TVIPTransferForm-members"_s, {}, transferForm});
    return out;
}

// The named members' slips of the last week, the first one's lines shown.
std::unique_ptr<QWidget> consumerEnquiryForm(Session &s)
{
    auto form = std::make_unique<TConsumerEnquiryForm>(s.ctx);
    // The search field is chosen by its text, and the value "8800" is typed as the text to search
    // for.
    form->itemBox()->setCurrentIndex(form->itemBox()->findText(u"顾客会员卡号码"_s));
    form->valueEdit()->setText(u"8800"_s);
    // The date range starts seven days before the fixed today.
    form->fromEdit()->setDate(s.ctx.clock.today().addDays(-7));
    form->query();
    return form;
}

// The counted items of the first member holding a counted card.
std::unique_ptr<QWidget> countedItemsForm(Session &s)
{
    // The lowest member code in BASE_KH_JC with YC above 0 whose member has status '1'; with none,
    // the form opens on an empty code.
    const QString code = s.ctx.db
                             .scalar(u"SELECT MIN(BM) FROM BASE_KH_JC WHERE YC > 0 AND BM IN "
                                     "(SELECT BM FROM BASE_KH WHERE KST = '1')"_s)
                             .toString();
    return std::make_unique<TJCCXForm>(s.ctx, code);
}

} // namespace

// Built once on the first call; the reference returned stays valid to the end of the program.
const QVector<Window> &Windows()
{
    // A size of {} is an invalid QSize, so main leaves that window at its own size.
    static const QVector<Window> windows = {
        // shell
        {u"TMainForm"_s, {1280, 800}, mainForm},
        {u"TLoginForm"_s,
         {},
         [](Session &s) -> std::unique_ptr<QWidget> {
             // The heading is taken from the loaded shell settings.
             return std::make_unique<TLoginForm>(s.ctx, s.state.loginHeading());
         }},
        {u"TLockForm"_s, {1024, 640}, withContext<TLockForm>},
        {u"TSysExitForm"_s,
         {},
         [](Session &) -> std::unique_ptr<QWidget> { return std::make_unique<TSysExitForm>(); }},
        {u"TChangeLoginPwdForm"_s, {}, withContext<TChangeLoginPwdForm>},
        {u"TSysUserManagerForm"_s, {}, withContext<TSysUserManagerForm>},
        {u"TSysUerManagerInfoForm"_s,
         {},
         [](Session &s) -> std::unique_ptr<QWidget> {
             // The demo cashier, to show a tree with some grants.
             const qint64 id = s.ctx.db
                                   .scalar(u"SELECT ID FROM BASE_USER WHERE NAME <> 'admin' "
                                           "ORDER BY ID LIMIT 1"_s)
                                   .toLongLong();
             // The ID of the lowest-numbered user not called admin; with none, 0 is passed.
             return std::make_unique<TSysUerManagerInfoForm>(s.ctx, id);
         }},
        {u"TAdminPwdCheckForm"_s, {}, withContext<TAdminPwdCheckForm>},
        // catalog
        {u"TServiceItemSetForm"_s, {}, withContext<TServiceItemSetForm>},
        {u"TServiceItemAddForm"_s, {}, withContext<TServiceItemAddForm>},
        {u"TServiceProjectSetForm"_s, {}, withContext<TServiceProjectSetForm>},
        {u"TProductSetForm"_s, {}, withContext<TProductSetForm>},
        {u"TProductIAddForm"_s, {}, withContext<TProductIAddForm>},
        {u"TProductInfoSetForm"_s, {}, withContext<TProductInfoSetForm>},
        {u"TProviderInfoListForm"_s, {}, withContext<TProviderInfoListForm>},
        {u"TProviderInfoForm"_s, {}, withContext<TProviderInfoForm>},
        {u"TShopInfoSetForm"_s, {}, withContext<TShopInfoSetForm>},
        {u"TTelForm"_s, {}, withContext<TTelForm>},
        {u"AboutBox"_s,
         {},
         [](Session &s) -> std::unique_ptr<QWidget> {
             // AboutBox takes the shell state rather than the context.
             return std::make_unique<AboutBox>(s.state);
         }},
        // cards
        {u"TCardTypeSetForm"_s, {1000, 640}, withContext<TCardTypeSetForm>},
        {u"TCardSetFWForm"_s,
         {},
         [](Session &s) -> std::unique_ptr<QWidget> {
             return std::make_unique<TCardSetFWForm>(s.ctx, u"H1"_s);
         }},
        // members
        {u"TCutItemForm"_s,
         {1120, 640},
         [](Session &s) -> std::unique_ptr<QWidget> {
             // With its search bar open, to show that too.
             auto form = std::make_unique<TCutItemForm>(s.ctx);
             // Toggled once after construction, so the bar is open in the picture.
             form->toggleSearchBar();
             return form;
         }},
        {u"TFindVIPInfoForm"_s, {}, withContext<TFindVIPInfoForm>},
        {u"TKHPwdCheckForm"_s,
         {},
         [](Session &s) -> std::unique_ptr<QWidget> {
             // An empty card number is passed, so the window is drawn with no customer in it.
             return std::make_unique<TKHPwdCheckForm>(s.ctx, QString());
         }},
        // member records
        {u"TDataManagementForm_perm"_s,
         {1120, 720},
         [](Session &s) { return treatmentForm(s, TreatmentKind::Perm); }},
        {u"TDataManagementForm_dye"_s,
         {1120, 720},
         [](Session &s) { return treatmentForm(s, TreatmentKind::Dye); }},
        // accounts: the member editor in its three modes
        {u"TVipInfoAddForm"_s, {}, newMemberForm},
        {u"TVipInfoAddForm-edit"_s, {}, editMemberForm},
        {u"TVipInfoAddForm-issue"_s, {}, issueToCustomerForm},
        {u"TVIPDepositForm"_s, {}, withContext<TVIPDepositForm>},
        {u"TVIPDepositForm-member"_s, {}, [](Session &s) { return depositForm(s, u"1001"_s); }},
        {u"TVIPDepositForm-counted"_s, {}, [](Session &s) { return depositForm(s, u"1002"_s); }},
        // accounts: batch cards, history, member reports and enquiries
        {u"TVIPCardQuantityOperateForm"_s, {}, withContext<TVIPCardQuantityOperateForm>},
        {u"TVIPCardQuantityOperateForm-run"_s, {}, batchCardForm},
        {u"TRepiarForm"_s, {1180, 520}, withContext<TRepiarForm>},
        {u"TRepiarForm-deposits"_s, {1180, 520}, historyForm},
        {u"THYReportForm-issues"_s,
         {1100, 600},
         [](Session &s) { return memberReport(s, MemberReport::Issues); }},
        {u"THYReportForm-deposits"_s,
         {1100, 600},
         [](Session &s) { return memberReport(s, MemberReport::Deposits); }},
        {u"THYReportForm-losses"_s,
         {1000, 520},
         [](Session &s) { return memberReport(s, MemberReport::Losses); }},
        {u"THYReportForm-balances"_s,
         {1000, 600},
         [](Session &s) { return memberReport(s, MemberReport::Balances); }},
        {u"THYReportForm-points"_s,
         {800, 600},
         [](Session &s) { return memberReport(s, MemberReport::PointsRanking); }},
        {u"TConsumerEnquiryForm"_s, {1180, 680}, withContext<TConsumerEnquiryForm>},
        {u"TConsumerEnquiryForm-slips"_s, {1180, 680}, consumerEnquiryForm},
        {u"TJCCXForm"_s, {}, countedItemsForm},
        // staff
        {u"TEmployeeInfoSetForm"_s, {1000, 560}, withContext<TEmployeeInfoSetForm>},
        {u"TEmployeeInfoForm"_s,
         {},
         [](Session &s) -> std::unique_ptr<QWidget> {
             return std::make_unique<TEmployeeInfoForm>(s.ctx, true);
         }},
        {u"TDeptInfoSetForm"_s, {}, withContext<TDeptInfoSetForm>},
        // data
        {u"TDataDictionaryForm"_s, {640, 460}, withContext<TDataDictionaryForm>},
        // finance
        {u"TSyReportForm"_s,
         {1000, 520},
         [](Session &s) -> std::unique_ptr<QWidget> {
             // Uses the daily summary mode, with the first date edit taken as the start of the
             // range.
             auto form = std::make_unique<TSyReportForm>(s.ctx, TSyReportForm::Mode::DailySummary);
             // The last week of the demo shop's slips.
             const QList<QDateEdit *> dates = form->findChildren<QDateEdit *>();
             if (!dates.isEmpty())
                 dates.first()->setDate(dates.first()->date().addDays(-7));
             form->runReport();
             return form;
         }},
        // cashier
        {u"TFrontOfficeCashierForm"_s, {1180, 860}, withContext<TFrontOfficeCashierForm>},
        {u"TFrontOfficeCashierForm-member"_s, {1180, 860}, cashierWithMember},
        {u"TSYJSForm"_s, {}, paymentForm},
        {u"TSYCheckFWForm"_s, {}, withContext<TSYCheckFWForm>},
        {u"TSYCheckProductForm"_s, {}, withContext<TSYCheckProductForm>},
        {u"TYGCXForm"_s, {}, withContext<TYGCXForm>},
        // points
        {u"TGiftSetForm"_s, {}, withContext<TGiftSetForm>},
        {u"TIntegralToGiftForm"_s, {}, withContext<TIntegralToGiftForm>},
        {u"TIntegralToGiftForm-member"_s, {}, giftExchangeForm},
        {u"TIntegralToCashForm"_s, {}, withContext<TIntegralToCashForm>},
        {u"TIntegralToCashForm-member"_s, {}, cashExchangeForm},
        {u"TIntegralModifyForm"_s,
         {1120, 620},
         [](Session &s) -> std::unique_ptr<QWidget> {
             // With its search panel open, to show that too.
             auto form = std::make_unique<TIntegralModifyForm>(s.ctx);
             // Toggled once after construction, so the panel is open.
             form->toggleSearchPanel();
             return form;
         }},
        {u"TIntegralValueForm"_s,
         {},
         [](Session &s) -> std::unique_ptr<QWidget> {
             // The row of the member 李娜. Her KJF is rounded to a whole number of points, for
             // example 1234.5 becomes 1235.
             const Record m = s.ctx.db.row(u"SELECT BM, KJF FROM BASE_KH WHERE NAME = '李娜'"_s);
             return std::make_unique<TIntegralValueForm>(s.ctx, m.value(u"BM"_s).toString(),
                                                         qRound64(m.value(u"KJF"_s).toDouble()));
         }},
        {u"TJFReportForm-1"_s,
         {1000, 520},
         [](Session &s) { return pointsReport(s, PointsReport::GiftDetail); }},
        {u"TJFReportForm-2"_s,
         {1000, 520},
         [](Session &s) { return pointsReport(s, PointsReport::CashDetail); }},
        {u"TJFReportForm-3"_s,
         {},
         [](Session &s) { return pointsReport(s, PointsReport::GiftSummary); }},
        {u"TJFReportForm-4"_s,
         {},
         [](Session &s) { return pointsReport(s, PointsReport::CashSummary); }},
        // maintenance
        {u"TSysBackUpForm"_s, {}, withContext<TSysBackUpForm>},
        {u"TICQCForm"_s, {}, cardInitForm},
        // sms
        {u"TSmsAccountSetForm"_s, {}, smsAccountForm},
        // receipts
        {u"TReceiptPreviewForm"_s, {520, 760}, receiptPreview},
        {u"TReceiptDesignerForm"_s,
         {1100, 760},
         [](Session &s) -> std::unique_ptr<QWidget> {
             // Opens the same "sypt" template that the receipt preview prepares.
             return std::make_unique<TReceiptDesignerForm>(s.ctx, u"sypt"_s);
         }},
    };
    // The card operations after the windows above, one picture per use.
    static const QVector<Window> all = windows + cardOperationWindows();
    // Function-local statics are initialised once, and windows is complete before all is made from
    // it, so the generated card-operation entries always come after the table.
    return all;
}

} // namespace velora::gallery
