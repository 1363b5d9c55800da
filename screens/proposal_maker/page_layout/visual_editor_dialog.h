#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include "widgets/changes_dialog.h"

#include "services/visuals/document_visuals.h"

class QLabel;
class QLineEdit;
class QTableWidget;
class QVBoxLayout;

inline constexpr int MIN_DIALOG_WIDTH = 560;
inline constexpr int MIN_DIALOG_HEIGHT = 420;
// "＋ Add row" adds nothing once the table holds this many rows.
inline constexpr int MAX_ROWS = 12;
inline const QString IMAGE_FILE_FILTER = QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.webp)");
extern const QString SAMPLE_VISUAL_WARNING;

// The modal dialog that edits the data behind one visual on a copy of its record: a title,
// series names and a table of rows for a chart, a photo or a new pattern for a picture.
// It touches neither the document nor the visual store; after an accepted run the caller
// takes result_spec(). A sample visual stops being one only when its title, series or rows
// really change.
class VisualEditorDialog : public ChangesGuardedDialog {
    Q_OBJECT

public:
    explicit VisualEditorDialog(const VisualSpec& Spec, QWidget* Parent = nullptr);
    ~VisualEditorDialog() override;

    // The edited record after "Update"; nothing after a cancel.
    const std::optional<VisualSpec>& result_spec() const { return _result_spec; }

    // The controls, for the maker and for tests; each null on the face that lacks it.
    QLineEdit* title_field() const { return _title_field; }
    QLineEdit* series_field() const { return _series_field; }
    QTableWidget* table() const { return _table; }
    QLabel* picture_status() const { return _picture_status; }

protected:
    // A new title, series, rows, photo or pattern since the dialog was built.
    bool has_unsaved_changes() const override;

private:
    bool _is_picture() const;
    void _build_ui();
    void _build_picture_controls(QVBoxLayout* Layout);
    void _build_data_controls(QVBoxLayout* Layout);
    QString _picture_status_text() const;
    void _on_choose_photo();
    void _on_new_pattern();
    void _fill_table();
    QList<QStringList> _read_table() const;
    void _on_series_edited();
    void _on_add_row();
    void _on_remove_row();
    void _on_save();

    const VisualSpec _original;
    VisualSpec _spec;
    std::optional<VisualSpec> _result_spec;
    // What the title, series and table read when the dialog was built.
    QString _shown_title;
    QStringList _shown_series;
    QList<QStringList> _shown_rows;
    QLineEdit* _title_field = nullptr;
    QLineEdit* _series_field = nullptr;
    QTableWidget* _table = nullptr;
    QLabel* _picture_status = nullptr;
};
