#include "tests/support/import_fixture.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "services/import/build/import_document_builder.h"

QList<import_fixture::ImportedSection> import_fixture::sample_sections() {
    const QString Body = QStringLiteral(
        "Twelve villages in the upper valley draw water from open wells that run dry from March to June; "
        "families walk up to four kilometres a day.");
    return {
        {"s1", "Executive Summary", MARKER_FILLED, {Body}},
        {"s2", "Problem Statement", MARKER_REVIEW, {Body, Body}},
        {"s3", "Objectives", MARKER_PARTIAL, {Body, QString(), Body}},
        {"s4", "Methodology", MARKER_EMPTY, {QString()}},
        {"s5", "Budget", MARKER_FILLED, {Body}},
        {"s6", "Sustainability", MARKER_REVIEW, {Body}},
    };
}

QString import_fixture::imported_html(const QList<ImportedSection>& Sections) {
    QString Html;
    for (const ImportedSection& Section : Sections) {
        Html += QStringLiteral("<h1><a name=\"") + SECTION_ANCHOR_PREFIX + Section.SourceId + QStringLiteral("\">") +
                Section.Heading.toHtmlEscaped() + QStringLiteral("</a></h1>");
        for (const QString& Paragraph : Section.Paragraphs) {
            Html += QStringLiteral("<p>") + Paragraph.toHtmlEscaped() + QStringLiteral("</p>");
        }
    }
    return Html;
}

ImportPlan import_fixture::imported_plan(const QList<ImportedSection>& Sections) {
    ImportPlan Plan;
    Plan.File = QStringLiteral("Water proposal 2026.docx");
    for (const ImportedSection& Section : Sections) {
        PlanItem Item;
        Item.SourceId = Section.SourceId;
        Item.Heading = Section.Heading;
        Item.Marker = Section.Marker;
        Plan.Items.append(Item);
    }
    return Plan;
}

QStringList import_fixture::anchor_headings(QTextDocument& Document) {
    QStringList Ids;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        if (Block.blockFormat().headingLevel() <= 0 || Block.length() <= 1) {
            continue;
        }
        const QString Id = QStringLiteral("h%1").arg(Ids.size() + 1);
        QTextCursor Cursor(Block);
        Cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat Anchor;
        Anchor.setAnchor(true);
        Anchor.setAnchorNames({SECTION_ANCHOR_PREFIX + Id});
        Cursor.mergeCharFormat(Anchor);
        Ids.append(Id);
    }
    return Ids;
}
