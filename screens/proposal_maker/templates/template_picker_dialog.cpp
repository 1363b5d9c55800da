/*
 * Lets the user search a catalogue of proposal templates, see what one of them would build, and
 * choose whether it starts a new proposal or is applied to the open one. The constructor builds
 * the widgets and then fills them; after that, a change to the search or a filter runs _reload,
 * which queries the repository, refills the list and passes the selected row on to the detail
 * pane. The shown template is held as a copy in _current, which the detail pane, the buttons and
 * the next reload share. A plan callback, when given, turns the main action from starting a
 * proposal into applying the template. Accepting only stores an Id and an action for the caller to
 * read.
 */
#include "screens/proposal_maker/templates/template_picker_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSplitter>
#include <QStringList>
#include <QUrl>
#include <QVBoxLayout>

#include "desktop/look/dialog_frame.h"
#include "desktop/look/font_manager.h"
#include "utils/html_escape.h"
#include "widgets/accessibility.h"
#include "widgets/feedback.h"
#include "widgets/hairline_splitter.h"
#include "widgets/kit/widgets_common.h"

namespace template_picker {

// These are declared extern in the header, which gives the const objects external linkage; a plain
// namespace-level const would be private to this source file.
const QString FUNDER_FORMAT_LABEL = QStringLiteral("Funder's format");
const QString BEST_PRACTICE_LABEL = QStringLiteral("Best practice");
const QString USE_BUTTON_LABEL = QStringLiteral("Use this template");
const QString NEW_PROPOSAL_LABEL = QStringLiteral("Start new proposal");
const QString ACTION_NEW = QStringLiteral("new");
const QString ACTION_APPLY = QStringLiteral("apply");
const QString APPLY_NOTE = QStringLiteral(
    "Apply to this proposal keeps every word you have written: your sections stay where they are, the template's "
    "missing sections are added around them, and the proposal takes the template's style (theme, numbering, cover, "
    "Contents, and a header and footer if yours are empty). One Ctrl+Z takes the document back.");
const QString EMPTY_LIST_TEXT = QStringLiteral("No templates match. Clear the search or a filter.");

}  // namespace template_picker

using namespace template_picker;

// Looked up by visual key through find(), which yields a null pointer for a key that has no entry.
// Some keys share a glyph (bar and funding, results chain and process), so the glyph alone does
// not identify a visual and is shown together with its label.
const KindTable<QString> template_picker::VISUAL_GLYPHS = {
    {VISUAL_KPI, QStringLiteral("\u25A6")},      {VISUAL_BAR, QStringLiteral("\u25AE")},
    {VISUAL_LINE, QStringLiteral("\U0001F4C8")}, {VISUAL_DONUT, QStringLiteral("\u25D4")},
    {VISUAL_GANTT, QStringLiteral("\u25A4")},    {VISUAL_RESULTS_CHAIN, QStringLiteral("\u279C")},
    {VISUAL_PROCESS, QStringLiteral("\u279C")},  {VISUAL_PICTOGRAM, QStringLiteral("\U0001F465")},
    {VISUAL_RISK, QStringLiteral("\u26A0")},     {VISUAL_PHOTO, QStringLiteral("\U0001F5BC")},
    {VISUAL_FUNDING, QStringLiteral("\u25AE")},  {VISUAL_MILESTONES, QStringLiteral("\u2022")},
    {VISUAL_BAND_ART, QStringLiteral("\u25C6")},
};

