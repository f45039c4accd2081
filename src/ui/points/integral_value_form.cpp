/*
 * Builds the points-edit dialog around one line edit that starts with the member's points. On
 * confirm it passes the member code, the points last shown and the typed text to
 * PointsAdjustment::setPoints. A refusal keeps the dialog open and rereads the member's points, so
 * the next try is made against the figure now stored. Success closes the dialog through accept().
 */
#include "ui/points/integral_value_form.h"

#include "core/points/points_adjustment.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

TIntegralValueForm::TIntegralValueForm(UiContext &ctx, const QString &memberCode, qint64 points,
                                       QWidget *parent)
    : TBaseForm(parent), m_ctx(ctx), m_memberCode(memberCode), m_shown(points)
{
    setWindowTitle(u"积分修改"_s);
    setObjectName(u"TIntegralValueForm"_s);

    m_points = new QLineEdit(QString::number(points), this);
    m_points->setObjectName(u"points"_s);
    m_points->setAccessibleName(u"积分："_s);
    m_points->setAlignment(Qt::AlignRight);
    auto *form = new QFormLayout;
    form->addRow(u"积分："_s, m_points);

    setEnterKey(EnterKey::Confirm);
    QHBoxLayout *buttons = makeConfirmButtons([this] { confirm(); });
    contentLayout()->addLayout(form);
    contentLayout()->addLayout(buttons);
    setMinimumWidth(300);
    m_points->setFocus();
    m_points->selectAll();
}

void TIntegralValueForm::confirm()
{
    // m_shown goes in with the typed text. When a refusal comes back, the code below resets the
    // box to the stored points: shown 120, stored now 150, so the box reads 150 and m_shown
    // becomes 150.
    const Result<qint64> stored = PointsAdjustment(m_ctx.db, m_ctx.clock, m_ctx.userName)
                                      .setPoints(m_memberCode, m_shown, m_points->text());
    if (!stored) {
        MessageBox::refusal(this, stored);
        // Points moved at another desk: the dialog shows them as they now are,
        // to be typed over again.
        try {
            const std::optional<qint64> now =
                PointsAdjustment(m_ctx.db, m_ctx.clock, m_ctx.userName).points(m_memberCode);
            // Only a changed figure is written back, so a refusal with the points unchanged leaves
            // the user's typing in the box to be corrected.
            if (now && *now != m_shown) {
                m_shown = *now;
                m_points->setText(QString::number(*now));
            }
        } catch (const DbError &) {
            // The refusal has said what went wrong.
        }
        m_points->setFocus();
        m_points->selectAll();
        return;
    }
    accept();
}

} // namespace velora
