/*
 * Shows an import plan as a report that stays open beside the editor: summary and notes on top, a
 * table with one row for each plan item, and controls that act on the selected row. Each cell
 * carries its section's id; a handler reads that id back from the row and passes it to a callback
 * given to the constructor. After marking or changing a match, refresh() rebuilds the table from
 * _plan, so it shows what _plan holds once the callback has returned.
 */
#include "screens/proposal_maker/import/display/import_report_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "screens/proposal_maker/import/display/review_markers.h"
#include "services/profile/import_section_map.h"
#include "widgets/flow_layout.h"

namespace {

// The marker icons include the colour emoji "✅"; fontconfig would draw it from a
// monochrome symbol font first, so the colour emoji font is named after the widget's own.
void prefer_colour_emoji(QWidget& Widget) {
    QFont Font = Widget.font();
    // A font set without a list of families may give an empty one; its single family then stands
    // in, so that the widget's own font stays ahead of the emoji font.
    QStringList Families = Font.families().isEmpty() ? QStringList{Font.family()} : Font.families();
    Families.append(QStringLiteral("Noto Color Emoji"));
    Font.setFamilies(Families);
    Widget.setFont(Font);
}

// The "Read as" cell: the registry label of the key the heading is read as.
QString read_as_text(const PlanItem& Item) {
    // UNMATCHED_KEY counts as no key. A key the map does not hold falls through to the last line,
    // where the cell reads "not matched" or stays empty depending on Match.Status.
    if (Item.OrgKey && *Item.OrgKey != UNMATCHED_KEY) {
        for (const auto& [Key, Row] : SECTION_SOURCE_MAP()) {
            if (Key == *Item.OrgKey) {
                return Row.Label;
            }
        }
    }
    return Item.Match.Status == UNMATCHED ? QStringLiteral("\u2014 not matched") : QString();
}

QString what_to_do_text(const PlanItem& Item) {
    QStringList Parts;
    // The reason comes before the notes, and empty texts are dropped so that no stray dots appear:
    // an empty reason with the notes "a" and "b" gives "a · b".
    for (const QString& Text : QStringList{Item.Reason} + Item.Notes) {
        if (!Text.isEmpty()) {
            Parts.append(Text);
        }
    }
    return Parts.join(QStringLiteral(" \u00b7 "));
}

}  // namespace

