/*
 * Edits the data of one visual on a working copy and hands back the result only when the user
 * confirms. The kind of the visual picks one of two faces at construction: picture buttons with a
 * status line, or a title, an optional series field and a table. The controls of the other face
 * stay null, and later code tests those pointers to know which face it has. Picture buttons write
 * into the working copy at once, while the data fields are read back on a series edit and on
 * saving. Unsaved changes are judged against the original record for pictures and against a
 * snapshot of the fields for data.
 */
#include "screens/proposal_maker/page_layout/visual_editor_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "desktop/look/font_manager.h"
#include "widgets/accessibility.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/teardown.h"

const QString SAMPLE_VISUAL_WARNING = QStringLiteral(
    "This chart shows SAMPLE figures. Replace them with your own \u2014 it is marked \u201cSample data\u201d and "
    "counted in the export warning until you do.");

namespace {

// These kinds get the picture face; any other kind, even one without a label, gets the data face.
// Choosing a photo switches the working copy to VISUAL_PHOTO, which is in this list too.
const QStringList PICTURE_KINDS = {VISUAL_PHOTO, VISUAL_COVER_ART, VISUAL_BAND_ART};
constexpr qint64 NEW_PATTERN_SEED_STEP = 7919;

QString _muted_small_style() {
    return QStringLiteral("color:") + PALETTE[QStringLiteral("muted")] + QStringLiteral("; font-size:") +
           QString::number(FONTS[QStringLiteral("small")]) + QStringLiteral("px;");
}

QLabel* _hint(const QString& Text) {
    auto* Hint = new QLabel(Text);
    Hint->setWordWrap(true);
    Hint->setStyleSheet(_muted_small_style());
    return Hint;
}

// Series names from the field: split at every comma, trimmed, empty pieces left out.
QStringList _series_names(const QString& Text) {
    // "Project area, , State average," gives two names, "Project area" and "State average". Since
    // a comma always separates, it cannot be part of a name.
    QStringList Names;
    for (const QString& Piece : Text.split(u',')) {
        const QString Name = Piece.trimmed();
        if (!Name.isEmpty()) {
            Names.append(Name);
        }
    }
    return Names;
}

}  // namespace

// Shown or not, the editors must not report to a half-destroyed VisualEditorDialog on the way down.
VisualEditorDialog::~VisualEditorDialog() {
    release_descendant_connections(this);
}

VisualEditorDialog::VisualEditorDialog(const VisualSpec& Spec, QWidget* Parent)
    : ChangesGuardedDialog(Parent), _original(Spec), _spec(Spec) {
    // find() gives null for a kind without a label, and the title then reads "Edit visual".
    const QString* Label = KIND_LABELS.find(Spec.Kind);
    setWindowTitle(QStringLiteral("Edit ") + (Label == nullptr ? QStringLiteral("visual") : Label->toLower()));
    setMinimumSize(MIN_DIALOG_WIDTH, MIN_DIALOG_HEIGHT);
    _build_ui();
    if (_title_field != nullptr) {
        // The snapshot is taken from the finished controls, not from the record, so it must follow
        // _build_ui(). Both sides of the later comparison are then trimmed and padded alike: a
        // stored title " Budget " reads as "Budget" both times and does not count as an edit.
        _shown_title = _title_field->text().trimmed();
        _shown_rows = _read_table();
    }
    if (_series_field != nullptr) {
        _shown_series = _series_names(_series_field->text());
    }
}

bool VisualEditorDialog::has_unsaved_changes() const {
    // Once Update has stored a result there is nothing left to lose, so the closing dialog reports
    // no changes.
    if (_result_spec.has_value()) {
        return false;
    }
    // The picture buttons change _spec directly, so these two fields are compared with the
    // original record. Going back to a pattern after choosing a photo still counts, because the
    // seed has moved on.
    if (_spec.PhotoPath != _original.PhotoPath || _spec.Seed != _original.Seed) {
        return true;
    }
    // The picture face has no table, so this return also keeps _read_table() below from using a
    // null pointer.
    if (_title_field == nullptr) {
        return false;
    }
    if (_title_field->text().trimmed() != _shown_title) {
        return true;
    }
    // Parsed names are compared rather than raw text, so an extra space or a trailing comma is not
    // a change.
    if (_series_field != nullptr && _series_names(_series_field->text()) != _shown_series) {
        return true;
    }
    return _read_table() != _shown_rows;
}

bool VisualEditorDialog::_is_picture() const {
    return PICTURE_KINDS.contains(_spec.Kind);
}

