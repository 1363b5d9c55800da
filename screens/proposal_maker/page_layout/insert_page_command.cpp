// The Insert page command: the menu under the ribbon button, the cover on page 1, the other
// pages where the writer chose, and the cover or Contents page a proposal already has shown
// instead of a second one.
#include "screens/proposal_maker/page_layout/insert_page_command.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <memory>
#include <optional>

#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/page_layout/contents_follower.h"
#include "screens/proposal_maker/page_layout/insert_page.h"
#include "screens/proposal_maker/page_layout/insert_position_dialog.h"
#include "screens/proposal_maker/proposal_text_edits.h"
#include "screens/proposal_maker/roles/maker_first_pages.h"
#include "screens/proposal_maker/roles/maker_pages.h"
#include "screens/proposal_maker/roles/maker_view.h"
#include "services/document/contents_page.h"
#include "services/document/cover_page.h"
#include "services/document/edit_block_guard.h"
#include "services/document/proposal_document.h"
#include "services/document/template_document.h"
#include "utils/text_utils.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"
#include "widgets/menu_anchor.h"

namespace {

const QString COVER_EXISTS_TEXT = QStringLiteral("This proposal already has a cover page \u2014 showing it.");
const QString CONTENTS_EXISTS_TEXT = QStringLiteral("This proposal already has a Contents page \u2014 showing it.");
const QString COVER_ADDED_TEXT = QStringLiteral("Cover page added and sized to fill page 1.");
// The pages that go where the position dialog says.
const QStringList POSITIONED_PAGE_KEYS = {PAGE_KEY_GALLERY, PAGE_KEY_BLANK, PAGE_KEY_CONTENTS, PAGE_KEY_SECTION_BREAK,
                                          PAGE_KEY_ANNEXURE};

int last_position(const QTextDocument& Document) {
    return std::max(0, Document.characterCount() - 1);
}

// Whether the document opens with a cover page, also one that nothing follows yet (a cover
// put into a proposal just started): the cover rule asks for text after the cover, so it
// is asked of a copy with a word added at the end.
bool opens_with_cover(const QTextDocument& Document) {
    if (cover_page_count(Document) != 0) {
        return true;
    }
    const std::unique_ptr<QTextDocument> Copy(Document.clone());
    QTextCursor End(Copy.get());
    End.movePosition(QTextCursor::End);
    End.insertText(QStringLiteral("text"));
    return cover_page_count(*Copy) != 0;
}

// Whether what follows a page inserted at Position starts a sheet of its own already: the
// text from Position on belongs to a block with a break before it.
bool is_followed_by_page_break(const QTextDocument& Document, int Position) {
    const QTextBlock Block = Document.findBlock(Position);
    return Block.isValid() && (Block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) &&
           Position - Block.position() < Block.text().size();
}

// The format Qt gives the first block of Html laid out alone (a heading's level, a centred
// line, the page's leading break).
QTextBlockFormat first_block_format(const QString& Html) {
    QTextDocument Page;
    Page.setHtml(Html);
    return Page.firstBlock().blockFormat();
}

}  // namespace

InsertPageCommand::InsertPageCommand(MakerContext& Document, MakerPages& Pages, MakerFirstPages& FirstPages,
                                     ContentsFollower& Contents, const QPushButton* MenuButton, QObject* Parent)
    : QObject(Parent),
      _document(Document),
      _pages(Pages),
      _first_pages(FirstPages),
      _contents(Contents),
      _menu_button(MenuButton) {}

void InsertPageCommand::on_insert_page_menu() {
    if (!_document.Checks.require_open_proposal()) {
        return;
    }
    auto* Menu = new QMenu(_document.Screen);
    Menu->setAttribute(Qt::WA_DeleteOnClose);
    Menu->setToolTipsVisible(true);
    for (const PageType& Type : PAGE_TYPES) {
        QAction* Entry = Menu->addAction(Type.Label);
        Entry->setToolTip(Type.Hint);
        Entry->setData(Type.Key);
        connect(Entry, &QAction::triggered, this, [this, Key = Type.Key](bool /*Checked*/) { on_insert_page(Key); });
    }
    exec_menu(*Menu, drop_down_position(_menu_button));
    Menu->close();
    Menu->deleteLater();
}

