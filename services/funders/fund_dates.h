#pragma once

#include "utils/call_dates.h"

// The funder search reads the dates of a call's page with the one reader of call dates;
// its page reader names the helpers under its own module.
namespace fund_scrape {

using call_dates::_dates;
using call_dates::_dates_after;
using call_dates::_dates_in;
using call_dates::_deadline_cues;
using call_dates::_make_date;
using call_dates::_matches_in;
using call_dates::_month_number;
using call_dates::_open_cues;
using call_dates::_parse_date;
using call_dates::_well_formed;
using call_dates::DateCue;

}  // namespace fund_scrape