void VisualEditorDialog::_build_ui() {
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(12, 12, 12, 12);
    Layout->setSpacing(8);
    if (_spec.IsSample) {
        Layout->addWidget(new Banner(this, SAMPLE_VISUAL_WARNING, QStringLiteral("warning"), QString(), false));
    }
    const bool IsPicture = _is_picture();
    if (IsPicture) {
        _build_picture_controls(Layout);
    } else {
        _build_data_controls(Layout);
    }

    auto* Footer = new QHBoxLayout();
    Footer->addStretch();
    QPushButton* Cancel = make_button(QStringLiteral("Cancel"), QStringLiteral("secondary"));
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Footer->addWidget(Cancel);
    QPushButton* Update = make_button(IsPicture ? QStringLiteral("Update picture") : QStringLiteral("Update chart"),
                                      QStringLiteral("primary"));
    Update->setDefault(true);
    connect(Update, &QPushButton::clicked, this, &VisualEditorDialog::_on_save);
    Footer->addWidget(Update);
    Layout->addLayout(Footer);
}

void VisualEditorDialog::_build_picture_controls(QVBoxLayout* Layout) {
    Layout->addWidget(
        _hint(QStringLiteral("Abstract art is drawn in the proposal theme's colours. Pick a photo of "
                             "your own work instead, or draw a new pattern.")));
    auto* Row = new QHBoxLayout();
    QPushButton* Choose = make_button(QStringLiteral("Choose a photo\u2026"), QStringLiteral("secondary"));
    connect(Choose, &QPushButton::clicked, this, &VisualEditorDialog::_on_choose_photo);
    Row->addWidget(Choose);
    QPushButton* Pattern = make_button(QStringLiteral("New pattern"), QStringLiteral("secondary"));
    connect(Pattern, &QPushButton::clicked, this, &VisualEditorDialog::_on_new_pattern);
    Row->addWidget(Pattern);
    Row->addStretch();
    Layout->addLayout(Row);

    _picture_status = new QLabel(_picture_status_text());
    _picture_status->setWordWrap(true);
    _picture_status->setStyleSheet(QStringLiteral("font-size:") + QString::number(FONTS[QStringLiteral("small")]) +
                                   QStringLiteral("px;"));
    Layout->addWidget(_picture_status);
    Layout->addStretch();
}

void VisualEditorDialog::_build_data_controls(QVBoxLayout* Layout) {
    auto* TitleRow = new QHBoxLayout();
    auto* TitleLabel = new QLabel(QStringLiteral("Title"));
    // The title field and the table are created together in this method. Other methods test only
    // _title_field before they use _table, so neither may be made without the other.
    _title_field = new QLineEdit(_spec.Title);
    _title_field->setPlaceholderText(QStringLiteral("Optional \u2014 shown above the chart"));
    TitleLabel->setBuddy(_title_field);
    TitleRow->addWidget(TitleLabel);
    TitleRow->addWidget(_title_field, 1);
    Layout->addLayout(TitleRow);

    // Only bar and line charts offer series names. For other kinds _series_field stays null and
    // the record's Series is carried through unedited.
    if (_spec.Kind == VISUAL_BAR || _spec.Kind == VISUAL_LINE) {
        auto* SeriesRow = new QHBoxLayout();
        auto* SeriesLabel = new QLabel(QStringLiteral("Series"));
        _series_field = new QLineEdit(_spec.Series.join(QStringLiteral(", ")));
        _series_field->setPlaceholderText(QStringLiteral("Comma-separated, e.g. Project area, State average"));
        SeriesLabel->setBuddy(_series_field);
        // editingFinished comes on Return or when the field loses focus, so the table is not
        // rebuilt at every keystroke.
        connect(_series_field, &QLineEdit::editingFinished, this, &VisualEditorDialog::_on_series_edited);
        SeriesRow->addWidget(SeriesLabel);
        SeriesRow->addWidget(_series_field, 1);
        Layout->addLayout(SeriesRow);
    }

    _table = new QTableWidget();
    _table->setAccessibleName(QStringLiteral("Figures of the visual"));
    name_control(_table, QStringLiteral("Chart data"), QStringLiteral("One row per bar, slice, activity or tile"));
    _table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The arrows walk the cells; Tab goes on to the row buttons, as in every form.
    _table->setTabKeyNavigation(false);
    _fill_table();
    Layout->addWidget(_table, 1);

    auto* Bottom = new QHBoxLayout();
    QPushButton* Add = make_button(QStringLiteral("\uFF0B Add row"), QStringLiteral("secondary"));
    connect(Add, &QPushButton::clicked, this, &VisualEditorDialog::_on_add_row);
    Bottom->addWidget(Add);
    QPushButton* Remove = make_button(QStringLiteral("Remove row"), QStringLiteral("secondary"));
    connect(Remove, &QPushButton::clicked, this, &VisualEditorDialog::_on_remove_row);
    Bottom->addWidget(Remove);
    Bottom->addWidget(
        _hint(QStringLiteral("Numbers can include \u20b9, commas or % \u2014 they are read as plain numbers.")), 1);
    Layout->addLayout(Bottom);
}

QString VisualEditorDialog::_picture_status_text() const {
    // A photo path takes precedence over the seed, which is why a new pattern has to clear the
    // path before this text is read again.
    if (!_spec.PhotoPath.isEmpty()) {
        return QStringLiteral("Photo: ") + _spec.PhotoPath;
    }
    return QStringLiteral("Pattern ") + QString::number(_spec.Seed);
}