namespace {

// The glyph of a visual key without one of its own.
const QString FALLBACK_GLYPH = QStringLiteral("\u25C6");
// Goes into the anchor of source_link_html without escaping, so it has to stay free of characters
// that mean something in HTML.
const QString SOURCE_LINK_TEXT = QStringLiteral("Open the funder's source form \u2197");

// The result carries its own unit and semicolon: a small size of 12 gives "12px;". Callers can
// therefore append another declaration or a closing brace directly, and must not add a second
// semicolon.
QString small_px() {
    return QString::number(FONTS[QStringLiteral("small")]) + QStringLiteral("px;");
}

// Ends with the semicolon from small_px, so the count label can add its font weight straight after
// it.
QString muted_small_style() {
    return QStringLiteral("color:") + PALETTE[QStringLiteral("muted")] + QStringLiteral("; font-size:") + small_px();
}

// Catalogue texts are shown as they are written, never read as markup.
QLabel* wrapped_label(const QString& StyleSheet) {
    // Created without a parent; the layout it is added to hands it to the owning widget. The
    // structure and source labels switch to rich text afterwards, and from then on the plain-text
    // protection set here no longer covers them.
    auto* Label = new QLabel();
    Label->setTextFormat(Qt::PlainText);
    Label->setWordWrap(true);
    Label->setStyleSheet(StyleSheet);
    return Label;
}

// "#007": the catalogue number with at least three digits.
QString number_text(const ProposalTemplate& Template) {
    return QStringLiteral("#") + QStringLiteral("%1").arg(Template.Number, 3, 10, QLatin1Char('0'));
}

QString kind_label(const ProposalTemplate& Template) {
    return Template.IsFunderFormat() ? FUNDER_FORMAT_LABEL : BEST_PRACTICE_LABEL;
}

// Html is inserted as markup, which is what lets structure_html pass in its non-breaking spaces.
// For the same reason structure_html escapes APPLY_NOTE before handing it over.
QString muted_span(const QString& Html) {
    return QStringLiteral("<span style='color:") + PALETTE[QStringLiteral("muted")] + QStringLiteral(";'>") + Html +
           QStringLiteral("</span>");
}

// The number a section shows before its heading: its own, none under a funder's numbering
// that skips it, else its place ("3.").
QString section_number_text(const ProposalTemplate& Template, int Index, const TemplateSection& Section) {
    // Index counts from 1. For the third section, an own number of "2.1" gives "2.1"; without one
    // the result is "3.", or an empty string when the template follows a funder's numbering.
    if (!Section.Number.isEmpty()) {
        return Section.Number;
    }
    return Template.HasFunderNumbering() ? QString() : QString::number(Index) + QStringLiteral(".");
}

// "▦ Key figures · ➜ Process steps": every visual but the decorative band.
QStringList visual_entries(const TemplateSection& Section) {
    QStringList Entries;
    for (const QString& Key : Section.Visuals) {
        if (Key == VISUAL_BAND_ART) {
            continue;
        }
        // Either lookup may fail on its own: a key without a glyph gets the fallback, and a key
        // without a label is shown as the raw key, so an unknown visual is still listed.
        const QString* Glyph = VISUAL_GLYPHS.find(Key);
        const QString* Label = KIND_LABELS.find(Key);
        Entries.append((Glyph == nullptr ? FALLBACK_GLYPH : *Glyph) + QStringLiteral(" ") +
                       (Label == nullptr ? Key : *Label));
    }
    return Entries;
}

// A link to the funder's published form, only to a web address.
QString source_link_html(const QString& SourceUrl) {
    // The source label opens its links outside the program, so only http and https addresses with
    // a host become links; a file path or another scheme gives an empty string and the label stays
    // blank. An address written without its scheme parses as a relative path, has no host and is
    // dropped as well.
    const QUrl Url(SourceUrl, QUrl::StrictMode);
    const QString Scheme = Url.scheme().toLower();
    if (SourceUrl.isEmpty() || !Url.isValid() || Url.host().isEmpty() ||
        (Scheme != QStringLiteral("https") && Scheme != QStringLiteral("http"))) {
        return {};
    }
    // The address sits inside an attribute, where a bare "&" from a query string could be read as
    // the start of an entity, hence the escaping.
    return QStringLiteral("<a href=\"") + html_escape(SourceUrl) + QStringLiteral("\">") + SOURCE_LINK_TEXT +
           QStringLiteral("</a>");
}

}  // namespace

