/*
 * Builds the main window from a tool bar, a menu loaded from the database, tabbed pages of buttons
 * and report links, a reminder panel with phone book and clock, and a status bar. Every button,
 * link and menu entry hands a node key to the NodeDispatcher, which checks permission and opens
 * the window; the SMS page button is the one exception. Before showing, the caller runs
 * startSession(), which loads config.ini, creates the devices, shows the login and fills the
 * status bar; handover() repeats it. Devices this window creates are published through the
 * UiContext and withdrawn by the destructor. Closing goes through an exit dialog unless
 * m_exitAllowed is already set.
 */
#include "ui/shell/main_form.h"

#include "core/catalog/phone_book.h"
#include "core/catalog/shop_info.h"

#include "core/base/clock.h"
#include "core/db/database.h"
#include "core/shell/menu_tree.h"
#include "core/shell/shop_folder.h"
#include "core/shopdb/seed_nodes.h"
#include "core/sms/sms_http_gateway.h"
#include "devices/card_reader_factory.h"
#include "devices/cups_cash_drawer.h"
#include "ui/accounts/member_card_read.h"
#include "ui/accounts/vip_info_add_form.h"
#include "ui/shell/lock_form.h"
#include "ui/shell/login_form.h"
#include "ui/shell/shell_state.h"
#include "ui/shell/sys_exit_form.h"
#include "ui/shell/tidewell_launcher.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Not a node: the page button that starts the SMS program.
const QString kSmsProgram = u"@sms"_s;

// One clickable entry of a page: its visible caption and the node key it dispatches, or
// kSmsProgram.
struct PageItem
{
    QString caption;
    QString key;
};

// One tab: large buttons in a four-column grid and report links in a three-column box; an empty
// links list means no box is built.
struct Page
{
    QString title;
    QVector<PageItem> buttons;
    QVector<PageItem> links;
};

// The report links of a page: the nodes from `first` through `last` in key
// order, with their captions from the node table.
QVector<PageItem> nodeRange(const QString &first, const QString &last)
{
    // The prefix is everything up to and including the first '_': for "N1_5", indexOf gives 2 and
    // left(3) gives "N1_". The range test then compares whole keys as strings, so "N1_A" lies
    // between "N1_5" and "N1_J" because '5' < 'A' < 'J'. The prefix keeps keys of other groups out
    // of that string range. If first has no '_', indexOf is -1 and the prefix is empty.
    const QString prefix = first.left(first.indexOf(u'_') + 1);
    QVector<PageItem> items;
    for (const SeedNode &node : SeedNodes()) {
        if (node.key.startsWith(prefix) && node.key >= first && node.key <= last)
            items.append({node.caption, node.key});
    }
    // The order of SeedNodes() is not relied on; links are sorted by key, in the same string order
    // the range uses.
    std::sort(items.begin(), items.end(),
              [](const PageItem &a, const PageItem &b) { return a.key < b.key; });
    return items;
}

