#pragma once

#include "core/accounts/card_check.h"
#include "core/cashier/sales_slip.h"
#include "core/cashier/sales_slips.h"
#include "core/settings/app_config.h"
#include "ui/widgets/base_form.h"

#include <functional>
#include <optional>

QT_BEGIN_NAMESPACE
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;
class QTableWidget;
class QTabWidget;
class QToolBar;
QT_END_NAMESPACE

namespace velora {

class TableModel;
struct SettlementDone;
struct UiContext;

// "前台收银": the desk rings up a visit as a sales slip. The window opens on
// today's slips with a new slip started and the focus in "会员刷卡："; from
// there the keyboard alone serves a customer: the card number and Enter
// attach the member, a barcode and Enter adds each line, F5 opens the payment
// dialog and Enter in it settles. Every rule is SalesSlips', Settlement's and
// SlipReversal's; this window collects the input and shows the outcome.
//
// The slip is stored from "开单" on, each line as it is added or changed. The
// editing controls follow the slip's status: enabled exactly while the slip
// is unsettled.
class TFrontOfficeCashierForm : public TBaseForm
{
    Q_OBJECT

public:
    explicit TFrontOfficeCashierForm(UiContext &ctx, QWidget *parent = nullptr);
    ~TFrontOfficeCashierForm() override;

    // How "兑换", "会员开卡" and "会员存款" open their windows (node keys
    // N8_2, N2_3, N2_4, each behind its own permission), and whether a window
    // exists for a key; without it those buttons stay disabled.
    using NodeOpener = std::function<void(const QString &key)>;
    using NodeAvailable = std::function<bool(const QString &key)>;
    void setNodeOpener(NodeOpener open, NodeAvailable available);

    // The columns of the line grids.
    enum LineColumn {
        CodeColumn,
        NameColumn,
        UnitColumn,
        PriceColumn,
        QuantityColumn,
        FactorColumn,
        TotalColumn,
        CountedColumn,
        Employee1Column,
        Employee2Column,
        Employee3Column,
        LineColumnCount
    };

    // The input or read-only field whose label or caption is `label`, for
    // tests and tools ("会员刷卡：", "合计金额", "卡余额" …).
    QWidget *field(const QString &label) const;
    QLineEdit *cardNoEdit() const { return m_cardNo; }
    QTabWidget *linePages() const { return m_pages; }
    QTableWidget *lineGrid(LineKind kind) const;
    QLineEdit *barcodeEdit(LineKind kind) const;
    QTableView *slipGrid() const { return m_slipGrid; }
    TableModel *slipModel() const { return m_slipModel; }
    QLabel *photoLabel() const { return m_photo; }

    const std::optional<SlipHeader> &currentSlip() const { return m_slip; }
    const std::optional<MemberSnapshot> &member() const { return m_member; }
    const QVector<SlipLine> &lines() const { return m_lines; }
    bool building() const { return m_building; }

