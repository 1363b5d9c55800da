#pragma once

// The visuals of a proposal: charts, key figures, photos and abstract art, each a white
// picture drawn by the program from a record of its own (VisualSpec), so that a chart stays
// editable and the editor, the PDF and the Word file show the same pixels.

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include "models/proposal_template.h"
#include "utils/app_error.h"

class JsonValue;
class QPainter;
class QTextCursor;
class QTextDocument;
struct ThemeDefinition;

// ---- Errors ------------------------------------------------------------------------------

class VisualError : public AppError {
public:
    using AppError::AppError;
};

// A kind no renderer is registered for: "Unknown visual kind: " and the kind.
class UnknownVisualKindError : public VisualError {
public:
    explicit UnknownVisualKindError(const QString& Kind);
};

// A folder, picture or record of the visual store that could not be written: "Could not
// write " and the path.
class VisualWriteError : public VisualError {
public:
    explicit VisualWriteError(const QString& Path);
};

// A stored record member that is present but cannot be read as its field.
class VisualSpecError : public VisualError {
public:
    using VisualError::VisualError;
};

// ---- The record ----------------------------------------------------------------------------

// Logical width of every visual, and the width its picture takes in the document.
inline constexpr int VISUAL_WIDTH_PX = 580;
extern const QString SAMPLE_TAG_TEXT;

// What a visual is drawn from. Figures stay text as the writer typed them.
struct VisualSpec {
    QString Kind;
    QString Title;
    QStringList Series;
    QList<QStringList> Rows;
    bool IsSample = false;
    qint64 Seed = 0;
    QString PhotoPath;

    // The header of the data table: the kind's fixed columns, then for "bar" and "line"
    // one column per series name. A new list on every call.
    QStringList columns() const;
    // The storage object: one member per field, in field order.
    JsonValue to_dict() const;
    // A record from a storage object; absent members take their defaults, other members
    // are ignored. Throws VisualSpecError for a member present but unreadable (a seed of
    // null or "seven", a row that is a number).
    static VisualSpec from_dict(const JsonValue& Data);

    bool operator==(const VisualSpec& Other) const = default;
};

// A fixed table in a fixed order, looked up by kind.
template <typename Value>
class KindTable {
public:
    using Entry = std::pair<QString, Value>;
    KindTable(std::initializer_list<Entry> Entries) : _entries(Entries) {}

    bool contains(const QString& Kind) const { return find(Kind) != nullptr; }
    const Value* find(const QString& Kind) const {
        for (const Entry& Item : _entries) {
            if (Item.first == Kind) {
                return &Item.second;
            }
        }
        return nullptr;
    }
    QStringList keys() const {
        QStringList Keys;
        for (const Entry& Item : _entries) {
            Keys.append(Item.first);
        }
        return Keys;
    }
    qsizetype size() const { return _entries.size(); }
    auto begin() const { return _entries.cbegin(); }
    auto end() const { return _entries.cend(); }

private:
    QList<Entry> _entries;
};

// The user's name of every kind, "kpi" first and "art_band" last.
extern const KindTable<QString> KIND_LABELS;
// The fixed column headers of the eleven kinds with a data table, "kpi" to "funding".
extern const KindTable<QStringList> KIND_COLUMNS;
// The kinds whose data is a table the writer edits: the keys of KIND_COLUMNS, in order.
extern const QStringList EDITABLE_KINDS;

// ---- Drawing -------------------------------------------------------------------------------

// The first number in a table cell as the writer typed it: an optional minus right before
// the first digit, digits and thousands commas of any grouping, optionally a point and
// digits. Any Unicode decimal digit counts by its value; the rest of the text (currency,
// percent, a scale word) is ignored. 0.0 when there is no number or it is too long for a
// double. Kept apart from the regional reader of platform/locale by its namespace.
namespace document_visuals {
double parse_number(const QString& Text);
}  // namespace document_visuals

// The root of the renderers: one class per kind, made by VisualRendererFactory for every
// drawing, holding nothing between calls.
class VisualRenderer {
public:
    static inline const QString Kind;

    VisualRenderer() = default;
    VisualRenderer(const VisualRenderer&) = delete;
    VisualRenderer& operator=(const VisualRenderer&) = delete;
    virtual ~VisualRenderer() = default;

    // Height in logical pixels at VISUAL_WIDTH_PX, without the sample strip.
    virtual int height(const VisualSpec& Spec) const;
    // Paints the visual inside Rect (logical pixels).
    virtual void draw(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
                      const ThemeDefinition& Theme) const;
    // Writes the title in a 20 px row at the top of Rect and returns what is left for the
    // drawing (24 px lower); without a title, Rect unchanged and nothing drawn.
    static QRectF title_area(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
                             const ThemeDefinition& Theme);
};

class VisualRendererFactory {
public:
    // A new renderer of the kind's class; throws UnknownVisualKindError.
    static std::unique_ptr<VisualRenderer> create(const QString& Kind);
    // The registered kinds in registry order.
    static QStringList kinds();
};