// Builds the list anew on each call. A key may sit on several pages, such as N2_3 here, and each
// button dispatches on its own.
QVector<Page> pages()
{
    QVector<Page> list;
    list.append({u"收银管理"_s,
                 {{u"会员办卡"_s, u"N2_3"_s},
                  {u"会员管理"_s, u"N2_1"_s},
                  {u"会员存款"_s, u"N2_4"_s},
                  {u"消费查询"_s, u"N1_3"_s},
                  {u"前台收银"_s, u"N1_1"_s},
                  {u"服务项目"_s, u"NB_6"_s},
                  {u"产品设置"_s, u"NB_7"_s}},
                 nodeRange(u"N1_5"_s, u"N1_J"_s)});
    // N2_U repeats N2_J's report, so the links stop at N2_T.
    list.append({u"会员管理"_s,
                 {{u"会员卡设置"_s, u"NB_8"_s},
                  {u"会员办卡"_s, u"N2_3"_s},
                  {u"会员信息"_s, u"N2_1"_s},
                  {u"修改密码"_s, u"N2_5"_s},
                  {u"会员存款"_s, u"N2_4"_s}},
                 nodeRange(u"N2_H"_s, u"N2_T"_s)});
    list.append({u"员工考勤"_s,
                 {{u"班次设置"_s, u"N4_1"_s},
                  {u"员工排班"_s, u"N4_2"_s},
                  {u"修改考勤"_s, u"N4_5"_s},
                  {u"考勤打卡"_s, u"N4_3"_s},
                  {u"手工签卡"_s, u"N4_4"_s}},
                 {{u"进出店明细表"_s, u"N4_9"_s},
                  {u"个人考勤明细表"_s, u"N4_7"_s},
                  {u"个人考勤汇总报表"_s, u"N4_8"_s}}});
    list.append({u"工资管理"_s,
                 {{u"提成设置"_s, u"N5_9"_s},
                  {u"提成计算"_s, u"N5_9"_s},
                  {u"工资项目"_s, u"N5_2"_s},
                  {u"员工管理"_s, u"NB_3"_s},
                  {u"工资核算"_s, u"N5_5"_s},
                  {u"员工奖罚"_s, u"N5_3"_s}},
                 {{u"员工项目提成报表"_s, u"N5_8"_s}, {u"员工奖罚明细表"_s, u"N5_7"_s}}});
    list.append({u"产品管理"_s,
                 {{u"供应商"_s, u"NB_4"_s},
                  {u"顾客退货"_s, u"N6_3"_s},
                  {u"库存盘点"_s, u"N6_4"_s},
                  {u"产品设置"_s, u"NB_7"_s},
                  {u"产品入库"_s, u"N6_1"_s},
                  {u"查询库存"_s, u"N6_6"_s},
                  {u"产品出库"_s, u"N6_2"_s}},
                 nodeRange(u"N6_8"_s, u"N6_E"_s)});
    list.append({u"收支管理"_s,
                 {{u"其他收支项目"_s, u"N7_1"_s}, {u"其他收支登记"_s, u"N7_2"_s}},
                 nodeRange(u"N7_4"_s, u"N7_7"_s)});
    list.append({u"积分管理"_s,
                 {{u"积分返现"_s, u"N8_3"_s},
                  {u"会员信息"_s, u"N2_1"_s},
                  {u"积分修改"_s, u"N8_4"_s},
                  {u"积分兑换"_s, u"N8_2"_s},
                  {u"礼品设置"_s, u"N8_1"_s}},
                 nodeRange(u"N8_6"_s, u"N8_9"_s)});
    // 老板决策 takes both its buttons (N9_1 through N9_4) and its links (N9_6 through N9_C) from the
    // node table.
    list.append({u"老板决策"_s, nodeRange(u"N9_1"_s, u"N9_4"_s), nodeRange(u"N9_6"_s, u"N9_C"_s)});
    list.append({u"基本资料"_s,
                 {{u"销售产品"_s, u"NB_7"_s},
                  {u"本店信息"_s, u"NB_1"_s},
                  {u"服务项目"_s, u"NB_6"_s},
                  {u"会员卡设置"_s, u"NB_8"_s},
                  {u"员工管理"_s, u"NB_3"_s},
                  {u"供应商"_s, u"NB_4"_s}},
                 {}});
    // 发送短信 carries kSmsProgram instead of a node key; buildPages() routes it to startSmsProgram().
    list.append(
        {u"常用工具"_s,
         {{u"顾客预约"_s, u"N3_4"_s}, {u"数据备份"_s, u"NC_7"_s}, {u"发送短信"_s, kSmsProgram}},
         {}});
    return list;
}

// A flat, underlined button styled as a hyperlink, used for report links and reminders;
// autoDefault is off so Enter does not press it.
QPushButton *linkButton(const QString &caption, QWidget *parent)
{
    auto *link = new QPushButton(caption, parent);
    link->setAccessibleName(caption);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setAutoDefault(false);
    link->setStyleSheet(u"QPushButton { color: #1a4fa0; text-decoration: underline; "
                        "border: none; text-align: left; padding: 2px 4px; }"
                        "QPushButton:hover { color: #d04010; }"_s);
    return link;
}

