#pragma once

// Inside the visuals: the drawing constants, the helpers every renderer shares, the
// renderer classes and the seeded generator of the abstract art. The rest of the program
// uses document_visuals.h.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <array>
#include <cstdint>

#include "services/visuals/document_visuals.h"

class QPainter;

// Device pixels per logical pixel of a stored picture: 1740 px wide.
inline constexpr int RENDER_SCALE = 3;
// The row a title takes above a drawing: 20 px of title and a 4 px gap.
inline constexpr int TITLE_BAND_PX = 24;
// The strip above a sample's drawing that holds the sample tag.
inline constexpr int SAMPLE_STRIP_PX = 24;
extern const QString VISUALS_SUBDIR;
// A store picture's file name at the end of a local path; group 1 the id, group 2 the
// revision.
extern const QRegularExpression IMAGE_SOURCE_PATTERN;

extern const QString WHITE;
extern const QString INK;
extern const QString MUTED_INK;
extern const QString GRID;
inline const QString DANGER = QStringLiteral("#c0392b");
inline const QString CAUTION = QStringLiteral("#d68910");
inline const QString SAFE = QStringLiteral("#2e8b57");

// The 32-bit Mersenne Twister, seeded by the key-array initialisation of its reference
// implementation, so a seed gives the same pictures on every machine.
class ArtRandom {
public:
    // The key is the seed's magnitude in 32-bit words, least significant first.
    explicit ArtRandom(qint64 Seed);
    std::uint32_t next_word();
    // A double in [0, 1) from two outputs, 53 bits.
    double unit();
    // Lo + (Hi - Lo) * unit().
    double uniform(double Lo, double Hi);

private:
    void _init(std::uint32_t Seed);
    void _init_by_array(const QList<std::uint32_t>& Key);
    void _twist();

    std::array<std::uint32_t, 624> _state{};
    int _index = 625;
};

// The picture at Path decoded at about the size that covers Size (times DeviceScale), upright
// as the camera meant it; a large picture is never decoded whole. Empty when there is
// nothing readable at Path.
QImage photo_to_cover(const QString& Path, const QSizeF& Size, double DeviceScale = 1.0);

namespace document_visuals {

// The theme's visual palette as colours, in stored order.
QList<QColor> _palette(const ThemeDefinition& Theme);
// max(Count, 1) colours in the series order accent, soft, warm, deep, neutral, repeated.
QList<QColor> _series_colours(const ThemeDefinition& Theme, int Count);
// The theme's body family at max(round(PointSize * 96 / 72), 6) pixels, halves to even.
QFont _font(const ThemeDefinition& Theme, double PointSize, bool IsBold = false);
// Text elided at the right to max(Width, 4) px in the painter's current font.
QString _elide(const QPainter& Painter, const QString& Text, double Width);

// Height plus the title band when the record has a title (a title of spaces too).
int _with_title(const VisualSpec& Spec, int Height);
// The rows whose first cell is not blank, in order.
QList<QStringList> _labelled_rows(const QList<QStringList>& Rows);
// The rows with at least one cell that is not blank, in order.
QList<QStringList> _rows_with_text(const QList<QStringList>& Rows);
// A value or sum that is not finite counts as 0, so every chart has a finite scale.
double _finite_or_zero(double Value);

// ---- The frame of the charts with a value axis ---------------------------------------------

// The axis top for a largest value: 1, 2, 2.5, 5 or 10 times a power of ten, at least the
// value; 1 for a value of 0 or less (or one that is not finite).
double _nice_ceiling(double Value);
// A value in the short amounts of the region's number format with one decimal, ".0" dropped:
// crore ("Cr"), lakh ("L") or thousand ("k") in the Indian format, billion ("bn"), million
// ("M") or thousand ("K") in every other; a smaller or negative value in the general form of
// six significant digits; its decimal mark the region's (or DecimalSep).
QString _short_number(double Value);
QString _short_number(double Value, bool IsIndianGrouping, QStringView DecimalSep = u".");
// Five gridlines from the plot's bottom to its top with their labels to the left; returns
// the value the top stands for (never 0).
double _axis(QPainter& Painter, const QRectF& Plot, double MaxValue, const ThemeDefinition& Theme,
             const QString& Unit = QString());
// One row of swatches and names from (Left, Top), as many as both lists give.
void _legend(QPainter& Painter, double Left, double Top, const QStringList& Names, const QList<QColor>& Colours,
             const ThemeDefinition& Theme);

// The art styles; only ArtRenderer calls them.
void _draw_orbits(QPainter& Painter, const QRectF& Rect, const QList<QColor>& Palette, ArtRandom& Random);
void _draw_waves(QPainter& Painter, const QRectF& Rect, const QList<QColor>& Palette, ArtRandom& Random);
void _draw_strata(QPainter& Painter, const QRectF& Rect, const QList<QColor>& Palette, ArtRandom& Random);

// The finished picture of Spec drawn by Renderer: what render_image does once it has the
// kind's renderer.
QImage _render_with(const VisualRenderer& Renderer, const VisualSpec& Spec, const ThemeDefinition& Theme);

// The sample tag, a pill at the top right of Rect; the painter's state is kept.
void _draw_sample_tag(QPainter& Painter, const QRectF& Rect, const ThemeDefinition& Theme);

}  // namespace document_visuals

