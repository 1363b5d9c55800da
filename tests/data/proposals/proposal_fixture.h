#pragma once

// The proposal the editor tests, the gallery and the editor benchmark share: a real
// five-page proposal in its stored form (five_pages.html: a cover, a Contents page, four
// numbered sections with a list, a budget table and unfilled placeholders) with its
// header and footer, and a generator of a 100-page version of it.

#include <QFile>
#include <QString>

#include "models/proposal.h"
#include "screens/proposal_maker/editor.h"

namespace proposal_fixture {

// Header and footer strips of the printed page: 28 pt above the body, 26 pt below it.
inline constexpr double HEADER_STRIP_CM = 28.0 / 72.0 * 2.54;
inline constexpr double FOOTER_STRIP_CM = 26.0 / 72.0 * 2.54;
// Body font: one the test machines all have, so page counts do not depend on the host.
inline const QString BODY_FONT_FAMILY = QStringLiteral("DejaVu Sans");
inline constexpr double FIXTURE_BODY_POINT_SIZE = 11.0;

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

// Opens Record in Editor as the proposal maker does: margins, body font, page metrics,
// then the placeholder pass.
inline void open_in_editor(ProposalEditor& Editor, const Proposal& Record) {
    Editor.setHtml(Record.ContentHtml);
    Editor.apply_document_margins_cm(Record.MarginTopCm, Record.MarginBottomCm, Record.MarginLeftCm,
                                     Record.MarginRightCm);
    Editor.set_body_font(BODY_FONT_FAMILY, FIXTURE_BODY_POINT_SIZE);
    Editor.set_page_metrics(PAGE_WIDTH_CM, PAGE_HEIGHT_CM, Record.MarginTopCm, Record.MarginBottomCm,
                            HEADER_STRIP_CM + FOOTER_STRIP_CM, HEADER_STRIP_CM);
    Editor.refresh_placeholder_highlights();
}

}  // namespace proposal_fixture
