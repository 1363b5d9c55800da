#pragma once

#include <QString>

struct GrantCall;

// A call's funding ceiling as every screen, prompt, cover and export writes it: the stored
// amount in the call's own currency (its symbol, the region's number format, nothing
// converted), or, when the call holds no amount, the donor's words as stored. Made from
// the stored amount and currency each time, so an older row whose display text was
// written in another currency still reads right. Any thread.
QString funding_text(const GrantCall& Call);
