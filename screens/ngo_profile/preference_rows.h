#pragma once

#include <QWidget>

#include "models/ngo_profile.h"

class QHBoxLayout;
class QLineEdit;

// The rows of two text boxes in which the writing preferences' lists are edited: a banned
// phrase and its replacement, an acronym and its expansion, a programme and what it does, a
// claim and its figure. A row only reads the record it is built from; to_model() returns a
// new record of the two boxes' trimmed texts and never checks them (the dialog leaves out
// rows whose deciding box is blank). GUI thread only.

// The shared frame: a horizontal layout without margins that the rows fill left to right.
class TextPairRow : public QWidget {
public:
    explicit TextPairRow(QWidget* Parent = nullptr);

protected:
    // A box holding Text; FixedWidth 0 lets it stretch by Stretch.
    QLineEdit* _add_box(const QString& Text, const QString& Placeholder, int Stretch, int FixedWidth = 0);
    void _add_sign(const QString& Sign);

private:
    QHBoxLayout* _layout = nullptr;
};

class BannedTermRowWidget : public TextPairRow {
public:
    explicit BannedTermRowWidget(const BannedTerm& Banned, QWidget* Parent = nullptr);
    BannedTerm to_model() const;

    QLineEdit* phrase_input = nullptr;
    QLineEdit* replacement_input = nullptr;
};

class GlossaryRowWidget : public TextPairRow {
public:
    explicit GlossaryRowWidget(const GlossaryEntry& Entry, QWidget* Parent = nullptr);
    GlossaryEntry to_model() const;

    QLineEdit* acronym_input = nullptr;
    QLineEdit* expansion_input = nullptr;
};

class ProgrammeRowWidget : public TextPairRow {
public:
    explicit ProgrammeRowWidget(const FlagshipProgramme& Programme, QWidget* Parent = nullptr);
    FlagshipProgramme to_model() const;

    QLineEdit* name_input = nullptr;
    QLineEdit* description_input = nullptr;
};

class ProofPointRowWidget : public TextPairRow {
public:
    explicit ProofPointRowWidget(const ProofPoint& Point, QWidget* Parent = nullptr);
    ProofPoint to_model() const;

    QLineEdit* claim_input = nullptr;
    QLineEdit* figure_input = nullptr;
};
