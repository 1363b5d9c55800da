/*
 * Formats the stored amount, zero included, through the locale service; without one, returns the
 * stored wording with its outer whitespace trimmed.
 */
#include "services/grant_call/grant_call_funding.h"

#include "models/grant_call.h"
#include "platform/locale/locale_service.h"
#include "utils/text_utils.h"

QString funding_text(const GrantCall& Call) {
    if (Call.MaxFundingAmount.has_value()) {
        return LocaleService::instance().format_money(*Call.MaxFundingAmount, Call.MaxFundingCurrency);
    }
    return trim_unicode(Call.MaxFunding);
}
