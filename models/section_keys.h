#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>

// The section keys of proposal headings: the alias table that makes the accepted headings of
// a section one section. Pure text functions, safe on any thread; a key is the normalised
// form of a heading (normalize_heading_text).

// Primary section key -> accepted alternative headings, in table order. Keys and
// alternatives are already normalised; no alternative stands under two primary keys.
inline const QList<std::pair<QString, QStringList>> SECTION_ALIASES = {
    {"cover letter", {"covering letter", "letter of transmittal", "transmittal letter"}},
    {"executive summary", {"summary", "abstract", "executive abstract"}},
    {"project overview", {"overview", "project description", "project summary", "about the project"}},
    {"problem statement",
     {"statement of the problem", "need statement", "problem analysis", "needs assessment", "problem statement & need",
      "the problem", "problem", "need", "problem & context", "context & problem analysis", "need & evidence",
      "problem & root causes", "problem & evidence"}},
    {"objectives",
     {"objective", "goals and objectives", "aims and objectives", "goal & objectives", "objectives & results",
      "objectives & expected results"}},
    {"general objective", {"overall objective", "goal", "development objective"}},
    {"specific objectives", {"specific objective", "immediate objectives"}},
    {"beneficiaries", {"target beneficiaries", "target group", "target groups", "who we serve", "who benefits"}},
    {"methodology",
     {"approach and methodology", "approach", "implementation strategy", "project methodology", "approach & activities",
      "activities", "interventions", "proposed interventions", "proposed approach"}},
    {"timeline",
     {"work plan", "workplan", "implementation timeline", "implementation plan", "schedule", "activity schedule",
      "implementation schedule", "activities & timeline"}},
    {"budget",
     {"budget and financing", "budget narrative", "financial plan", "cost estimate", "project budget",
      "budget & budget narrative", "budget summary", "budget justification", "budget & justification"}},
    {"risk analysis", {"risks", "risk assessment", "risks and mitigation", "risk management", "risk matrix"}},
    {"m&e",
     {"m e", "m & e", "m and e", "monitoring and evaluation", "monitoring & evaluation", "monitoring evaluation",
      "monitoring evaluation and learning", "mel", "m&e plan", "monitoring & evaluation plan", "monitoring plan",
      "m&e plan & indicators", "indicators", "results & indicators"}},
    {"sustainability", {"sustainability plan", "exit strategy", "sustainability and exit strategy"}},
    {"annexures", {"annexure", "annexes", "annex", "appendix", "appendices", "attachments", "supporting documents"}},
};

// Every key that names the same section as SectionName: its own key, plus the keys of
// its alternatives when its key is a primary key of SECTION_ALIASES. Empty when the name
// normalises to nothing.
QSet<QString> section_keys(const QString& SectionName);
