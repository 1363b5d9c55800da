#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <tuple>

#include "models/ngo_profile.h"

class ChoiceField;
class QSpinBox;

// One change signal of a control: its sender and the signal's signature as SIGNAL() gives it,
// so that a receiver connects it (or watches it) the way it likes.
struct ChangeSignal {
    QObject* Sender = nullptr;
    const char* Signal = nullptr;
};

// The grid of per-section rules: one row per section that can carry a rule, with its
// shape, minimum words, tone and creativity. A cell at "(default)" leaves the section to its
// built-in shape or to the preference-wide value, so an untouched grid changes nothing. The
// controls are the only state; the preferences it is built from are only read. GUI thread.
class SectionRuleMatrix : public QWidget {
public:
    explicit SectionRuleMatrix(const AIWritingPreferences& Preferences, QWidget* Parent = nullptr);

    // The rules of the rows that differ from "(default)" in any cell, in row order.
    QList<SectionRule> to_model() const;
    // Four per row, in row order: shape, minimum words, tone, creativity.
    QList<ChangeSignal> change_signals() const;

private:
    using Row = std::tuple<QString, ChoiceField*, QSpinBox*, ChoiceField*, ChoiceField*>;
    QList<Row> _rows;
};

// The section rules to store: the grid's rules, then every stored rule for a section the
// grid does not show (one kept under "Objectives", say), unchanged and in stored order, so
// that saving never loses a rule the user could not see.
QList<SectionRule> section_rules_to_store(const QList<SectionRule>& MatrixRules, const QList<SectionRule>& Stored);