QPushButton *pageButton(const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setAccessibleName(caption);
    button->setMinimumSize(128, 64);
    button->setAutoDefault(false);
    QFont f = button->font();
    f.setPointSizeF(f.pointSizeF() * 1.15);
    button->setFont(f);
    return button;
}

} // namespace

TMainForm::TMainForm(UiContext &ctx, ShellState &state, QWidget *parent)
    : QMainWindow(parent), m_ctx(ctx), m_state(state), m_dispatcher(ctx, state),
      m_programDir(QCoreApplication::applicationDirPath())
{
    // The context points into the state's config, so the state must outlive every window that
    // reads m_ctx.config.
    m_ctx.config = &m_state.config();
    // The caption is set again in startSession(), once config.ini has been loaded.
    setWindowTitle(m_state.windowCaption());
    buildToolBar();
    rebuildMenu();

    auto *central = new QWidget(this);
    auto *layout = new QHBoxLayout(central);
    layout->addWidget(buildPages(), 1);
    layout->addWidget(buildReminderPanel());
    setCentralWidget(central);
    buildStatusBar();
    // F12 is caught anywhere in this window, matching the hint in the status bar.
    auto *cardKey = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(cardKey, &QShortcut::activated, this, &TMainForm::readMemberCard);

    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TMainForm::updateClock);
    m_timer->start();
    // Filled once now, so the clock is not blank for the first second before the timer fires.
    updateClock();
    resize(1100, 720);
}

TMainForm::~TMainForm()
{
    // The context outlives the window: leave it nothing that dangles.
    if (m_cardReader && m_ctx.cardReader == m_cardReader.get())
        m_ctx.cardReader = nullptr;
    if (m_smsGateway && m_ctx.smsGateway == m_smsGateway.get())
        m_ctx.smsGateway = nullptr;
    if (m_cashDrawer && m_ctx.cashDrawer == m_cashDrawer.get())
        m_ctx.cashDrawer = nullptr;
}