ImportReportDialog::ImportReportDialog(const ImportPlan& Plan, const QString& ScoreLine, SourceAction OnMarkChecked,
                                       MatchAction OnChangeMatch, SourceAction OnRegenerate, SourceAction OnJumpTo,
                                       QWidget* parent)
    : QDialog(parent),
      _plan(Plan),
      _on_mark(std::move(OnMarkChecked)),
      _on_change(std::move(OnChangeMatch)),
      _on_regenerate(std::move(OnRegenerate)),
      _on_jump(std::move(OnJumpTo)) {
    setWindowTitle(QStringLiteral("Import report"));
    setModal(false);
    auto* Layout = new QVBoxLayout(this);

    QString Summary = QStringLiteral("<b>") + Plan.summary_text() + QStringLiteral("</b>");
    if (!ScoreLine.isEmpty()) {
        Summary += QStringLiteral("<br>") + ScoreLine;
    }
    auto* SummaryLabel = new QLabel(Summary, this);
    SummaryLabel->setTextFormat(Qt::RichText);
    SummaryLabel->setWordWrap(true);
    prefer_colour_emoji(*SummaryLabel);
    Layout->addWidget(SummaryLabel);
    for (const QString& Note : Plan.Notes) {
        if (Note.trimmed().isEmpty()) {
            continue;  // a bullet with nothing after it tells the writer nothing
        }
        auto* NoteLabel = new QLabel(QStringLiteral("\u2022 ") + Note, this);
        NoteLabel->setWordWrap(true);
        Layout->addWidget(NoteLabel);
    }
    _read_as_proposal_button = new QPushButton(QStringLiteral("Read as a filled proposal"), this);
    // Stays hidden until offer_reading_as_proposal() supplies the callback it runs.
    _read_as_proposal_button->setVisible(false);
    connect(_read_as_proposal_button, &QPushButton::clicked, this, [this] {
        // The report is closed before the callback runs, so whatever that opens does not appear
        // with this dialog still up. The test is needed because calling an empty std::function
        // throws.
        close();
        if (_on_read_as_proposal) {
            _on_read_as_proposal();
        }
    });
    Layout->addWidget(_read_as_proposal_button, 0, Qt::AlignLeft);

    _table = new QTableWidget(0, 4, this);
    _table->setAccessibleName(QStringLiteral("Import report"));
    _table->setHorizontalHeaderLabels(
        {QStringLiteral("Section"), QStringLiteral("Read as"), QStringLiteral("Status"), QStringLiteral("What to do")});
    _table->setSelectionBehavior(QAbstractItemView::SelectRows);
    _table->setSelectionMode(QAbstractItemView::SingleSelection);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->verticalHeader()->hide();
    for (int Column = 0; Column < 3; ++Column) {
        _table->horizontalHeader()->setSectionResizeMode(Column, QHeaderView::ResizeToContents);
    }
    _table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    _table->setWordWrap(true);
    prefer_colour_emoji(*_table);
    // Wrapped rows are measured against the stretched column's width, which is known only
    // once the dialog is laid out.
    connect(_table->horizontalHeader(), &QHeaderView::sectionResized, _table, [this](int Column) {
        // The other columns fit their contents and do not decide the wrapping. When one of them
        // changes, the stretched column changes with it and sends its own signal.
        if (Column == 3) {
            _table->resizeRowsToContents();
        }
    });
    connect(_table, &QTableWidget::cellDoubleClicked, this, [this](int Row, int /*Column*/) { _jump(Row); });
    Layout->addWidget(_table, 1);

    // One row where the width allows; on a narrow or scaled screen the section's controls
    // wrap onto a second one rather than hold the dialog wider than the screen, and Close
    // stays at the right.
    auto* ControlsRow = new QHBoxLayout;
    auto* ControlsBar = new QWidget(this);
    auto* Controls = new FlowLayout(ControlsBar, QMargins(), Layout->spacing(), Layout->spacing());
    apply_flow_size_policy(ControlsBar);
    _mark_button = new QPushButton(QStringLiteral("\u2713 Mark as checked"), ControlsBar);
    connect(_mark_button, &QPushButton::clicked, this, &ImportReportDialog::_mark);
    _change_combo = new QComboBox(ControlsBar);
    // The first entry is a prompt with an empty key, which _change() takes as no choice made.
    _change_combo->addItem(QStringLiteral("Read this heading as\u2026"), QString());
    _change_combo->setAccessibleName(QStringLiteral("Read the chosen heading as"));
    for (const auto& [Key, Row] : SECTION_SOURCE_MAP()) {
        if (Key != UNMATCHED_KEY) {
            _change_combo->addItem(Row.Label, Key);
        }
    }
    // activated is sent only for a choice the person makes. With currentIndexChanged, the reset to
    // the prompt inside _change() would call _change() again.
    connect(_change_combo, &QComboBox::activated, this, &ImportReportDialog::_change);
    _regenerate_button = new QPushButton(QStringLiteral("\u21bb Write this section again"), ControlsBar);
    connect(_regenerate_button, &QPushButton::clicked, this, &ImportReportDialog::_regenerate);
    auto* CloseButton = new QPushButton(QStringLiteral("Close"), this);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
    Controls->addWidget(_mark_button);
    Controls->addWidget(_change_combo);
    Controls->addWidget(_regenerate_button);
    ControlsRow->addWidget(ControlsBar, 1);
    ControlsRow->addWidget(CloseButton, 0, Qt::AlignBottom);
    Layout->addLayout(ControlsRow);

    resize(820, 520);
    // Runs last because it needs the finished table; the first fill thus goes the same way as
    // later ones.
    refresh();
}

