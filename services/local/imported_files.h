#pragma once

#include <QStringList>

#include "storage/repositories/proposal_repository.h"

// The files that imports keep beside the database: private copies of the imported files
// (named by a proposal's import plan) and the faces saved from imported PDFs (named by the
// text of the proposals set in them). Both belong to the proposals that name them.

// Removes the copies that none of Plans names and the faces that none of Contents names;
// how many files went. File work only; safe on any thread.
int remove_unused_imported_files(const QStringList& Plans, const QStringList& Contents);
// The same for what the proposals of every organisation in the store name. Store errors
// pass through.
int remove_unused_imported_files(const ProposalRepository& Proposals);
// Only the faces, and the store is read only when some face is saved: at every start, so
// that the font engine is given only faces a proposal still uses.
int remove_unused_imported_fonts(const ProposalRepository& Proposals);
