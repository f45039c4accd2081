#pragma once

#include "core/accounts/card_issuance.h"
#include "core/accounts/member_service.h"
#include "ui/widgets/base_form.h"

#include <QImage>

QT_BEGIN_NAMESPACE
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
QT_END_NAMESPACE

namespace velora {

class OptionalDateEdit;
class SellerBoxes;
class TableModel;
struct UiContext;

// The member editor: registers a customer with or without a card
// ("增加会员信息"), changes a customer's details ("修改会员信息") and issues a
// card to a customer who has none ("会员办卡"). Every rule of "确定" is
// CardIssuance's; after a stored issue the window sends the SMS and prints
// the opening receipt as ticked.
class TVipInfoAddForm : public TBaseForm
{
    Q_OBJECT

public:
    using Mode = MemberService::EditorMode;

    // memberId: the customer to change or to issue a card to; ignored in New.
    TVipInfoAddForm(UiContext &ctx, Mode mode, qint64 memberId = 0, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    // The customer stored by a successful "确定", else 0.
    qint64 storedId() const { return m_storedId; }
    // The input whose label (with its colon) or caption is `label`, for tests
    // and tools; the seller boxes are "员工1：" … "员工4：".
    QWidget *field(const QString &label) const;
    QTabWidget *pages() const { return m_pages; }
    QTableView *itemGrid() const { return m_itemGrid; }
    QLabel *usesTotal() const { return m_usesTotal; }
    SellerBoxes *sellerBoxes() const { return m_sellers; }
    QLabel *photoLabel() const { return m_photo; }

    // A picture chosen as the new photo (what "选择" and a click on the
    // photo do after the file dialog).
    void setPickedPhoto(const QImage &image);

    void confirm(); // "确定"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildPersonal();
    QWidget *buildPhoto();
    QWidget *buildCard();
    QWidget *buildPages();
    QWidget *buildSale();
    void loadCardTypes();
    void loadMember(qint64 id);
    // Shows the chosen card type's values and counted items.
    void chooseCardType();
    void showCountedItems(const QVector<CountedItem> &items);
    void setIssuing(bool on);
    void pickPhoto();
    void showPhoto(const QPixmap &picture);
    MemberEditorInput collect() const;
    void focusField(const QString &column);
    // Writes the picked picture into Photo/ of the shop folder; its path
    // relative to the folder, or empty after telling why it could not.
    QString savePickedPhoto(const QString &code);
    void afterIssue(const IssuedCard &card);

    UiContext &m_ctx;
    Mode m_mode;
    qint64 m_memberId = 0;
    qint64 m_storedId = 0;
    Member m_loaded;
    QDateTime m_registered;
    QImage m_picked;
    std::optional<IssueCardType> m_cardType;

    // personal
    QLineEdit *m_code = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_sex = nullptr;
    OptionalDateEdit *m_birth = nullptr;
    QLineEdit *m_qq = nullptr;
    QLineEdit *m_tel = nullptr;
    QLineEdit *m_mail = nullptr;
    QLineEdit *m_plate = nullptr;
    QLineEdit *m_idCard = nullptr;
    QLineEdit *m_registeredEdit = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_remark = nullptr;
    QLabel *m_photo = nullptr;
    // card
    QLineEdit *m_cardNo = nullptr;
    QLineEdit *m_cardPwd = nullptr;
    QComboBox *m_cardTypeBox = nullptr;
    QLineEdit *m_kind = nullptr;
    QLineEdit *m_validity = nullptr;
    QLineEdit *m_faceValue = nullptr;
    QTabWidget *m_pages = nullptr;
    QLineEdit *m_serviceDiscount = nullptr;
    QLineEdit *m_productDiscount = nullptr;
    QLineEdit *m_openingPoints = nullptr;
    QLineEdit *m_servicePoints = nullptr;
    QLineEdit *m_productPoints = nullptr;
    QLineEdit *m_depositPoints = nullptr;
    QTableView *m_itemGrid = nullptr;
    TableModel *m_itemModel = nullptr;
    QLabel *m_usesTotal = nullptr;
    // sale
    SellerBoxes *m_sellers = nullptr;
    QDoubleSpinBox *m_received = nullptr;
    QDoubleSpinBox *m_deposit = nullptr;
    QLabel *m_receivedLabel = nullptr;
    QLabel *m_depositLabel = nullptr;
    QCheckBox *m_issue = nullptr;
    QCheckBox *m_print = nullptr;
    QCheckBox *m_sms = nullptr;
};

// Opens the member editor; true when it stored something.
bool OpenMemberEditor(UiContext &ctx, QWidget *parent, MemberService::EditorMode mode,
                      qint64 memberId);

} // namespace velora
