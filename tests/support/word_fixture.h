#pragma once

// Small Word documents for reader tests, written part by part and zipped with DocxPackage.
// The body, styles, numbering, header and footer are given as the XML inside their root
// element, with the prefixes w, r, wp, a, pic, wps, mc, v and o bound.

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

struct WordFixture {
    QByteArray Body{};         // inside w:body
    QByteArray Styles{};       // inside w:styles; no styles part when empty
    QByteArray Numbering{};    // inside w:numbering; no numbering part when empty
    QByteArray Header{};       // inside w:hdr, related as "rIdHeader"; no part when empty
    QByteArray Footer{};       // inside w:ftr, related as "rIdFooter"
    QByteArray CoreTitle{};    // dc:title; no core properties part when it and CoreCreator are empty
    QByteArray CoreCreator{};  // dc:creator, the file's author
    // Pictures under word/media/, related from the main part as "rIdImg1", "rIdImg2"...
    QList<std::pair<QString, QByteArray>> Media{};
    // Further Relationship elements of the main part, written as they are.
    QByteArray ExtraRelationships{};
    // Further parts (a diagram's data, an embedded workbook), by their name in the package,
    // written as they are; ExtraRelationships relates them.
    QList<std::pair<QString, QByteArray>> ExtraParts{};
    QByteArray Footnotes{};  // inside w:footnotes, related as "rIdFootnotes"; no part when empty
    QByteArray Endnotes{};   // inside w:endnotes, related as "rIdEndnotes"
    // Where the main part stands in the package (the package relationship points at it).
    QString MainPart = QStringLiteral("word/document.xml");
    // The main namespace of WordprocessingML the parts are written in.
    QByteArray MainNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    QString MainContentType =
        QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
};

// Writes the document to Path (a test failure when it cannot) and returns Path.
QString write_word_fixture(const WordFixture& Fixture, const QString& Path);

// A paragraph of Before's words that places a chart Word draws from its data, as body XML;
// the chart's part (ChartSpace, a c:chartSpace written as it is) and its relationship are
// added to Fixture.
QByteArray word_chart_paragraph(WordFixture& Fixture, const QByteArray& Before, const QByteArray& ChartSpace);

// A paragraph of one plain run, as body XML.
QByteArray word_paragraph(const QByteArray& Text, const QByteArray& Properties = QByteArray());
// A run of one inline picture, the media part related as Id, WidthEmu wide and 100 EMU
// high; Attribute is how the picture is related ("r:embed" or "r:link").
QByteArray word_picture_run(const QByteArray& Id, const QByteArray& WidthEmu,
                            const QByteArray& Attribute = QByteArrayLiteral("r:embed"));