// Members are initialised in the order the header declares them. _primary_label tests the member
// _plan_for_current, not the parameter, because the parameter has already been moved from by then;
// _plan_for_current must therefore stay declared before _primary_label. The repository is copied
// into the dialog.
TemplatePickerDialog::TemplatePickerDialog(const ProposalTemplateRepository& Repository, QWidget* Parent,
                                           PlanForCurrent PlanForCurrent)
    : QDialog(Parent),
      _plan_for_current(std::move(PlanForCurrent)),
      _selected_action(ACTION_NEW),
      _repository(Repository),
      _primary_label(_plan_for_current ? APPLY_LABEL : USE_BUTTON_LABEL) {
    setWindowTitle(QStringLiteral("Templates"));
    // As small as a small or scaled screen needs: the panes give way, never the screen.
    keep_least_size_within_screen(*this, QSize(MIN_DIALOG_WIDTH, MIN_DIALOG_HEIGHT));
    // Has to run before _reload, which reads the filter controls and writes to the list, the
    // labels and the buttons without checking that they exist.
    _build_ui();
    // The first fill is explicit because the filter signals are connected only after the controls
    // have their starting values, so none of them has triggered a load.
    _reload();
}

void TemplatePickerDialog::_build_ui() {
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(12, 12, 12, 12);
    Layout->setSpacing(9);
    Layout->addLayout(_build_filter_row());

    // Built in a statement of its own because C++ leaves the evaluation order of function
    // arguments open; with both calls inside make_pane_splitter, either pane could be created
    // first. The final 1 in addWidget gives the splitter the spare height, so the filter row and
    // footer stay compact.
    QWidget* const ListPane = _build_list_pane();
    Layout->addWidget(make_pane_splitter(ListPane, _build_detail_pane(), LIST_STRETCH, DETAIL_STRETCH), 1);

    Layout->addLayout(_build_footer());
}

QHBoxLayout* TemplatePickerDialog::_build_filter_row() {
    auto* Row = new QHBoxLayout();
    Row->setSpacing(8);

    _search_field = new QLineEdit();
    _search_field->setPlaceholderText(SEARCH_PLACEHOLDER);
    _search_field->setClearButtonEnabled(true);
    name_control(_search_field, QStringLiteral("Search templates"),
                 QStringLiteral("Filters by name, funder, section heading or guidance"));
    Row->addWidget(_search_field, 1);

    // The categories come first: a catalogue that cannot be read stops the dialog here.
    _category_filter = new QComboBox();
    _category_filter->addItem(QStringLiteral("All categories"), QString());
    for (const TemplateCategory& Category : _repository.list_categories()) {
        // The label is for reading and the key is the item's data. _reload passes the data to the
        // search, so a label can be reworded without affecting the filter.
        _category_filter->addItem(Category.Label, Category.Key);
    }
    name_control(_category_filter, QStringLiteral("Category"), QStringLiteral("Shows only templates of one kind"));
    Row->addWidget(_category_filter);

    _funder_only_check = new QCheckBox(QStringLiteral("Funder formats only"));
    _funder_only_check->setToolTip(QStringLiteral("Only templates that follow a form a named funder publishes"));
    Row->addWidget(_funder_only_check);

    // Connected once set up, so that building the row loads nothing.
    connect(_search_field, &QLineEdit::textChanged, this, &TemplatePickerDialog::_reload);
    // Adding the first entry to an empty combo box moves its index from -1 to 0 and emits this
    // signal. Connected any earlier, _reload would run while _template_list is still null.
    connect(_category_filter, &QComboBox::currentIndexChanged, this, &TemplatePickerDialog::_reload);
    connect(_funder_only_check, &QCheckBox::toggled, this, &TemplatePickerDialog::_reload);
    return Row;
}