void TMainForm::buildToolBar()
{
    auto *bar = addToolBar(u"工具栏"_s);
    bar->setObjectName(u"toolBar"_s);
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action gets its caption as object name and, through its tool button, as accessible
    // name.
    const auto add = [this, bar](const QString &caption, auto slot) {
        QAction *action = bar->addAction(caption);
        action->setObjectName(caption);
        if (QWidget *w = bar->widgetForAction(action))
            w->setAccessibleName(caption);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(u"前台收银"_s, [this] { runNode(u"N1_1"_s); });
    add(u"经营状况"_s, [this] { runNode(u"N1_2"_s); });
    add(u"会员管理"_s, [this] { runNode(u"N2_1"_s); });
    add(u"交班管理"_s, [this] { handover(); });
    add(u"锁屏"_s, [this] { lockScreen(); });
    add(u"短信群发"_s, [this] { startSmsProgram(); });
    // The operation guide window comes with the settings of the main window.
    add(u"操作向导"_s, [] {});
}

void TMainForm::rebuildMenu()
{
    QMenuBar *bar = menuBar();
    // The bar is cleared first, so a rebuild never duplicates entries; if loading fails, the bar
    // stays empty and only a warning is logged.
    bar->clear();
    QVector<MenuNode> tree;
    try {
        tree = LoadMenuTree(m_ctx.db);
    } catch (const DbError &e) {
        qWarning("menu: %s", qUtf8Printable(e.message()));
        return;
    }

    // Every entry, parent or leaf, goes to the dispatcher, which ignores the
    // keys that are not operations.
    std::function<void(QMenu *, const QVector<MenuNode> &)> fill;
    // fill calls itself through the captured std::function, which is why it is declared before it
    // is assigned; it recurses once per level of children.
    fill = [this, &fill](QMenu *menu, const QVector<MenuNode> &nodes) {
        for (const MenuNode &node : nodes) {
            QAction *action = nullptr;
            if (node.children.isEmpty()) {
                action = menu->addAction(node.caption);
            } else {
                QMenu *sub = menu->addMenu(node.caption);
                action = sub->menuAction();
                fill(sub, node.children);
            }
            // The node key as object name lets each menu entry be found by its key.
            action->setObjectName(node.key);
            const QString key = node.key;
            connect(action, &QAction::triggered, this, [this, key] { runNode(key); });
        }
    };
    for (const MenuNode &node : tree) {
        QAction *action = nullptr;
        if (node.children.isEmpty()) {
            action = bar->addAction(node.caption);
        } else {
            QMenu *menu = bar->addMenu(node.caption);
            action = menu->menuAction();
            fill(menu, node.children);
        }
        action->setObjectName(node.key);
        const QString key = node.key;
        connect(action, &QAction::triggered, this, [this, key] { runNode(key); });
    }
}

QWidget *TMainForm::buildPages()
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(u"pages"_s);
    for (const Page &page : pages()) {
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);

        auto *grid = new QGridLayout;
        grid->setSpacing(12);
        constexpr int kButtonColumns = 4;
        for (int i = 0; i < page.buttons.size(); ++i) {
            const PageItem &item = page.buttons.at(i);
            QPushButton *button = pageButton(item.caption, content);
            const QString key = item.key;
            // The key is copied into the lambda because item refers into the temporary list from
            // pages(), which is gone after the loop.
            connect(button, &QPushButton::clicked, this, [this, key] {
                if (key == kSmsProgram)
                    startSmsProgram();
                else
                    runNode(key);
            });
            // Row and column come from the index: with four columns, the fifth button (i = 4) goes
            // to row 1, column 0.
            grid->addWidget(button, i / kButtonColumns, i % kButtonColumns);
        }
        layout->addLayout(grid);

        if (!page.links.isEmpty()) {
            auto *box = new QGroupBox(u"报表"_s, content);
            auto *links = new QGridLayout(box);
            constexpr int kLinkColumns = 3;
            for (int i = 0; i < page.links.size(); ++i) {
                const PageItem &item = page.links.at(i);
                QPushButton *link = linkButton(item.caption, box);
                const QString key = item.key;
                connect(link, &QPushButton::clicked, this, [this, key] { runNode(key); });
                // Links use three columns, so the seventh link (i = 6) goes to row 2, column 0.
                links->addWidget(link, i / kLinkColumns, i % kLinkColumns);
            }
            layout->addWidget(box);
        }
        layout->addStretch();

        // Each page scrolls, so a long list of links does not force the window taller.
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(content);
        m_pages->addTab(scroll, page.title);
    }
    m_pages->setCurrentIndex(0);
    return m_pages;
}

