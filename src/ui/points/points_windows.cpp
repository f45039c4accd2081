/*
 * Binds each points-menu node key to a function that opens its window. Gift setup and gift
 * exchange open as modal forms, cash and modify go through their own open functions, and four keys
 * open the report window in their report modes.
 */
#include "ui/points/points_windows.h"

#include "ui/points/gift_set_form.h"
#include "ui/points/integral_modify_form.h"
#include "ui/points/integral_to_cash_form.h"
#include "ui/points/integral_to_gift_form.h"
#include "ui/points/jf_report_form.h"
#include "ui/shell/node_dispatcher.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

void RegisterPointsWindows(NodeDispatcher &dispatcher, UiContext &ctx)
{
    dispatcher.setOpener(u"N8_1"_s, NodeDispatcher::modal<TGiftSetForm>(ctx));
    dispatcher.setOpener(u"N8_2"_s, NodeDispatcher::modal<TIntegralToGiftForm>(ctx));
    dispatcher.setOpener(u"N8_3"_s, [&ctx](QWidget *parent) { OpenIntegralToCash(ctx, parent); });
    dispatcher.setOpener(u"N8_4"_s, [&ctx](QWidget *parent) { OpenIntegralModify(ctx, parent); });
    const struct
    {
        const char16_t *key;
        PointsReport report;
    } reports[] = {
        {u"N8_6", PointsReport::GiftDetail},
        {u"N8_7", PointsReport::CashDetail},
        {u"N8_8", PointsReport::GiftSummary},
        {u"N8_9", PointsReport::CashSummary},
    };
    for (const auto &r : reports) {
        // Copied out so each lambda captures its mode by value; ctx is captured by reference and
        // must outlive every opener.
        const PointsReport report = r.report;
        dispatcher.setOpener(QString::fromUtf16(r.key), [&ctx, report](QWidget *parent) {
            TJFReportForm form(ctx, report, parent);
            form.exec();
        });
    }
}

} // namespace velora