QWidget* TemplatePickerDialog::_build_list_pane() {
    auto* Pane = new QWidget();
    auto* Column = new QVBoxLayout(Pane);
    Column->setContentsMargins(0, 0, 0, 0);
    Column->setSpacing(5);

    _count_label = new QLabel();
    _count_label->setTextFormat(Qt::PlainText);
    _count_label->setStyleSheet(muted_small_style() + QStringLiteral(" font-weight:600;"));
    Column->addWidget(_count_label);

    _template_list = new QListWidget();
    _template_list->setAccessibleName(QStringLiteral("Templates"));
    // Wrapping and the disabled horizontal bar belong together: a long name or funder flows onto
    // further lines of its row instead of running out of reach.
    _template_list->setWordWrap(true);
    _template_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _template_list->setStyleSheet(QStringLiteral("QListWidget{font-size:") + small_px() +
                                  QStringLiteral("} QListWidget::item{padding:5px 4px;}"));
    name_control(_template_list, QStringLiteral("Templates"),
                 QStringLiteral("The proposal templates that match the filters"));
    connect(_template_list, &QListWidget::currentItemChanged, this, &TemplatePickerDialog::_on_selection_changed);
    // The row is not consulted: the click has just made it the shown template.
    connect(_template_list, &QListWidget::itemDoubleClicked, this, [this] { _on_primary_clicked(); });
    // Covers activation from the keyboard, such as Enter on the current row where the platform
    // uses that key.
    connect(_template_list, &QListWidget::itemActivated, this, [this] { _on_primary_clicked(); });
    Column->addWidget(_template_list, 1);

    _empty_label = wrapped_label(QStringLiteral("color:") + PALETTE[QStringLiteral("muted")] + QStringLiteral(";"));
    _empty_label->setText(EMPTY_LIST_TEXT);
    _empty_label->hide();
    Column->addWidget(_empty_label);
    return Pane;
}

QScrollArea* TemplatePickerDialog::_build_detail_pane() {
    auto* Scroll = new QScrollArea();
    // Makes the content follow the width of the viewport, which the word-wrapped labels need in
    // order to re-wrap when the splitter is moved.
    Scroll->setWidgetResizable(true);
    Scroll->setFrameShape(QFrame::NoFrame);

    auto* Content = new QWidget();
    auto* Column = new QVBoxLayout(Content);
    Column->setContentsMargins(12, 0, 4, 0);
    Column->setSpacing(8);

    _name_label = wrapped_label(QStringLiteral("font-size:") + QString::number(FONTS[QStringLiteral("medium")]) +
                                QStringLiteral("px; font-weight:700;"));
    Column->addWidget(_name_label);
    _meta_label = wrapped_label(muted_small_style());
    Column->addWidget(_meta_label);
    // Starts without a message; _show_template fills and shows it for funder formats and hides it
    // otherwise.
    _verify_banner = new Banner(Content, QString(), QStringLiteral("warning"), QString(), false);
    Column->addWidget(_verify_banner);
    _tip_label = wrapped_label(QStringLiteral("font-size:") + small_px());
    Column->addWidget(_tip_label);

    auto* Heading = new QLabel(QStringLiteral("What this template builds"));
    Heading->setStyleSheet(QStringLiteral("font-weight:700; font-size:") + small_px() +
                           QStringLiteral(" margin-top:4px;"));
    Column->addWidget(Heading);

    _structure_label = wrapped_label(QStringLiteral("font-size:") + small_px());
    // Overrides the plain text set by wrapped_label, since structure_html returns markup.
    // Catalogue text added to that markup needs escaping there, because this label will interpret
    // it.
    _structure_label->setTextFormat(Qt::RichText);
    Column->addWidget(_structure_label);
    _source_label = wrapped_label(QStringLiteral("font-size:") + small_px());
    _source_label->setTextFormat(Qt::RichText);
    // A click goes straight to the desktop's handler for the address with no slot of this dialog
    // in between, so the check in source_link_html is the one that decides what can be opened.
    _source_label->setOpenExternalLinks(true);
    Column->addWidget(_source_label);
    Column->addStretch(1);

    // The scroll area takes ownership of Content. QScrollArea expects the widget's layout to be in
    // place before this call, which is why it comes last.
    Scroll->setWidget(Content);
    return Scroll;
}

