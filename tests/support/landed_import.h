#pragma once

// Long Word files as an import meets them, and the HTML the program stores once one has
// landed in the shown maker: what a stored proposal holds after a real import, with every
// anchor, style and tidy-up the landing gives it.

#include <QString>
#include <optional>

#include "models/grant_call.h"
#include "models/proposal.h"
#include "tests/support/word_fixture.h"

class ProposalMakerScreen;

// Paragraphs one-sentence paragraphs of a programme report, with a level-one heading before
// every twelfth when IsHeaded (the shape of a long proposal).
WordFixture long_word_fixture(int Paragraphs, bool IsHeaded);
// A peer's programme report of Paragraphs paragraphs of two to four long sentences, headed
// every twelfth, under a first line naming the organisation that wrote it (another
// organisation's file: the import lands it to be written again for the writer).
WordFixture peers_report_fixture(int Paragraphs);
// A grant call of the usual kind whose checklist of twelve points is judged by their words
// and by the long import's parts ("Part 1 of the work in the villages": words, characters,
// pages), not stored.
GrantCall twelve_point_call();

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