// The finished picture's logical height: the renderer's, plus the sample strip for a
// sample. Throws UnknownVisualKindError.
int visual_height(const VisualSpec& Spec);

// The finished picture: white, 1740 px wide and three times the logical height tall, with
// the sample tag above the drawing of a sample. Throws UnknownVisualKindError before any
// image exists; a renderer's failure passes on after the painter is ended.
QImage render_image(const VisualSpec& Spec, const ThemeDefinition& Theme);

// ---- The store ----------------------------------------------------------------------------------

// Every drawn visual as files in one folder: a record ("tmv-<id>.json") holding what the
// picture was drawn from, and one PNG per revision ("tmv-<id>-<revision>.png"). A redraw
// writes the next revision and never overwrites or deletes a picture, so a document that
// caches images by name shows the new one and undo finds the old one. GUI thread.
class VisualStore {
    friend class VisualsProbe;

public:
    // Without a folder, the data folder's "proposal_visuals". Nothing is touched yet.
    explicit VisualStore(QString Directory = QString());

    // The folder, created with its parents on every use; throws VisualWriteError.
    QString directory() const;
    QString image_path(const QString& VisualId, int Revision) const;
    QString sidecar_path(const QString& VisualId) const;

    // Draws Spec in Theme as the next revision of VisualId (a new visual with a fresh id
    // when empty), writes its PNG and then its record; returns (id, picture path). Throws
    // UnknownVisualKindError before writing anything, VisualWriteError when a file cannot
    // be written (a picture already written stays).
    std::pair<QString, QString> render(const VisualSpec& Spec, const ThemeDefinition& Theme,
                                       const QString& VisualId = QString()) const;

    // One visual to draw in a batch.
    struct RenderRequest {
        VisualSpec Spec;
        QString VisualId;  // empty: a new visual
    };
    // Draws and writes every request side by side, with the ids and revisions render() one
    // after the other would give: (id, picture path) per request, or nothing for a request
    // that cannot be drawn (an unknown kind). Throws VisualWriteError once every request
    // has ended.
    QList<std::optional<std::pair<QString, QString>>> render_all(const QList<RenderRequest>& Requests,
                                                                 const ThemeDefinition& Theme) const;

    // The record a visual was last drawn from; nothing when its sidecar is missing,
    // unreadable or not a record.
    std::optional<VisualSpec> load(const QString& VisualId) const;

private:
    // The revision the next drawing of VisualId writes: after the sidecar's, and past any
    // picture already on disk, so a lost sidecar never overwrites a picture.
    int _next_revision(const QString& VisualId) const;

    static QString _default_directory();

    // Png: the picture's encoded bytes (empty: it could not be encoded).
    void _write(const QString& VisualId, int Revision, const QByteArray& Png, const VisualSpec& Spec,
                const ThemeDefinition& Theme) const;

    mutable QString _directory;
};

// ---- Visuals in the document -----------------------------------------------------------------

// What a visual shows, in words, for its alternative text: the kind's name ("Visual" for a
// kind not known); a budget breakdown adds each category and its share ("Budget breakdown:
// Personnel 35% · Travel 8%"), as the ring shows them.
QString visual_description(const VisualSpec& Spec);

// The paragraph that places one visual: centred, 580 px wide and its picture's height, its
// description as its alternative text. Throws UnknownVisualKindError.
QString visual_image_html(const QString& ImagePath, const VisualSpec& Spec);

// Every image character of Document, tables and frames included: (position, image name).
QList<std::pair<int, QString>> image_positions(const QTextDocument& Document);

// Points the image character at Position to NewImagePath at the size of Spec's picture,
// described by Spec; nothing else changes. With Cursor, inside the caller's edit block.
void replace_visual_image(QTextDocument& Document, int Position, const QString& NewImagePath, const VisualSpec& Spec,
                          QTextCursor* Cursor = nullptr);

// Draws every store visual of Document again in Theme, each as its next revision, as one
// undo step; a visual whose record is lost keeps its picture. Returns how many were drawn.
int rerender_document_visuals(QTextDocument& Document, const ThemeDefinition& Theme,
                              const VisualStore& Store = VisualStore());

// The store visuals of Document still drawn from sample rows, each placement counted.
int count_sample_visuals(const QTextDocument& Document, const VisualStore& Store = VisualStore());

// Pictures drawn by the program's visual store live in the document as image characters
// whose image name is the file URL of a store file "tmv-<12 hex digits>-<revision>.png".

// (visual id, revision) for an image name that is one of the store's pictures: a file URL
// or a path whose file name has the store's form (any folders in front); else nothing.
std::optional<std::pair<QString, int>> parse_visual_source(const QString& Source);

// The store picture at Position or just before it, as (position of the image character,
// visual id, revision): the character after Position is tried first, then the one after
// Position - 1, so a click on either side of a picture finds it.
std::optional<std::tuple<int, QString, int>> visual_at(const QTextDocument& Document, int Position);