QHBoxLayout* TemplatePickerDialog::_build_footer() {
    auto* Row = new QHBoxLayout();
    Row->setSpacing(8);

    // The stretch keeps the buttons at the right edge even while the summary is empty.
    _apply_summary_label = wrapped_label(muted_small_style());
    Row->addWidget(_apply_summary_label, 1);

    QPushButton* Cancel = make_button(QStringLiteral("Cancel"), QStringLiteral("secondary"));
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Row->addWidget(Cancel);

    // Without a plan callback _new_button stays null, so code that touches it has to test it
    // first, as _show_template does.
    if (_plan_for_current) {
        _new_button = make_button(NEW_PROPOSAL_LABEL, QStringLiteral("secondary"));
        name_control(_new_button, NEW_PROPOSAL_LABEL,
                     QStringLiteral("Starts a separate new proposal from this template"));
        connect(_new_button, &QPushButton::clicked, this, &TemplatePickerDialog::_on_use_clicked);
        Row->addWidget(_new_button);
    }

    _use_button = make_button(_primary_label, QStringLiteral("primary"));
    name_control(_use_button, _primary_label,
                 _plan_for_current
                     ? QStringLiteral("Adds the template's sections and style to the open proposal, keeping its text")
                     : QStringLiteral("Starts a new proposal with this template's structure"));
    // As the default button it also answers Enter pressed in the search field, so typing a search
    // and pressing Enter takes the template shown at that moment.
    _use_button->setDefault(true);
    connect(_use_button, &QPushButton::clicked, this, &TemplatePickerDialog::_on_primary_clicked);
    Row->addWidget(_use_button);
    return Row;
}

// Refills the list for the current filters and keeps the shown template selected if it is still
// among the results; otherwise the first row is taken. If the shown template was fifth and is
// second in the narrowed list, row 1 is selected; if it has dropped out, row 0 is.
void TemplatePickerDialog::_reload() {
    // Read before anything is replaced, because _show_template overwrites _current at the end of
    // this method.
    const QString SelectedId = _current ? _current->Id : QString();
    _templates = _repository.search(_search_field->text(), _category_filter->currentData().toString(),
                                    _funder_only_check->isChecked());

    int SelectRow = 0;
    bool IsSelectedListed = false;
    {
        // No selection slot may run on a half-filled list.
        const QSignalBlocker Blocker(_template_list);
        _template_list->clear();
        for (qsizetype Row = 0; Row < _templates.size(); ++Row) {
            const ProposalTemplate& Template = _templates[Row];
            // A template of no funder shows its kind alone, with no separator left hanging.
            const QString Kind = Template.Funder.isEmpty()
                                     ? kind_label(Template)
                                     : kind_label(Template) + QStringLiteral(" \u00B7 ") + Template.Funder;
            auto* Item = new QListWidgetItem(number_text(Template) + QStringLiteral("  ") + Template.Name +
                                             QStringLiteral("\n") + Kind);
            // Ties the row to its template by Id rather than by position; _on_selection_changed
            // finds the template again through this value.
            Item->setData(TEMPLATE_ID_ROLE, Template.Id);
            _template_list->addItem(Item);
            // The first match wins, so a repeated Id would not move the selection further down.
            if (!IsSelectedListed && !SelectedId.isEmpty() && Template.Id == SelectedId) {
                SelectRow = static_cast<int>(Row);
                IsSelectedListed = true;
            }
        }
    }

    _empty_label->setVisible(_templates.isEmpty());
    _count_label->setText(QString::number(_templates.size()) + QStringLiteral(" of 100 templates"));
    if (_template_list->count() > 0) {
        {
            // The pane is refreshed once below, whether or not the row changed.
            const QSignalBlocker Blocker(_template_list);
            _template_list->setCurrentRow(SelectRow);
        }
        // Called by hand because the blocker held the signal back. It is needed even when the same
        // template stays selected, since this call is what refreshes the detail pane and the apply
        // plan.
        _on_selection_changed(_template_list->currentItem(), nullptr);
    } else {
        // This also forgets the shown template, so when the filters are widened again the
        // selection starts at the first row and not at the template shown before.
        _show_template(std::nullopt);
    }
}

// Resolves the row's Id against _templates, the result of the latest search. When no template has
// that Id, the detail pane is emptied and the buttons are disabled.
void TemplatePickerDialog::_on_selection_changed(QListWidgetItem* Current, QListWidgetItem* /*Previous*/) {
    const QString Id = Current == nullptr ? QString() : Current->data(TEMPLATE_ID_ROLE).toString();
    for (const ProposalTemplate& Template : _templates) {
        if (Template.Id == Id) {
            _show_template(Template);
            return;
        }
    }
    _show_template(std::nullopt);
}

