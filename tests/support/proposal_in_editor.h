#pragma once

// The shared five-page proposal (tests/support/proposal_text.h) opened in the proposal
// maker's editor as the maker opens it, with the printed page's strips and body font.

#include <QBuffer>
#include <QImage>
#include <QString>
#include <memory>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/lifecycle/printed_typography.h"
#include "services/document/print_layout.h"
#include "tests/support/proposal_text.h"

namespace proposal_fixture {

// Header and footer strips of the printed page: 28 pt above the body, 26 pt below it.
inline constexpr double HEADER_STRIP_CM = 28.0 / 72.0 * 2.54;
inline constexpr double FOOTER_STRIP_CM = 26.0 / 72.0 * 2.54;
// Body font: one the test machines all have, so page counts do not depend on the host.
inline const QString BODY_FONT_FAMILY = QStringLiteral("DejaVu Sans");
inline constexpr double FIXTURE_BODY_POINT_SIZE = 11.0;

// typeset_for_page_view on Editor's text, with Editor as the page view that takes the body font.
inline void typeset_in_editor(ProposalEditor& Editor, const Proposal& Record) {
    typeset_for_page_view(*Editor.document(), Record, [&Editor](const QString& Family, double PointSize) {
        Editor.set_body_font(Family, PointSize);
    });
}

// Opens Record in Editor as the proposal maker does: the printed type and first pages (the
// theme's fonts, or the stored ones for a proposal that keeps its source formatting), margins,
// body font, page metrics, then the placeholder pass, all inside one load; the pages the
// window shows are counted on return and the others in the event loop's idle steps.
inline void load_into_editor(ProposalEditor& Editor, const Proposal& Record) {
    const ProposalEditor::LoadScope Loading(Editor);
    Editor.setHtml(Record.ContentHtml);
    typeset_in_editor(Editor, Record);
    Editor.apply_document_margins_cm(Record.MarginTopCm, Record.MarginBottomCm, Record.MarginLeftCm,
                                     Record.MarginRightCm);
    Editor.set_body_font(theme_for(Record).BodyFontFamily, BODY_POINT_SIZE);
    Editor.set_page_metrics(PAGE_WIDTH_CM, PAGE_HEIGHT_CM, Record.MarginTopCm, Record.MarginBottomCm,
                            header_footer_height_cm(Record), header_height_cm(Record));
    Editor.refresh_placeholder_highlights();
}

// The same, with every page counted on return.
inline void open_in_editor(ProposalEditor& Editor, const Proposal& Record) {
    load_into_editor(Editor, Record);
    Editor.finish_page_count();
}

// A page editor of the size the editor tests lay text out at, showing Html (none when empty).
inline std::unique_ptr<ProposalEditor> editor_with(const QString& Html = QString()) {
    auto Editor = std::make_unique<ProposalEditor>();
    Editor->resize(900, 700);
    if (!Html.isEmpty()) {
        Editor->setHtml(Html);
    }
    return Editor;
}

// An 8 by 8 green picture as a data URI.
inline QString png_data_uri() {
    QImage Image(8, 8, QImage::Format_RGB32);
    Image.fill(Qt::darkGreen);
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    Image.save(&Buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(Bytes.toBase64());
}

}  // namespace proposal_fixture
