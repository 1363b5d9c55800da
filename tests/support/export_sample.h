#pragma once

#include <QStringList>

#include "models/proposal.h"

// A proposal as a template leaves it: a cover, a Contents table and numbered sections of
// different lengths (some start mid-page, one holds a table), with header and footer texts
// and unequal left and right margins.
Proposal export_sample_proposal();

// The section headings of export_sample_proposal(), in order.
QStringList export_sample_headings();