void VisualEditorDialog::_on_choose_photo() {
    const QString Path =
        get_open_file_name(this, QStringLiteral("Choose a photo"), FileKind::Picture, IMAGE_FILE_FILTER);
    // An empty path means the file dialog was cancelled; the earlier photo or pattern stays.
    if (Path.isEmpty()) {
        return;
    }
    _spec.Kind = VISUAL_PHOTO;
    // Only the path is noted here. Copying the photo is left to the caller that takes the result.
    _spec.PhotoPath = Path;
    _picture_status->setText(_picture_status_text());
}

void VisualEditorDialog::_on_new_pattern() {
    // Each click moves the seed by the same step, so a seed of 5 becomes 7924 and then 15843, and
    // the status line shows the new number.
    _spec.Seed += NEW_PATTERN_SEED_STEP;
    _spec.PhotoPath.clear();
    // Undoes the kind set by a chosen photo: cover art that was switched to a photo becomes cover
    // art again.
    _spec.Kind = _original.Kind;
    _picture_status->setText(_picture_status_text());
}

void VisualEditorDialog::_fill_table() {
    const QStringList Columns = _spec.columns();
    // clear() removes the cells and headers but keeps the table's size, so both counts are set
    // again below.
    _table->clear();
    _table->setColumnCount(static_cast<int>(Columns.size()));
    _table->setHorizontalHeaderLabels(Columns);
    _table->setRowCount(static_cast<int>(_spec.Rows.size()));
    for (int Row = 0; Row < _spec.Rows.size(); ++Row) {
        for (int Column = 0; Column < Columns.size(); ++Column) {
            // value() gives an empty string where a row is shorter than the columns, so uneven
            // rows still fill every cell. Cells beyond the last column are not shown, and the next
            // _read_table() no longer returns them.
            _table->setItem(Row, Column, new QTableWidgetItem(_spec.Rows[Row].value(Column)));
        }
    }
}

QList<QStringList> VisualEditorDialog::_read_table() const {
    QList<QStringList> Rows;
    for (int Row = 0; Row < _table->rowCount(); ++Row) {
        QStringList Cells;
        bool HasText = false;
        for (int Column = 0; Column < _table->columnCount(); ++Column) {
            // A cell that was never filled has no item at all, as in a freshly added row, and is
            // read as empty text.
            const QTableWidgetItem* Item = _table->item(Row, Column);
            const QString Text = Item == nullptr ? QString() : Item->text().trimmed();
            HasText = HasText || !Text.isEmpty();
            Cells.append(Text);
        }
        // Rows with no text in any cell are left out, so an added but unused row never reaches the
        // record. A row holding "" and " 40 " is kept, as "" and "40".
        if (HasText) {
            Rows.append(Cells);
        }
    }
    return Rows;
}

void VisualEditorDialog::_on_series_edited() {
    // The rows must be read before the table is filled again, or figures typed since the last fill
    // would be lost. Cells keep their position, not their series: renaming or reordering the names
    // leaves the figures in the same columns. Blank rows disappear here as well.
    _spec.Rows = _read_table();
    _spec.Series = _series_names(_series_field->text());
    _fill_table();
}

void VisualEditorDialog::_on_add_row() {
    // The limit applies only to adding. A record that already holds more rows is shown in full,
    // and the button then does nothing.
    if (_table->rowCount() < MAX_ROWS) {
        _table->insertRow(_table->rowCount());
        const int Row = _table->rowCount() - 1;
        // insertRow() creates no items, so the first cell gets one before editing starts there.
        if (_table->item(Row, 0) == nullptr) {
            _table->setItem(Row, 0, new QTableWidgetItem());
        }
        edit_new_table_row(_table, _table->model()->index(Row, 0));
    }
}

void VisualEditorDialog::_on_remove_row() {
    if (_table->rowCount() == 0) {
        return;
    }
    // currentRow() is -1 when no cell is current; the last row is then removed. The check above
    // guarantees that there is one.
    const int Current = _table->currentRow();
    _table->removeRow(Current >= 0 ? Current : _table->rowCount() - 1);
}

void VisualEditorDialog::_on_save() {
    // The face was chosen once, when the dialog was built: a picture has no title field.
    if (_title_field != nullptr) {
        // The field is read again here, so the saved names do not depend on _on_series_edited
        // having run first.
        if (_series_field != nullptr) {
            _spec.Series = _series_names(_series_field->text());
        }
        _spec.Title = _title_field->text().trimmed();
        _spec.Rows = _read_table();
        // Only the figures make a sample real: a new title on invented rows still reaches the
        // reader as a sample, and the export keeps warning about it.
        const bool AreFiguresChanged = _spec.Rows != _original.Rows || _spec.Series != _original.Series;
        if (AreFiguresChanged) {
            // The flag is only ever cleared here; no edit marks a chart as a sample.
            _spec.IsSample = false;
        }
    }
    // The result is stored before accept(), because has_unsaved_changes() looks at it to tell a
    // confirmed close from an abandoned one.
    _result_spec = _spec;
    accept();
}
