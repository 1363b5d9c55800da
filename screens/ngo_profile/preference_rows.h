#pragma once

#include <QWidget>

#include "models/ngo_profile.h"

class QHBoxLayout;
class QLineEdit;

// The rows of two text boxes in which the writing preferences' lists are edited: a banned
// phrase and its replacement, an acronym and its expansion, a programme and what it does, a
// claim and its figure. A row only reads the record it is built from; to_model() returns a
// new record of the two boxes' trimmed texts and never checks them; is_blank() says whether
// the deciding box is blank (a glossary row: either box), and the dialog leaves such rows
// out. The boxes are named after what they hold ("PhraseInput" and "ReplacementInput",
// "AcronymInput" and "ExpansionInput", "ProgrammeNameInput" and "ProgrammeDescriptionInput",
// "ClaimInput" and "FigureInput"). GUI thread only.

// The shared frame: a horizontal layout without margins that the rows fill left to right.
class TextPairRow : public QWidget {
public:
    explicit TextPairRow(QWidget* Parent = nullptr);

protected:
    // A box named Name holding Text; FixedWidth 0 lets it stretch by Stretch.
    QLineEdit* add_box(const QString& Name, const QString& Text, const QString& Placeholder, int Stretch,
                       int FixedWidth = 0);
    void add_sign(const QString& Sign);

private:
    QHBoxLayout* _layout = nullptr;
};

class BannedTermRowWidget : public TextPairRow {
public:
    explicit BannedTermRowWidget(const BannedTerm& Banned, QWidget* Parent = nullptr);
    BannedTerm to_model() const;
    bool is_blank() const;

private:
    QLineEdit* _phrase_input = nullptr;
    QLineEdit* _replacement_input = nullptr;
};

class GlossaryRowWidget : public TextPairRow {
public:
    explicit GlossaryRowWidget(const GlossaryEntry& Entry, QWidget* Parent = nullptr);
    GlossaryEntry to_model() const;
    bool is_blank() const;

private:
    QLineEdit* _acronym_input = nullptr;
    QLineEdit* _expansion_input = nullptr;
};

class ProgrammeRowWidget : public TextPairRow {
public:
    explicit ProgrammeRowWidget(const FlagshipProgramme& Programme, QWidget* Parent = nullptr);
    FlagshipProgramme to_model() const;
    bool is_blank() const;

private:
    QLineEdit* _name_input = nullptr;
    QLineEdit* _description_input = nullptr;
};

class ProofPointRowWidget : public TextPairRow {
public:
    explicit ProofPointRowWidget(const ProofPoint& Point, QWidget* Parent = nullptr);
    ProofPoint to_model() const;
    bool is_blank() const;

private:
    QLineEdit* _claim_input = nullptr;
    QLineEdit* _figure_input = nullptr;
};