// ---- Renderers -------------------------------------------------------------------------------

// Abstract art in the theme's art style, the same picture for the same seed. Registered
// under no kind: the covers and bands below are, and a photo without its photo draws one.
class ArtRenderer : public VisualRenderer {
public:
    void draw(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
              const ThemeDefinition& Theme) const override;
};

class CoverArtRenderer : public ArtRenderer {
public:
    static inline const QString Kind = VISUAL_COVER_ART;
    int height(const VisualSpec& Spec) const override;
};

class BandArtRenderer : public ArtRenderer {
public:
    static inline const QString Kind = VISUAL_BAND_ART;
    int height(const VisualSpec& Spec) const override;
};

// Up to five tinted cards, each a figure as typed and what it measures.
class KpiRenderer : public VisualRenderer {
public:
    static inline const QString Kind = VISUAL_KPI;
    int height(const VisualSpec& Spec) const override;
    void draw(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
              const ThemeDefinition& Theme) const override;
};

// Grouped bars, one group per row and one bar per series, over the value axis.
class BarRenderer : public VisualRenderer {
public:
    static inline const QString Kind = VISUAL_BAR;
    int height(const VisualSpec& Spec) const override;
    void draw(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
              const ThemeDefinition& Theme) const override;
};

// A funding history: the bar chart of its rows with one unnamed series.
class FundingRenderer : public BarRenderer {
public:
    static inline const QString Kind = VISUAL_FUNDING;
    void draw(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
              const ThemeDefinition& Theme) const override;
};

// One line per series over the rows, the first with its area, the others dashed.
class LineRenderer : public VisualRenderer {
public:
    static inline const QString Kind = VISUAL_LINE;
    int height(const VisualSpec& Spec) const override;
    void draw(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
              const ThemeDefinition& Theme) const override;
};

// A ring of slices with the total in its hole and a legend of amounts and shares.
class DonutRenderer : public VisualRenderer {
public:
    static inline const QString Kind = VISUAL_DONUT;
    int height(const VisualSpec& Spec) const override;
    void draw(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
              const ThemeDefinition& Theme) const override;
};

// A work plan: one bar per activity from its start month to its end month.
class GanttRenderer : public VisualRenderer {
public:
    static inline const QString Kind = VISUAL_GANTT;
    static constexpr int ROW_HEIGHT = 24;
    int height(const VisualSpec& Spec) const override;
    void draw(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
              const ThemeDefinition& Theme) const override;

private:
    // The activity rows, or one placeholder row in month 1.
    static QList<QStringList> _rows(const VisualSpec& Spec);
};

// Up to six boxes joined by arrows; the kinds give the fills and may draw their own heads.
class ChainRenderer : public VisualRenderer {
    friend class VisualsProbe;

public:
    int height(const VisualSpec& Spec) const override;
    void draw(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
              const ThemeDefinition& Theme) const override;

private:
    // The heading of one box; the description follows with the pen it leaves.
    virtual void _draw_head(QPainter& Painter, const QRectF& Box, int Index, const QStringList& Row,
                            const ThemeDefinition& Theme, bool IsDark) const;

    // Exactly Count fills, in box order.
    virtual QList<QColor> _fills(const ThemeDefinition& Theme, int Count) const = 0;
};

class ResultsChainRenderer : public ChainRenderer {
public:
    static inline const QString Kind = VISUAL_RESULTS_CHAIN;

private:
    QList<QColor> _fills(const ThemeDefinition& Theme, int Count) const override;
};

class ProcessRenderer : public ChainRenderer {
public:
    static inline const QString Kind = VISUAL_PROCESS;

private:
    void _draw_head(QPainter& Painter, const QRectF& Box, int Index, const QStringList& Row,
                    const ThemeDefinition& Theme, bool IsDark) const override;

    QList<QColor> _fills(const ThemeDefinition& Theme, int Count) const override;
};

// Ten people, the first ones in the warm colour, and "7 in 10" over a statement.
class PictogramRenderer : public VisualRenderer {
public:
    static inline const QString Kind = VISUAL_PICTOGRAM;
    int height(const VisualSpec& Spec) const override;
    void draw(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
              const ThemeDefinition& Theme) const override;
};

// Up to four cards tinted by their risk level.
class RiskRenderer : public VisualRenderer {
public:
    static inline const QString Kind = VISUAL_RISK;
    // Level word in lower case to its colour; any other word draws grey.
    static const KindTable<QString> LEVELS;
    int height(const VisualSpec& Spec) const override;
    void draw(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
              const ThemeDefinition& Theme) const override;
};

// A timeline of up to six milestones: a dot on the line, the year, the achievement.
class MilestonesRenderer : public VisualRenderer {
public:
    static inline const QString Kind = VISUAL_MILESTONES;
    int height(const VisualSpec& Spec) const override;
    void draw(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
              const ThemeDefinition& Theme) const override;
};

// A stored photo cropped to fill a rounded frame; the theme's art when there is none.
class PhotoRenderer : public VisualRenderer {
public:
    static inline const QString Kind = VISUAL_PHOTO;
    int height(const VisualSpec& Spec) const override;
    void draw(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
              const ThemeDefinition& Theme) const override;
};
