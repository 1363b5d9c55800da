#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <memory>

#include "bench/bench_main.h"
#include "models/proposal.h"
#include "services/document/block_rules.h"
#include "services/document/proposal_sections.h"
#include "services/document/section_move.h"
#include "services/document/section_page_break.h"

namespace {

// The printed text area of an A4 page with 2.5 cm margins and header and footer strips, in
// layout pixels at 96 dpi.
const QSizeF CONTENT_SIZE(605, 900);

const QString SENTENCE = QStringLiteral(
    "The project brings safe drinking water to twelve villages of the district, trains local committees to keep the "
    "wells in repair and measures the fall in water-borne illness over three years. ");

// A generated proposal of about 50 printed pages: a cover, a Contents page, then the 14
// standard sections, numbered, each with paragraphs, a sub-heading and a table.
std::unique_ptr<QTextDocument> make_proposal() {
    auto Document = std::make_unique<QTextDocument>();
    QTextCursor Cursor(Document.get());
    const auto block = [&Cursor](int Level, QTextFormat::PageBreakFlags Policy, const QString& Text) {
        QTextBlockFormat Format;
        Format.setHeadingLevel(Level);
        Format.setPageBreakPolicy(Policy);
        Cursor.insertBlock(Format, QTextCharFormat());
        Cursor.insertText(Text);
    };
    Cursor.insertText(QStringLiteral("Clean Water for Twelve Villages"));
    block(0, QTextFormat::PageBreak_Auto, QStringLiteral("Submitted to the Water Trust"));
    block(1, QTextFormat::PageBreak_AlwaysBefore, QStringLiteral("Contents"));
    for (qsizetype Index = 0; Index < STANDARD_SECTIONS.size(); ++Index) {
        block(0, QTextFormat::PageBreak_Auto,
              QStringLiteral("%1. %2").arg(Index + 1).arg(STANDARD_SECTIONS[Index].Name));
    }
    for (qsizetype Index = 0; Index < STANDARD_SECTIONS.size(); ++Index) {
        block(1, QTextFormat::PageBreak_AlwaysBefore,
              QStringLiteral("%1. %2").arg(Index + 1).arg(STANDARD_SECTIONS[Index].Name));
        const int Paragraphs = Index % 2 == 0 ? 30 : 32;  // three or four pages
        for (int Paragraph = 0; Paragraph < Paragraphs; ++Paragraph) {
            block(0, QTextFormat::PageBreak_Auto, SENTENCE.repeated(3));
            if (Paragraph == 15) {
                block(2, QTextFormat::PageBreak_Auto, QStringLiteral("Activities and results"));
            }
        }
        block(0, QTextFormat::PageBreak_Auto, QStringLiteral("Figures:"));
        QTextTable* Table = Cursor.insertTable(6, 3);
        for (int Row = 0; Row < 6; ++Row) {
            for (int Column = 0; Column < 3; ++Column) {
                Table->cellAt(Row, Column).firstCursorPosition().insertText(QStringLiteral("Item %1").arg(Row));
            }
        }
        Cursor.setPosition(Table->lastPosition() + 1);
    }
    return Document;
}

int printed_pages(const QTextDocument& Document) {
    return block_rules::_paginating_clone(Document, CONTENT_SIZE)->pageCount();
}

// An import of Paragraphs one-sentence paragraphs with a level-one heading before every
// twelfth, each heading a name of its own.
std::unique_ptr<QTextDocument> make_headed_import(int Paragraphs) {
    auto Document = std::make_unique<QTextDocument>();
    QTextCursor Cursor(Document.get());
    for (int Index = 0; Index < Paragraphs; ++Index) {
        if (Index % 12 == 0) {
            QTextBlockFormat Heading;
            Heading.setHeadingLevel(1);
            Cursor.insertBlock(Heading, QTextCharFormat());
            Cursor.insertText(QStringLiteral("Work of block %1 in the villages").arg(Index / 12 + 1));
        }
        Cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        Cursor.insertText(QStringLiteral("Sentence %1 tells what the mentors did this year.").arg(Index));
    }
    return Document;
}

// What the Sections panel works out for a long import after a change: the document's own
// section names, merged with the stored ones, then the sections found with them. The time
// should double, not quadruple, with the paragraphs.
void BM_SectionBookkeepingOfALongImport(benchmark::State& State) {
    const auto Document = make_headed_import(static_cast<int>(State.range(0)));
    qsizetype Rows = 0;
    for (auto _ : State) {
        const QStringList Names = merge_custom_names({}, document_custom_names(*Document));
        Rows = detect_sections(*Document, Names).size();
    }
    State.counters["rows"] = static_cast<double>(Rows);
}
BENCHMARK(BM_SectionBookkeepingOfALongImport)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_DetectSections(benchmark::State& State) {
    const auto Document = make_proposal();
    for (auto _ : State) {
        benchmark::DoNotOptimize(detect_sections(*Document, {QStringLiteral("Our Partners")}));
    }
    State.counters["pages"] = printed_pages(*Document);
}
BENCHMARK(BM_DetectSections)->Unit(benchmark::kMillisecond);

void BM_ShouldStartNewPage(benchmark::State& State) {
    const auto Document = make_proposal();
    const QList<SectionStatus> Sections = detect_sections(*Document);
    const int Position = find_insertion_position(*Document, QStringLiteral("General Objective"), Sections);
    for (auto _ : State) {
        benchmark::DoNotOptimize(should_start_new_page(*Document, Position, CONTENT_SIZE));
    }
}
BENCHMARK(BM_ShouldStartNewPage)->Unit(benchmark::kMillisecond);

// A drag in the Sections panel: the last section goes to the front, then the numbers follow.
void BM_MoveSectionThenRenumber(benchmark::State& State) {
    const auto Document = make_proposal();
    for (auto _ : State) {
        const QList<QTextBlock> Headings = top_level_section_blocks(*Document);
        QTextCursor Cursor(Document.get());
        Cursor.beginEditBlock();
        const bool IsMoved = move_section(*Document, Headings.last().position(), Headings.first().position());
        const int Changed = renumber_sections(*Document);
        Cursor.endEditBlock();
        if (!IsMoved || Changed != 14) {
            State.SkipWithError("the move did not happen");
            break;
        }
        State.PauseTiming();
        Document->undo();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_MoveSectionThenRenumber)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QGuiApplication>(Argc, Argv);
}
