#include "ui/widgets/base_form.h"

#include "support/qt_printers.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace velora {
namespace {

class TProbeForm : public TBaseForm
{
public:
    TProbeForm()
    {
        setWindowTitle(u"卡类型设置"_s);
        body = new QLabel(u"内容"_s, this);
        contentLayout()->addWidget(body);
    }
    QLabel *body = nullptr;
};

TEST(BaseForm, TopPanelRepeatsTheCaptionAboveTheContent)
{
    TProbeForm form;
    form.show();
    EXPECT_TRUE(form.isModal());
    EXPECT_EQ(form.captionLabel()->text(), u"卡类型设置"_s);
    form.setWindowTitle(u"会员资料"_s);
    EXPECT_EQ(form.captionLabel()->text(), u"会员资料"_s);

    const QPoint band = form.captionLabel()->mapTo(&form, QPoint(0, 0));
    const QPoint body = form.body->mapTo(&form, QPoint(0, 0));
    EXPECT_LT(band.y(), body.y());
    EXPECT_TRUE(form.body->isVisible());
}

} // namespace
} // namespace velora