// A second call replaces the callback; the button stays visible.
void ImportReportDialog::offer_reading_as_proposal(std::function<void()> OnRead) {
    _on_read_as_proposal = std::move(OnRead);
    _read_as_proposal_button->setVisible(true);
}

void ImportReportDialog::refresh() {
    // Removing the rows deletes their cells and clears the selection, so after a rebuild no
    // section is chosen until the person selects a row again.
    _table->setRowCount(0);
    for (const PlanItem& Item : _plan.Items) {
        const int Row = _table->rowCount();
        _table->insertRow(Row);
        const QString Icon = Item.IsChecked ? QStringLiteral("\u2713") : Item.icon();
        const QString Heading = Item.Heading.isEmpty() ? QStringLiteral("(untitled)") : Item.Heading;
        // A checked item shows "Checked" whatever its marker. Otherwise the marker's label is
        // shown, or the marker itself when it has no label.
        const QString Status = Item.IsChecked                        ? QStringLiteral("Checked")
                               : marker_label(Item.Marker).isEmpty() ? Item.Marker
                                                                     : marker_label(Item.Marker);
        const QStringList Cells = {Icon + QLatin1Char(' ') + Heading, read_as_text(Item), Status,
                                   what_to_do_text(Item)};
        for (int Column = 0; Column < Cells.size(); ++Column) {
            auto* Cell = new QTableWidgetItem(Cells[Column]);
            // The id goes into all four cells, though _selected() and _jump() read it from column
            // 0 only.
            Cell->setData(Qt::UserRole, Item.SourceId);
            Cell->setToolTip(Cells[Column]);
            _table->setItem(Row, Column, Cell);
        }
    }
    _table->resizeRowsToContents();
}

// No value means that no row is selected; an item without an id gives an empty string instead.
// That is why the handlers test for both.
std::optional<QString> ImportReportDialog::_selected() const {
    const QModelIndexList Rows = _table->selectionModel()->selectedRows();
    if (Rows.isEmpty()) {
        return std::nullopt;
    }
    const QTableWidgetItem* Cell = _table->item(Rows.first().row(), 0);
    return Cell == nullptr ? std::nullopt : std::optional<QString>(Cell->data(Qt::UserRole).toString());
}

// Takes the row from the double click and not from the selection, so it does not depend on which
// of the two Qt updates first.
void ImportReportDialog::_jump(int Row) {
    if (const QTableWidgetItem* Cell = _table->item(Row, 0)) {
        _on_jump(Cell->data(Qt::UserRole).toString());
    }
}

void ImportReportDialog::_mark() {
    // The id is a copy, so it stays valid when refresh() deletes the cell it came from.
    const std::optional<QString> SourceId = _selected();
    if (SourceId && !SourceId->isEmpty()) {
        _on_mark(*SourceId);
        refresh();
    }
}

void ImportReportDialog::_change(int Index) {
    const std::optional<QString> SourceId = _selected();
    const QString Key = _change_combo->itemData(Index).toString();
    // The key has to be read before this reset. The box returns to its prompt even when no row is
    // selected, so the same entry can be picked again for another section.
    _change_combo->setCurrentIndex(0);
    if (SourceId && !SourceId->isEmpty() && !Key.isEmpty()) {
        _on_change(*SourceId, Key);
        refresh();
    }
}

void ImportReportDialog::_regenerate() {
    const std::optional<QString> SourceId = _selected();
    if (SourceId && !SourceId->isEmpty()) {
        // Unlike _mark() and _change(), this does not rebuild the table when the callback returns;
        // a change to the item shows at the next refresh().
        _on_regenerate(*SourceId);
    }
}
