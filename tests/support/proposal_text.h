#pragma once

// The proposal the editor tests, the exporter tests, the gallery and the benchmarks share: a
// real five-page proposal in its stored form (tests/data/proposals/five_pages.html: a cover,
// a Contents page, four numbered sections with a list, a budget table and unfilled
// placeholders) with its header and footer, and generators of a 100-page version of it and
// of a 50-page one with pictures. The record alone: tests/support/proposal_in_editor.h opens
// it in the proposal maker's editor.

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

#include "models/proposal.h"

namespace proposal_fixture {

inline QString read_text(const QString& Path) {
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(File.readAll());
}

// The five-page proposal; DataDir is the test data folder.
inline Proposal five_page_proposal(const QString& DataDir) {
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water for Twelve Villages");
    Record.DonorName = QStringLiteral("Rural Water Fund");
    Record.HeaderText = QStringLiteral("{title}\t{donor}");
    Record.FooterText = QStringLiteral("Asha Foundation, Pune");
    Record.ContentHtml = read_text(DataDir + QStringLiteral("/proposals/five_pages.html"));
    return Record;
}

// The same proposal grown to about 100 pages (about 1 MB of HTML): the cover and
// Contents once, then the numbered sections over and over.
inline QString long_proposal_html(const QString& FivePageHtml, int Repeats = 33) {
    // The sections begin at the second level-one heading (the first is "Contents").
    const qsizetype Contents = FivePageHtml.indexOf(QStringLiteral("<h1"));
    const qsizetype Sections = FivePageHtml.indexOf(QStringLiteral("<h1"), Contents + 1);
    const qsizetype BodyEnd = FivePageHtml.lastIndexOf(QStringLiteral("</body>"));
    if (Contents < 0 || Sections < 0 || BodyEnd < Sections) {
        return FivePageHtml;
    }
    const QString Body = FivePageHtml.mid(Sections, BodyEnd - Sections);
    return FivePageHtml.left(Sections) + Body.repeated(Repeats) + FivePageHtml.mid(BodyEnd);
}

// The five-page proposal with its sections repeated until the stored HTML reaches about
// 1 MB; made once per program.
inline const Proposal& megabyte_proposal(const QString& DataDir) {
    static const Proposal Record = [&DataDir] {
        Proposal Built = five_page_proposal(DataDir);
        const QString FivePages = Built.ContentHtml;
        int Repeats = 33;
        do {
            Built.ContentHtml = long_proposal_html(FivePages, Repeats);
            Repeats += 10;
        } while (Built.ContentHtml.toUtf8().size() < 1'000'000);
        return Built;
    }();
    return Record;
}

// A photograph-sized picture as a data URI, as the editor stores an inserted picture.
inline QString picture_uri() {
    QImage Image(600, 375, QImage::Format_RGB32);
    QPainter Painter(&Image);
    QLinearGradient Gradient(0, 0, 600, 375);
    Gradient.setColorAt(0, QColor("#2f6fed"));
    Gradient.setColorAt(1, QColor("#f2a33a"));
    Painter.fillRect(Image.rect(), Gradient);
    Painter.end();
    QBuffer Bytes;
    Bytes.open(QIODevice::WriteOnly);
    Image.save(&Bytes, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(Bytes.data().toBase64());
}

// The five-page proposal with its sections Repeats times (12: about 50 pages; cover,
// Contents, tables and pictures), with a picture before every second section heading after
// the Contents page. Each copy of the four sections after the first is headed "(part 2)",
// "(part 3)" …, so that no section is written twice (opening a proposal merges a section
// written twice).
inline QString numbered_long_html(const QString& DataDir, int Repeats) {
    QString Html = long_proposal_html(five_page_proposal(DataDir).ContentHtml, Repeats);
    const QString Picture = QStringLiteral("<p align=\"center\"><img src=\"") + picture_uri() +
                            QStringLiteral("\" width=\"480\" height=\"300\"></p>");
    qsizetype At = Html.indexOf(QStringLiteral("<h1"), Html.indexOf(QStringLiteral("<h1")) + 1);
    for (int Count = 0; At >= 0; ++Count) {
        if (Count >= 4) {
            const qsizetype HeadingEnd = Html.indexOf(QStringLiteral("</span></h1>"), At);
            if (HeadingEnd >= 0) {
                Html.insert(HeadingEnd, QStringLiteral(" (part %1)").arg(Count / 4 + 1));
            }
        }
        if (Count % 2 == 1) {
            Html.insert(At, Picture);
            At += Picture.size();
        }
        At = Html.indexOf(QStringLiteral("<h1"), At + 3);
    }
    return Html;
}

// The five-page proposal grown to about 50 pages (see numbered_long_html).
inline QString fifty_page_html(const QString& DataDir) {
    return numbered_long_html(DataDir, 12);
}

}  // namespace proposal_fixture
