// The word counts that decide whether a converter's reading of an old Word or RTF file is
// faithful: the source's, from the built-in reading, and the converted document's.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "services/import/doc/import_file_types.h"
#include "tests/support/word_fixture.h"

// A converter's reading holds the endnotes the source counts, as it holds its footnotes.
TEST(ConversionCounts, AConvertedDocumentCountsItsFootnotesAndEndnotes) {
    QTemporaryDir Folder;
    const WordFixture Fixture{
        .Body =
            "<w:p><w:r><w:t>Two words</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r>"
            "<w:r><w:endnoteReference w:id=\"1\"/></w:r></w:p>",
        .Footnotes = "<w:footnote w:id=\"1\"><w:p><w:r><w:t>three more words</w:t></w:r></w:p></w:footnote>",
        .Endnotes =
            "<w:endnote w:type=\"separator\" w:id=\"0\"><w:p><w:r><w:t>never</w:t></w:r></w:p></w:endnote>"
            "<w:endnote w:id=\"1\"><w:p><w:r><w:t>and four words more</w:t></w:r></w:p></w:endnote>"};
    EXPECT_EQ(docx_word_count(write_word_fixture(Fixture, Folder.filePath(QStringLiteral("notes.docx")))), 9);
}