void TemplatePickerDialog::_show_template(const std::optional<ProposalTemplate>& Template) {
    // The only place that writes _current. The buttons are enabled or disabled in the same call,
    // so their state and _current stay in step. It is a copy, so it outlives the replacement of
    // _templates in the next _reload.
    _current = Template;
    if (!Template) {
        for (QLabel* Label : {_name_label, _meta_label, _tip_label, _structure_label, _source_label}) {
            Label->clear();
        }
        _verify_banner->hide();
        _use_button->setEnabled(false);
        if (_new_button != nullptr) {
            _new_button->setEnabled(false);
        }
        _apply_summary_label->clear();
        return;
    }

    const QString Separator = QStringLiteral(" \u00B7 ");
    _name_label->setText(number_text(*Template) + Separator + Template->Name);
    QStringList Meta{kind_label(*Template), Template->Funder, Template->Length};
    // Drops the empty parts so that no separator is left without text: a best-practice template
    // with no funder and a length of "12 pages" reads "Best practice · 12 pages · opens in the …".
    Meta.removeAll(QString());
    _meta_label->setText(Meta.join(Separator) + QStringLiteral(" \u00B7 opens in the ") + Template->Theme +
                         QStringLiteral(" theme"));
    if (Template->IsFunderFormat()) {
        _verify_banner->set_message(QStringLiteral("Follows the form published by ") + Template->Funder +
                                    QStringLiteral(", as checked on ") + _checked_on_text() +
                                    QStringLiteral(". Funders change their forms between calls \u2014 compare the "
                                                   "headings with the call you are answering."));
        _verify_banner->show();
    } else {
        _verify_banner->hide();
    }
    _tip_label->setText(Template->Tip);
    // Hidden when empty, as a visible blank label would still take up layout spacing.
    _tip_label->setVisible(!Template->Tip.isEmpty());

    std::optional<ApplyPlan> Present;
    if (_plan_for_current) {
        // The plan is computed afresh each time a template is shown, which includes every reload
        // that finds a match and so each change of the search text. The callback runs on the GUI
        // thread and a slow one would be felt while typing.
        Present = _plan_for_current(*Template);
    }
    _structure_label->setText(structure_html(*Template, Present));
    _source_label->setText(source_link_html(Template->SourceUrl));

    _use_button->setEnabled(true);
    if (_new_button != nullptr) {
        _new_button->setEnabled(true);
    }
    _use_button->setText(_primary_label);

    if (!Present) {
        _apply_summary_label->clear();
        return;
    }
    // Each half said only when it holds something: never "keeps your 0 matching sections".
    const qsizetype Kept = Present->values().count(true);
    const qsizetype Added = Present->size() - Kept;
    QStringList Parts;
    if (Kept > 0) {
        Parts << QStringLiteral("keeps your ") + QString::number(Kept) +
                     QStringLiteral(" matching section(s) as written");
    }
    if (Added > 0) {
        Parts << QStringLiteral("adds ") + QString::number(Added) +
                     (Kept > 0 ? QString() : QStringLiteral(" section(s)"));
    }
    // An empty plan leaves no parts, and the label then stays blank instead of showing a sentence
    // without content.
    _apply_summary_label->setText(Parts.isEmpty() ? QString()
                                                  : QStringLiteral("Applying ") + Parts.join(QStringLiteral(" and ")) +
                                                        QStringLiteral(". One Ctrl+Z takes it back."));
}

QString TemplatePickerDialog::_checked_on_text() const {
    const QString CheckedOn = _repository.checked_on();
    // Only a plain year-month-day date is reworded; anything else is shown as stored.
    static const QRegularExpression IsoDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QDate Date = QDate::fromString(CheckedOn, QStringLiteral("yyyy-MM-dd"));
    // Both tests are needed: the pattern insists on the exact digit layout, and isValid rejects
    // dates that fit it but do not exist, such as a 30 February.
    if (!IsoDate.match(CheckedOn).hasMatch() || !Date.isValid()) {
        return CheckedOn;
    }
    // English month names whatever the machine's locale: "7 Dec 2026".
    return QLocale::c().toString(Date, QStringLiteral("d MMM yyyy"));
}

