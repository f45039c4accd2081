#pragma once

#include "ui/widgets/base_form.h"

QT_BEGIN_NAMESPACE
class QLineEdit;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// "积分修改": the points of one member, typed over. "确定" (or Enter) stores
// them through PointsAdjustment and closes; a refusal is shown and the
// dialog stays. The administrator prompt has been passed before it opens.
class TIntegralValueForm : public TBaseForm
{
    Q_OBJECT

public:
    TIntegralValueForm(UiContext &ctx, const QString &memberCode, qint64 points,
                       QWidget *parent = nullptr);

    QLineEdit *pointsEdit() const { return m_points; }
    void confirm(); // "确定"

private:
    UiContext &m_ctx;
    QString m_memberCode;
    qint64 m_shown;
    QLineEdit *m_points = nullptr;
};

} // namespace velora