QWidget *TMainForm::buildReminderPanel()
{
    auto *panel = new QFrame(this);
    panel->setObjectName(u"reminderPanel"_s);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFixedWidth(250); // room for a name and a full telephone number
    auto *layout = new QVBoxLayout(panel);

    layout->addWidget(new QLabel(u"事件提醒："_s, panel));
    const PageItem reminders[] = {{u"顾客预约提醒"_s, u"N3_5"_s},
                                  {u"产品库存提醒"_s, u"N6_F"_s},
                                  {u"会员生日提醒"_s, u"N3_7"_s},
                                  {u"会员余额不足提醒"_s, u"N3_8"_s},
                                  {u"会员卡即将到期提醒"_s, u"N3_A"_s}};
    for (const PageItem &item : reminders) {
        QPushButton *link = linkButton(item.caption, panel);
        // Object names are built from the key, e.g. "reminder_N3_5", so each reminder link can be
        // found.
        link->setObjectName(u"reminder_"_s + item.key);
        const QString key = item.key;
        connect(link, &QPushButton::clicked, this, [this, key] { runNode(key); });
        layout->addWidget(link);
    }

    auto *phoneButton = new QPushButton(u"常用电话号码"_s, panel);
    phoneButton->setAccessibleName(phoneButton->text());
    phoneButton->setAutoDefault(false);
    // The dispatch outcome is ignored: the list below is reloaded even when the account was
    // refused.
    connect(phoneButton, &QPushButton::clicked, this, [this] {
        runNode(NodeDispatcher::phoneBookKey());
        // The panel shows what the phone book window left behind.
        loadPhoneBook();
    });
    layout->addSpacing(8);
    layout->addWidget(phoneButton);

    m_phoneBook = new QTreeWidget(panel);
    m_phoneBook->setObjectName(u"phoneBook"_s);
    m_phoneBook->setAccessibleName(u"常用电话号码"_s);
    m_phoneBook->setColumnCount(2);
    m_phoneBook->setHeaderLabels({u"联系人"_s, u"电话"_s});
    // The number is what the list is for: never cut it (the panel scrolls).
    m_phoneBook->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_phoneBook->header()->setStretchLastSection(false);
    m_phoneBook->setRootIsDecorated(false);
    m_phoneBook->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_phoneBook, 1);

    m_clockEdit = new QLineEdit(panel);
    m_clockEdit->setObjectName(u"clock"_s);
    m_clockEdit->setAccessibleName(u"当前时间"_s);
    m_clockEdit->setReadOnly(true);
    m_clockEdit->setAlignment(Qt::AlignCenter);
    m_clockEdit->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_clockEdit);
    return panel;
}

void TMainForm::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    // Each status field is a sunken panel at least 80 pixels wide; the stretches 0, 1, 0, 2, 1
    // give the shop name the largest share of spare width.
    const auto panel = [bar](const QString &text, const QString &name, int stretch) {
        auto *label = new QLabel(text, bar);
        label->setObjectName(name);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setMinimumWidth(80);
        bar->addWidget(label, stretch);
        return label;
    };
    panel(u"登录用户："_s, u"statusUserCaption"_s, 0);
    m_userLabel = panel(QString(), u"statusUser"_s, 1);
    panel(u"使用单位："_s, u"statusShopCaption"_s, 0);
    m_shopLabel = panel(QString(), u"statusShop"_s, 2);
    panel(u"IC刷卡请按F12"_s, u"statusCard"_s, 1);
}

void TMainForm::refreshStatusBar()
{
    // Shows whatever the context holds; startSession() calls it after the login has written
    // userName and the shop name was loaded.
    m_userLabel->setText(m_ctx.userName);
    m_shopLabel->setText(m_ctx.shopName);
}

void TMainForm::loadPhoneBook()
{
    // Cleared first so a reload replaces the list; a database error keeps the rows added so far
    // and only logs a warning.
    m_phoneBook->clear();
    try {
        for (const PhoneEntry &e : PhoneBook(m_ctx.db).entries()) {
            auto *item = new QTreeWidgetItem(m_phoneBook, {e.name, e.tel});
            item->setToolTip(0, e.name + u' ' + e.tel);
        }
    } catch (const DbError &e) {
        qWarning("phone book: %s", qUtf8Printable(e.message()));
    }
}

void TMainForm::createDevices()
{
    const AppConfig &config = m_state.config();
    // A card reader is made only when the context has none. If this window made the current one,
    // later calls only pass it the new settings; a reader from elsewhere is left untouched.
    if (!m_ctx.cardReader) {
        m_cardReader = CreateCardReader(CardReaderSettings::fromConfig(config), m_ctx.folder);
        m_ctx.cardReader = m_cardReader.get();
    } else if (m_cardReader) {
        // A handover re-reads config.ini: the parameters may have changed.
        m_cardReader->setSettings(CardReaderSettings::fromConfig(config));
    }
    // The SMS gateway and the cash drawer are made only when the context lacks them, so later
    // calls such as handover() keep the existing objects.
    if (!m_ctx.smsGateway) {
        m_smsGateway = std::make_unique<SmsHttpGateway>(config.smsEndpoint);
        m_ctx.smsGateway = m_smsGateway.get();
    }
    // The drawer hangs on the default receipt printer.
    if (!m_ctx.cashDrawer) {
        m_cashDrawer = std::make_unique<CupsCashDrawer>();
        m_ctx.cashDrawer = m_cashDrawer.get();
    }
}