void InsertPageCommand::on_insert_page(const QString& PageKey) {
    if (!_document.Open.record()) {
        return;
    }
    if (PageKey == PAGE_KEY_COVER) {
        _insert_cover_page();
        return;
    }
    if (!POSITIONED_PAGE_KEYS.contains(PageKey)) {
        return;
    }
    if (PageKey == PAGE_KEY_CONTENTS && _show_existing_contents_page()) {
        return;
    }

    QStringList Names;
    for (const SectionStatus& Section : _document.Open.sections()) {
        if (Section.IsPresent) {
            Names.append(Section.Name);
        }
    }
    InsertPositionDialog Dialog(Names, _document.Screen);
    if (exec_dialog(Dialog) != QDialog::Accepted || !_document.Open.record()) {
        return;
    }
    // Drafted text may have landed while the dialog was open: the chosen section is found
    // where it stands now, and the page is built from the headings as they are now.
    const int Position =
        std::clamp(resolve_insert_position(Dialog, _document.Open.sections()), 0, last_position(_document.Open.text()));
    // A section break where a sheet begins already has nothing to add.
    if (PageKey == PAGE_KEY_SECTION_BREAK && is_followed_by_page_break(_document.Open.text(), Position)) {
        return;
    }
    _insert_page(Position, _page_html(PageKey));

    // Only a new Contents page is worth a word when it cannot fit one page.
    _document.Open.tell_structure_changed(PageKey == PAGE_KEY_CONTENTS);
}

void InsertPageCommand::_insert_cover_page() {
    if (opens_with_cover(_document.Open.text())) {
        _show_position(0);
        show_toast(_document.Screen, COVER_EXISTS_TEXT, QStringLiteral("info"));
        return;
    }
    const Proposal& Record = *_document.Open.record();
    _insert_page(0, build_ngo_cover_page_html(_document.Open.profile(), Record.Title, Record.DonorName));
    _document.Open.tell_structure_changed();
    // Told only when the settling did size the cover; a failed settling was logged.
    const std::optional<FirstPagesResult> Settled = _first_pages.structure_settling();
    if (Settled && Settled->IsCoverFitted) {
        show_toast(_document.Screen, COVER_ADDED_TEXT, QStringLiteral("success"));
    }
}

bool InsertPageCommand::_show_existing_contents_page() {
    const QList<ContentsPage> Pages = find_contents_pages(_document.Open.text());
    if (Pages.isEmpty()) {
        return false;
    }
    // The numbers are written inside the Contents page, after where the caret goes.
    _contents.number_now();
    const ContentsPage& First = Pages.first();
    _show_position(First.HeadingPosition >= 0 ? First.HeadingPosition : First.Start);
    show_toast(_document.Screen, CONTENTS_EXISTS_TEXT, QStringLiteral("info"));
    return true;
}