// Collects one entry per part, in the order note, cover, contents, sections, closing line, and
// joins them with line breaks. It is static and uses no dialog state, so it can be called without
// a dialog. Without Present the note and the status marks are left out.
QString TemplatePickerDialog::structure_html(const ProposalTemplate& Template,
                                             const std::optional<ApplyPlan>& Present) {
    QStringList Lines;
    if (Present) {
        // The break here and the joining one leave an empty line under the note.
        Lines.append(muted_span(html_escape(APPLY_NOTE)) + QStringLiteral("<br>"));
    }
    QString Cover =
        QStringLiteral("<b>Cover page</b> \u2014 abstract art, title, funder, amount (no header or footer)");
    if (Present) {
        Cover += QStringLiteral(" \u00B7 added only if your proposal has no cover");
    }
    Lines.append(Cover);
    Lines.append(QStringLiteral("<b>Contents</b> \u2014 every section with its page number"));

    for (qsizetype At = 0; At < Template.Sections.size(); ++At) {
        const TemplateSection& Section = Template.Sections[At];
        // Positions start at 1 here because the keys of ApplyPlan and the fallback section number
        // both do.
        const int Index = static_cast<int>(At) + 1;
        QStringList Visuals = visual_entries(Section);
        QString Status;
        if (Present) {
            // An index the plan does not mention counts as absent from the proposal and is marked
            // as to be added.
            if (Present->value(Index, false)) {
                Status = QStringLiteral("\u2713 in your proposal \u2014 kept as written \u00B7 ");
                // A kept section stays as the user wrote it, so the template's visuals are not
                // announced for it.
                Visuals.clear();
            } else {
                Status = QStringLiteral("\uFF0B will be added \u00B7 ");
            }
        }
        // For a second section headed "Budget" with no number of its own and no funder numbering,
        // missing from the open proposal, this gives "＋ will be added · 2. Budget" with the number
        // and heading in bold.
        QString Line = Status + QStringLiteral("<b>") + html_escape(section_number_text(Template, Index, Section)) +
                       QStringLiteral(" ") + html_escape(Section.Heading) + QStringLiteral("</b>");
        if (!Section.Guidance.isEmpty()) {
            Line += QStringLiteral(" \u2014 ") + html_escape(Section.Guidance);
        }
        if (!Visuals.isEmpty()) {
            // The visuals go on a line of their own, indented with non-breaking spaces because
            // rich text collapses ordinary ones.
            Line += QStringLiteral("<br>") +
                    muted_span(QStringLiteral("&nbsp;&nbsp;&nbsp;") + Visuals.join(QStringLiteral(" \u00B7 ")));
        }
        Lines.append(Line);
    }
    Lines.append(muted_span(QStringLiteral("Header and footer on every page after the cover.")));
    return Lines.join(QStringLiteral("<br>"));
}

// Takes the shown template for a new proposal, whether or not one is open. It serves the secondary
// button, and the primary action when there is no plan callback.
void TemplatePickerDialog::_on_use_clicked() {
    if (!_current) {
        return;
    }
    // Both results are stored before accept(), since accepting ends the dialog's run and signals
    // the caller, who may read them at once.
    _selected_template_id = _current->Id;
    _selected_action = ACTION_NEW;
    accept();
}

// Shared by the primary button, a double click and item activation, so all three follow the same
// choice between applying and starting new.
void TemplatePickerDialog::_on_primary_clicked() {
    if (!_plan_for_current) {
        _on_use_clicked();
        return;
    }
    // The list's signals reach this slot without going through the button, so its disabled state
    // does not cover them and the check for a shown template is made here too.
    if (!_current) {
        return;
    }
    _selected_template_id = _current->Id;
    _selected_action = ACTION_APPLY;
    accept();
}
