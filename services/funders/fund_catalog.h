#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "models/fund_call.h"

namespace fund_catalog {

// The kinds of call and the labels the user sees for them, in display order. (In this
// namespace: the visuals have a table of the same name.)
extern const QList<QPair<QString, QString>> KIND_LABELS;

// The label of Kind, or a null string for a kind that is not in KIND_LABELS (the caller
// then chooses its own).
QString kind_label(const QString& Kind);

}  // namespace fund_catalog

// The calls that ship with the program, listed without a network. Built once and never
// changed; read it through catalog().
extern const QList<FundCall> CATALOG;

// The shipped calls, the same records in the same order on every call. Nothing is
// filtered: a call whose deadline has passed is still listed.
const QList<FundCall>& catalog();