void TMainForm::readMemberCard()
{
    // The member's details, as "修改" in the member list shows them; the
    // list's own node decides whether this account may see them.
    if (!m_dispatcher.permits(u"N2_1"_s, this))
        return;
    // An empty result opens nothing.
    const std::optional<Member> member = ReadMemberCard(m_ctx, this);
    if (member)
        OpenMemberEditor(m_ctx, this, MemberService::EditorMode::Edit, member->id);
}

void TMainForm::updateClock()
{
    // The time comes from the context's clock, read on every one-second tick.
    m_clockEdit->setText(m_ctx.clock.now().toString(u"yyyy-MM-dd HH:mm:ss"_s));
}

bool TMainForm::startSession()
{
    QString error;
    // A config.ini that fails to load only logs a warning; the session goes on with whatever the
    // state holds.
    if (!m_state.load(m_ctx.folder.configPath(), &error))
        qWarning("config.ini: %s", qUtf8Printable(error));
    setWindowTitle(m_state.windowCaption());
    // Devices are created or updated on every session, before the login dialog.
    createDevices();

    TLoginForm login(m_ctx, m_state.loginHeading(), this);
    // exec() returns after the dialog closes, including any change-password window run from it.
    login.exec();
    if (login.programMustEnd())
        return false;

    loadPhoneBook();
    try {
        // If the shop info cannot be read, the previous name in the context stays and is shown.
        m_ctx.shopName = ShopInfo(m_ctx.db).load().name;
    } catch (const DbError &e) {
        qWarning("shop name: %s", qUtf8Printable(e.message()));
    }
    refreshStatusBar();
    updateClock();
    return true;
}

void TMainForm::handover()
{
    // Hidden during the new login, so the previous user's window cannot be used meanwhile.
    hide();
    if (!startSession()) {
        // The program ends without asking about a backup.
        m_exitAllowed = true;
        emit programEndRequested();
        return;
    }
    show();
}

void TMainForm::lockScreen()
{
    TLockForm lock(m_ctx, this);
    lock.lock();
}

void TMainForm::startSmsProgram()
{
    // The SMS program is looked for in m_programDir; a failure shows the result's message and
    // nothing else changes.
    const Result<void> st = TidewellLauncher(m_programDir).start();
    if (!st.ok())
        MessageBox::error(this, st.message);
}

void TMainForm::runNode(const QString &key)
{
    m_dispatcher.dispatch(key, this);
}

bool TMainForm::confirmExit()
{
    // Anything but Accepted, such as closing the dialog, keeps the program running.
    TSysExitForm form(this);
    if (form.exec() != QDialog::Accepted)
        return false;
    // The backup window copies the whole database anywhere, so the way out
    // goes through its grant like the menu does; refused, the program stays.
    if (form.choice() == TSysExitForm::Choice::BackupThenExit &&
        m_dispatcher.dispatch(u"NC_7"_s, this) == NodeDispatcher::Outcome::Refused)
        return false;
    // Any other dispatch outcome (Opened, NotAvailable or Ignored) lets the program end.
    return true;
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Once allowed, exit is not asked again, so a repeated close event goes straight through.
    if (!m_exitAllowed && !confirmExit()) {
        event->ignore();
        return;
    }
    m_exitAllowed = true;
    // The clock timer is stopped so no tick reaches a window already accepted for closing.
    m_timer->stop();
    event->accept();
}

} // namespace velora
