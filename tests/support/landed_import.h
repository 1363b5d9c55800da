#pragma once

// Long Word files as an import meets them, and the HTML the program stores once one has
// landed in the shown maker: what a stored proposal holds after a real import, with every
// anchor, style and tidy-up the landing gives it.

#include <QString>
#include <optional>

#include "models/proposal.h"
#include "tests/support/word_fixture.h"

class ProposalMakerScreen;

// Paragraphs one-sentence paragraphs of a programme report, with a level-one heading before
// every twelfth when IsHeaded (the shape of a long proposal).
WordFixture long_word_fixture(int Paragraphs, bool IsHeaded);

// Imports the Word file at Path into a shown maker of the current home folder (its
// organisation given a name when it has none) and returns the HTML the landing stored;
// empty when the file did not land.
QString landed_import_html(const QString& Path);
// The same in Screen (shown), which is left open with the landed proposal.
QString landed_import_html(ProposalMakerScreen& Screen, const QString& Path);
// The whole record the landing stored (its text and its import plan); none when the file did
// not land.
std::optional<Proposal> landed_import(const QString& Path);
std::optional<Proposal> landed_import(ProposalMakerScreen& Screen, const QString& Path);
