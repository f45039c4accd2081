/*
 * Reads the two page flags from the shop's settings; a flag is on only when its stored text is
 * exactly "1".
 */
#include "core/receipts/receipt_page_choice.h"

#include "core/settings/shop_settings.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

ReceiptPageChoice ReceiptPageChoice::fromSettings(Database &db)
{
    return {GetSetting(db, u"PT_SY"_s) == u"1"_s, GetSetting(db, u"PT_YG"_s) == u"1"_s};
}

} // namespace velora
