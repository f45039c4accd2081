#pragma once

#include "ui/widgets/base_form.h"

class QLineEdit;
class QPushButton;

namespace velora {

class CardReader;
struct CardTexts;
struct UiContext;

// "IC卡初始化": reads a chip card and, when the same card is still on the
// reader, wipes its card image (card number one space, balance and points 0).
// The card is read as it stands, so that a factory-fresh card or one another
// program wrote can be wiped too; its card number, when it has one, still
// guards against wiping another card.
class TICQCForm : public TBaseForm
{
    Q_OBJECT
public:
    TICQCForm(UiContext &ctx, CardReader &reader, QWidget *parent = nullptr);

private:
    void readCard();
    void initialiseCard();
    void showTexts(const CardTexts &texts);
    void clearImage();

    UiContext &m_ctx;
    CardReader &m_reader;
    QLineEdit *m_cardNoEdit = nullptr;
    QLineEdit *m_balanceEdit = nullptr;
    QLineEdit *m_pointsEdit = nullptr;
    QPushButton *m_readButton = nullptr;
    QPushButton *m_initButton = nullptr;
    // The card number read last; initialising needs the same card.
    QString m_cardNo;
};

} // namespace velora
