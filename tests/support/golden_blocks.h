#pragma once

// The golden folders of the document readers: tests/data/golden/<reader>/<case>/ holds a
// small source file and expected.txt, the import's result in a stable text form (one block a
// paragraph of lines: kind, level, look, text, the facts of a list, table, picture or rule).
// A case passes when the text of the result equals expected.txt; with TALLOWMERE_WRITE_GOLDEN=1
// the result is written over expected.txt instead, so a deliberate change of a reader is one
// run and a reviewed diff.

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "services/import/base/proposal_import_records.h"

inline const char* const WRITE_GOLDEN_VARIABLE = "TALLOWMERE_WRITE_GOLDEN";

// The import's result as golden text: document facts first, then every block in order.
// Numbers are rounded to one decimal place and pictures named by type and size, never by
// their bytes, so the text says what a reader decided rather than how it encoded it.
QString golden_text(const ImportedProposal& Result);

// The case folder names under ReaderFolder, sorted; each is a valid test name.
std::vector<std::string> golden_cases(const QString& ReaderFolder);

// Compares Actual with CaseFolder/FileName (a test failure naming the first line that
// differs), or writes it there when TALLOWMERE_WRITE_GOLDEN=1.
void expect_golden(const QString& CaseFolder, const QString& Actual,
                   const QString& FileName = QStringLiteral("expected.txt"));