    void openSlip();                // "开单"
    void cancelSlip();              // "取消"
    void holdSlip();                // "保存"
    void deleteSlip();              // "删除"
    void settleSlip();              // "结算", "结算(F5)", F5
    void reverseSlip();             // "撤单"
    void previewSlip();             // "预览"
    void openDrawer();              // "开钱箱"
    void attachMember();            // "会员消费", Enter in "会员刷卡："
    void findMember();              // the find button of "会员刷卡："
    void readCard();                // "IC读卡(F12)", F12
    void makeWalkIn();              // "散客消费"
    void addLines(LineKind kind);   // "增加"
    void addBarcode(LineKind kind); // Enter in "条码："
    void removeLine(LineKind kind); // "删除" of a line page
    // Puts `code` into employee column `which` (0..2) of the current line of
    // the grid, as the employee picker does.
    void setEmployee(LineKind kind, int which, const QString &code);
    void search();     // "查询"
    void todaySlips(); // "今日单据"
    // Makes the listed slip at `row` current, as a click on it.
    void showListedSlip(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    QToolBar *buildToolBar();
    QWidget *buildCustomer();
    QWidget *buildMemberPanel();
    QWidget *buildLinePage(LineKind kind);
    QWidget *buildTotals();
    QWidget *buildSearch();

    const AppConfig &config() const;
    SalesSlips slips() const;
    const MemberSnapshot *memberPtr() const { return m_member ? &*m_member : nullptr; }

    // Shows `slip` as the current slip: its header, lines and customer.
    void showSlip(const SlipHeader &slip);
    // No slip is current: everything empty.
    void clearSlip();
    SlipSearch currentSearch() const;
    void showMember(const std::optional<MemberSnapshot> &member);
    void reloadLines();
    void showLines();
    void showTotals();
    // The editing controls follow the current slip's status.
    void applyStatus();
    void setBrowse();
    void setBuilding();
    // Lists slips and makes the last one (or `keep`, when listed) current.
    void listSlips(const Result<Table> &rows, const QString &keep = {});
    HeaderEdits edits() const;
    // Stores the window's edits of an unsettled slip before leaving it.
    void storeEdits();
    void lineEdited(LineKind kind, int row, int column);
    bool slipUnsettled() const;
    void afterSettlement(const SettlementDone &done);
    void openNode(const QString &key);
    void attachCard(const QString &cardNo);
    // Leaves the slip being built on closing: a never-held slip goes.
    void dropUnheld();

    UiContext &m_ctx;
    AppConfig m_defaultConfig;
    NodeOpener m_openNode;
    NodeAvailable m_nodeAvailable;

    std::optional<SlipHeader> m_slip;
    std::optional<MemberSnapshot> m_member;
    QVector<SlipLine> m_lines;
    // The last card read that no member of the shop holds.
    std::optional<CardReading> m_lastRead;
    bool m_building = false;
    bool m_shortage = false;
    bool m_showing = false; // filling widgets: their signals are not edits
    bool m_editsDirty = false;
    bool m_priceEditable = false; // setting ZK "1"

    // tool bar
    QAction *m_openAction = nullptr;
    QAction *m_cancelAction = nullptr;
    QAction *m_saveAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_settleAction = nullptr;
    QAction *m_reverseAction = nullptr;
    QAction *m_previewAction = nullptr;
    QAction *m_giftAction = nullptr;
    QAction *m_issueAction = nullptr;
    QAction *m_depositAction = nullptr;
    // customer
    QLineEdit *m_cardNo = nullptr;
    QPushButton *m_findButton = nullptr;
    QPushButton *m_memberButton = nullptr;
    QPushButton *m_readButton = nullptr;
    QPushButton *m_walkInButton = nullptr;
    QRadioButton *m_newCustomer = nullptr;
    QRadioButton *m_oldCustomer = nullptr;
    QLineEdit *m_customerName = nullptr;
    QLineEdit *m_customerSex = nullptr;
    QLineEdit *m_customerPhone = nullptr;
    QLineEdit *m_customerType = nullptr;
    // member panel
    QHash<QString, QLineEdit *> m_memberFields;
    QLabel *m_photo = nullptr;
    QPushButton *m_enquiryButton = nullptr;
    QPushButton *m_countedButton = nullptr;
    // lines
    QTabWidget *m_pages = nullptr;
    QWidget *m_productPage = nullptr;
    QTableWidget *m_serviceGrid = nullptr;
    QTableWidget *m_productGrid = nullptr;
    QLineEdit *m_serviceBarcode = nullptr;
    QLineEdit *m_productBarcode = nullptr;
    QList<QWidget *> m_lineButtons;
    // totals
    QDoubleSpinBox *m_total = nullptr;
    QDoubleSpinBox *m_reduction = nullptr;
    QDoubleSpinBox *m_due = nullptr;
    QSpinBox *m_maleGuests = nullptr;
    QSpinBox *m_femaleGuests = nullptr;
    QLineEdit *m_memo = nullptr;
    QLineEdit *m_handNumber = nullptr;
    QPushButton *m_settleButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    // search
    QComboBox *m_searchField = nullptr;
    QLineEdit *m_searchText = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QTableView *m_slipGrid = nullptr;
    TableModel *m_slipModel = nullptr;
};

} // namespace velora