void InsertPageCommand::_insert_page(int Position, const QString& Html) {
    QTextDocument& Document = _document.Open.text();
    const QTextBlock At = Document.findBlock(Position);
    // The page starts in a fresh block: the one at Position when Position begins a block,
    // else the one the editor splits off after it. Text of that block after Position is
    // split off behind the page.
    const int PageStart = At.position() == Position ? Position : Position + 1;
    const bool IsTextAfter = Position - At.position() < At.text().size();
    const int CharactersBefore = Document.characterCount();

    const EditBlockGuard Step{QTextCursor(&Document)};
    ProposalTextEdits(Document).insert_page_html(Position, Html);
    // What stood at Position stands here now.
    const int Shifted = Position + Document.characterCount() - CharactersBefore;

    // The editor merges the page's first block into that fresh block, whose format it keeps
    // empty: a heading opening the page would lose its level (and so its place in the
    // Contents), a centred cover line its centring. The page's own format is put back, its
    // break too, except at the very top, where a break would print an empty first sheet.
    const QTextBlock First = Document.findBlock(PageStart);
    QTextBlockFormat Format = first_block_format(Html);
    if (First == Document.firstBlock()) {
        Format.setPageBreakPolicy(Format.pageBreakPolicy() &
                                  ~QTextFormat::PageBreakFlags(QTextFormat::PageBreak_AlwaysBefore));
    }
    QTextCursor(First).setBlockFormat(Format);

    // A page that closes with a break leaves an empty line carrying it; the break goes onto
    // the block after it instead. Else that line would print as an empty sheet before a
    // section that begins its own, and a cover would end on a line that is no text, so it
    // could not be sized to its page.
    if (!Html.endsWith(PAGE_BREAK_HTML)) {
        return;
    }
    const QTextBlock Last = IsTextAfter ? Document.findBlock(Shifted).previous() : Document.findBlock(Shifted);
    const QTextBlock Next = Last.next();
    const bool IsBreakLine = Last.isValid() && Last != Document.firstBlock() && is_blank_text(Last.text()) &&
                             (Last.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    if (!IsBreakLine || !Next.isValid() || Next.position() != Last.position() + Last.length() ||
        QTextCursor(Next).currentTable() != nullptr) {
        return;
    }
    QTextBlockFormat NextFormat = Next.blockFormat();
    NextFormat.setPageBreakPolicy(NextFormat.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
    QTextCursor Line(&Document);
    Line.setPosition(Last.position());
    Line.setPosition(Next.position(), QTextCursor::KeepAnchor);
    Line.removeSelectedText();
    Line.setBlockFormat(NextFormat);
}

int InsertPageCommand::resolve_insert_position(const InsertPositionDialog& Dialog,
                                               const QList<SectionStatus>& Sections) const {
    const int End = last_position(_document.Open.text());
    const QString Mode = Dialog.selected_mode();
    if (Mode == INSERT_MODE_END) {
        return End;
    }
    if (Mode == INSERT_MODE_BEFORE_SECTION) {
        const std::optional<SectionStatus> Section = find_status(Sections, Dialog.selected_section());
        return Section && Section->HeadingBlock ? Section->HeadingBlock->StartPosition : End;
    }
    return _document.View.caret().position();
}

void InsertPageCommand::_show_position(int Position) {
    MakerView& View = _document.View;
    QTextCursor Cursor = View.caret();
    Cursor.setPosition(std::clamp(Position, 0, last_position(_document.Open.text())));
    View.set_caret(Cursor);
    View.show_caret();
    View.focus_view();
}

QString InsertPageCommand::_page_html(const QString& PageKey) const {
    const NGOProfile& Profile = _document.Open.profile();
    if (PageKey == PAGE_KEY_GALLERY) {
        return build_gallery_page_html(Profile);
    }
    if (PageKey == PAGE_KEY_BLANK) {
        return build_blank_page_html();
    }
    if (PageKey == PAGE_KEY_CONTENTS) {
        return _contents_page_html();
    }
    if (PageKey == PAGE_KEY_SECTION_BREAK) {
        return build_section_break_html();
    }
    if (PageKey == PAGE_KEY_ANNEXURE) {
        return build_annexure_page_html(Profile);
    }
    return {};
}

// The top-level headings of the document, a Contents page's own heading left out.
QString InsertPageCommand::_contents_page_html() const {
    QStringList Headings;
    for (const DocumentBlock& Heading : extract_headings(_document.Open.text())) {
        if (Heading.HeadingLevel == 1 && !is_contents_heading_text(Heading.Text)) {
            Headings.append(Heading.Text);
        }
    }
    return PAGE_BREAK_HTML + QStringLiteral("<h1>") + CONTENTS_HEADING + QStringLiteral("</h1>") +
           contents_table_html(Headings) + PAGE_BREAK_HTML;
}
