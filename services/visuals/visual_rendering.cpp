/*
 * Maps kinds to renderers and turns a spec into a finished image. Both visual_height and
 * render_image get their renderer from the factory, which throws for a kind that is not
 * registered. Drawing happens in logical pixels on a canvas scaled by RENDER_SCALE, with the
 * sample tag placed above the renderer's own area.
 */
#include <QFontMetricsF>
#include <QPainter>
#include <memory>

#include "models/proposal.h"
#include "services/visuals/visual_drawing.h"

namespace {

using RendererMaker = std::unique_ptr<VisualRenderer> (*)();

template <typename Renderer>
std::unique_ptr<VisualRenderer> _make() {
    return std::make_unique<Renderer>();
}

template <typename Renderer>
std::pair<QString, RendererMaker> _entry() {
    // A registered class needs its own Kind. One that only inherited it, as FundingRenderer would
    // from BarRenderer, would be listed under the base's kind and never found, since the first
    // match wins.
    return {Renderer::Kind, &_make<Renderer>};
}

// The registry: each renderer under its own kind, in the order the kinds are listed
// everywhere else. A renderer's class is the one place its kind is written.
const QList<std::pair<QString, RendererMaker>>& _renderers() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const QList<std::pair<QString, RendererMaker>> Renderers = {
        _entry<CoverArtRenderer>(),  _entry<BandArtRenderer>(),      _entry<KpiRenderer>(),
        _entry<BarRenderer>(),       _entry<LineRenderer>(),         _entry<DonutRenderer>(),
        _entry<GanttRenderer>(),     _entry<ResultsChainRenderer>(), _entry<ProcessRenderer>(),
        _entry<PictogramRenderer>(), _entry<RiskRenderer>(),         _entry<MilestonesRenderer>(),
        _entry<FundingRenderer>(),   _entry<PhotoRenderer>(),
    };
    return Renderers;
}

// Ends the painter on every way out of the drawing, a throwing renderer included.
class PainterEnd {
public:
    explicit PainterEnd(QPainter& Painter) : _painter(Painter) {}
    ~PainterEnd() {
        if (_painter.isActive()) {
            _painter.end();
        }
    }
    PainterEnd(const PainterEnd&) = delete;
    PainterEnd& operator=(const PainterEnd&) = delete;

private:
    QPainter& _painter;
};

}  // namespace

// Each call makes a new renderer that the caller owns.
std::unique_ptr<VisualRenderer> VisualRendererFactory::create(const QString& Kind) {
    for (const auto& [Key, Make] : _renderers()) {
        if (Key == Kind) {
            return Make();
        }
    }
    throw UnknownVisualKindError(Kind);
}

QStringList VisualRendererFactory::kinds() {
    QStringList Kinds;
    for (const auto& Entry : _renderers()) {
        Kinds.append(Entry.first);
    }
    return Kinds;
}

// Must stay the same sum as in _render_with, because documents size their images by it. A titled
// sample of the KPI kind is 84 + 24 + 24 = 132 logical pixels high, or 396 in the stored picture.
int visual_height(const VisualSpec& Spec) {
    return VisualRendererFactory::create(Spec.Kind)->height(Spec) + (Spec.IsSample ? SAMPLE_STRIP_PX : 0);
}

namespace document_visuals {

void _draw_sample_tag(QPainter& Painter, const QRectF& Rect, const ThemeDefinition& Theme) {
    Painter.save();
    Painter.setFont(_font(Theme, 7.5, true));
    // Measured after the font is set; the extra 20 px leave 10 on each side of the text.
    const double TagWidth = QFontMetricsF(Painter.font()).horizontalAdvance(SAMPLE_TAG_TEXT) + 20;
    // Ends 20 px below the top of Rect, within the 24 px sample strip.
    const QRectF Tag(Rect.right() - TagWidth - 2, Rect.top() + 2, TagWidth, 18);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(QColor(QStringLiteral("#fff4d6")));
    Painter.drawRoundedRect(Tag, 9, 9);
    Painter.setPen(QColor(QStringLiteral("#7a5200")));
    Painter.drawText(Tag, Qt::AlignCenter, SAMPLE_TAG_TEXT);
    Painter.restore();
}

}  // namespace document_visuals

QImage render_image(const VisualSpec& Spec, const ThemeDefinition& Theme) {
    const std::unique_ptr<VisualRenderer> Renderer = VisualRendererFactory::create(Spec.Kind);
    return document_visuals::_render_with(*Renderer, Spec, Theme);
}

QImage document_visuals::_render_with(const VisualRenderer& Renderer, const VisualSpec& Spec,
                                      const ThemeDefinition& Theme) {
    const int Height = Renderer.height(Spec) + (Spec.IsSample ? SAMPLE_STRIP_PX : 0);
    QImage Image(VISUAL_WIDTH_PX * RENDER_SCALE, Height * RENDER_SCALE, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so the whole canvas is painted first.
    Image.fill(QColor(WHITE));
    QPainter Painter(&Image);
    // Declared after the painter and therefore destroyed before it, while the reference it holds
    // is still valid.
    const PainterEnd Ending(Painter);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setRenderHint(QPainter::TextAntialiasing);
    Painter.setRenderHint(QPainter::SmoothPixmapTransform);
    Painter.scale(RENDER_SCALE, RENDER_SCALE);
    // Leaves a margin of one logical pixel on all sides.
    QRectF Rect(1, 1, VISUAL_WIDTH_PX - 2, Height - 2);
    if (Spec.IsSample) {
        // The tag needs the full Rect, so it is drawn before the strip is cut off for the
        // renderer.
        document_visuals::_draw_sample_tag(Painter, Rect, Theme);
        Rect = QRectF(Rect.left(), Rect.top() + SAMPLE_STRIP_PX, Rect.width(), Rect.height() - SAMPLE_STRIP_PX);
    }
    Renderer.draw(Painter, Rect, Spec, Theme);
    // Painting must be finished before the image is handed out; the guard then finds the painter
    // inactive and does nothing.
    Painter.end();
    return Image;
}
