/*
 * Paints the decorative art of covers and bands. ArtRenderer::draw picks one of three styles by
 * theme, clips to rounded corners and hands the style a generator freshly seeded from the spec, so
 * the same seed, rectangle and theme give the same picture. The generator is the MT19937 Mersenne
 * Twister, seeded from an array of words. The styles depend on the order and number of their
 * random draws: adding, removing or swapping one changes what is drawn after it.
 */
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "models/proposal.h"
#include "services/visuals/visual_drawing.h"

// ---- The seeded generator ---------------------------------------------------------------

namespace {

// The parameters of MT19937 belong together; changing one gives a different sequence. The two
// masks split a word into its top bit and the remaining 31.
constexpr int MT_SIZE = 624;
constexpr int MT_SHIFT = 397;
constexpr std::uint32_t MT_MATRIX_A = 0x9908b0dfU;
constexpr std::uint32_t MT_UPPER_MASK = 0x80000000U;
constexpr std::uint32_t MT_LOWER_MASK = 0x7fffffffU;

}  // namespace

// The sign is dropped, so seeds 5 and -5 give the same sequence.
ArtRandom::ArtRandom(qint64 Seed) {
    // The magnitude as an unsigned number, so the lowest seed has one too.
    std::uint64_t Magnitude =
        Seed < 0 ? static_cast<std::uint64_t>(-(Seed + 1)) + 1U : static_cast<std::uint64_t>(Seed);
    QList<std::uint32_t> Key;
    // Splits into 32-bit words, lowest first: 4294967303 (2^32 + 7) becomes 7, 1. The body runs
    // before the test, so seed 0 still gives one word, which _init_by_array needs when it reads
    // Key[0].
    do {
        Key.append(static_cast<std::uint32_t>(Magnitude & 0xffffffffU));
        Magnitude >>= 32U;
    } while (Magnitude != 0);
    _init_by_array(Key);
}

void ArtRandom::_init(std::uint32_t Seed) {
    _state[0] = Seed;
    for (int Index = 1; Index < MT_SIZE; ++Index) {
        const std::uint32_t Previous = _state[Index - 1];
        _state[Index] = 1812433253U * (Previous ^ (Previous >> 30U)) + static_cast<std::uint32_t>(Index);
    }
    // Marks the words as used up, so the first next_word call twists before it reads.
    _index = MT_SIZE;
}

void ArtRandom::_init_by_array(const QList<std::uint32_t>& Key) {
    _init(19650218U);
    int I = 1;
    int J = 0;
    const int KeyLength = static_cast<int>(Key.size());
    // Takes the longer of the two lengths, so that every key word is used; a shorter key is
    // repeated.
    for (int Step = std::max(MT_SIZE, KeyLength); Step > 0; --Step) {
        const std::uint32_t Previous = _state[I - 1];
        _state[I] = (_state[I] ^ ((Previous ^ (Previous >> 30U)) * 1664525U)) + Key[J] + static_cast<std::uint32_t>(J);
        ++I;
        ++J;
        if (I >= MT_SIZE) {
            // Each step reads the word before it, so the last word is carried to slot 0 before the
            // chain goes on at 1.
            _state[0] = _state[MT_SIZE - 1];
            I = 1;
        }
        if (J >= KeyLength) {
            J = 0;
        }
    }
    for (int Step = MT_SIZE - 1; Step > 0; --Step) {
        const std::uint32_t Previous = _state[I - 1];
        _state[I] = (_state[I] ^ ((Previous ^ (Previous >> 30U)) * 1566083941U)) - static_cast<std::uint32_t>(I);
        ++I;
        if (I >= MT_SIZE) {
            _state[0] = _state[MT_SIZE - 1];
            I = 1;
        }
    }
    // One set bit rules out an all-zero state, which would yield zeros for ever.
    _state[0] = 0x80000000U;
    _index = MT_SIZE;
}

void ArtRandom::_twist() {
    // Works in place and must run upwards: from Index 227 on, (Index + 397) % 624 points at words
    // already renewed in this pass.
    for (int Index = 0; Index < MT_SIZE; ++Index) {
        const std::uint32_t Bits = (_state[Index] & MT_UPPER_MASK) | (_state[(Index + 1) % MT_SIZE] & MT_LOWER_MASK);
        std::uint32_t Next = _state[(Index + MT_SHIFT) % MT_SIZE] ^ (Bits >> 1U);
        if ((Bits & 1U) != 0) {
            Next ^= MT_MATRIX_A;
        }
        _state[Index] = Next;
    }
    _index = 0;
}

std::uint32_t ArtRandom::next_word() {
    if (_index >= MT_SIZE) {
        _twist();
    }
    // The mixing below alters this copy only; _state must keep the raw word for the next twist.
    std::uint32_t Word = _state[_index++];
    Word ^= Word >> 11U;
    Word ^= (Word << 7U) & 0x9d2c5680U;
    Word ^= (Word << 15U) & 0xefc60000U;
    Word ^= Word >> 18U;
    return Word;
}

// Joins 27 and 26 bits into a 53-bit integer and divides by 2^53, so the result is at least 0 and
// below 1. The two words are drawn in separate statements because a single expression would leave
// their order open.
double ArtRandom::unit() {
    const std::uint32_t High = next_word() >> 5U;
    const std::uint32_t Low = next_word() >> 6U;
    return (static_cast<double>(High) * 67108864.0 + static_cast<double>(Low)) / 9007199254740992.0;
}

double ArtRandom::uniform(double Lo, double Hi) {
    return Lo + (Hi - Lo) * unit();
}

// ---- The styles ---------------------------------------------------------------------------

namespace {

QColor _with_alpha(const QColor& Colour, double Alpha) {
    QColor Copy = Colour;
    Copy.setAlphaF(static_cast<float>(Alpha));
    return Copy;
}

QColor _white(double Alpha) {
    return _with_alpha(QColor(WHITE), Alpha);
}

QPen _pen(const QColor& Colour, double Width) {
    return QPen(QBrush(Colour), Width);
}

}  // namespace

namespace document_visuals {

void _draw_orbits(QPainter& Painter, const QRectF& Rect, const QList<QColor>& Palette, ArtRandom& Random) {
    const double L = Rect.left();
    const double T = Rect.top();
    const double W = Rect.width();
    const double H = Rect.height();
    const double R = L + W;
    const double B = T + H;

    QLinearGradient Background(Rect.topLeft(), Rect.bottomRight());
    Background.setColorAt(0, Palette.value(0));
    Background.setColorAt(1, Palette.value(1));
    Painter.fillRect(Rect, QBrush(Background));

    Painter.setPen(Qt::NoPen);
    for (int Bubble = 0; Bubble < 9; ++Bubble) {
        // Four draws per bubble, each in its own statement to fix their order. A radius can reach
        // 0.55 of the width, so bubbles may overhang the rectangle and rely on the clip set in
        // ArtRenderer::draw.
        const double Alpha = Random.uniform(0.04, 0.12);
        const double Radius = Random.uniform(0.1, 0.55) * W;
        const double X = L + Random.uniform(0, W);
        const double Y = T + Random.uniform(0, H);
        Painter.setBrush(_white(Alpha));
        Painter.drawEllipse(QPointF(X, Y), Radius, Radius);
    }

    const QPointF Centre(L + W * Random.uniform(0.65, 0.85), T + 0.3 * H);
    Painter.setBrush(Qt::NoBrush);
    for (int Index = 0; Index < 14; ++Index) {
        // The rings run from radius 20 at opacity 0.32 to radius 254 at 0.06.
        Painter.setPen(_pen(_white(std::max(0.32 - 0.02 * Index, 0.04)), 1.2));
        const double Radius = 20 + 18 * Index;
        Painter.drawEllipse(Centre, Radius, Radius);
    }

    Painter.setPen(Qt::NoPen);
    Painter.setBrush(_white(0.35));
    // A rectangle 330 high gets eight rows of dots, one 96 high gets three. The grid is the last
    // part to use Random, so its varying number of draws shifts nothing else.
    for (double Y = T + 0.62 * H; Y < B; Y += 16) {
        for (double X = L + 6; X < R; X += 16) {
            // Every position takes its draw, dot or not, so the grid is the seed's alone.
            if (Random.unit() < 0.55) {
                Painter.drawEllipse(QPointF(X, Y), 1.3, 1.3);
            }
        }
    }

    QPainterPath Wave(QPointF(L, T + 0.72 * H));
    Wave.cubicTo(QPointF(L + 0.3 * W, T + 0.6 * H), QPointF(L + 0.6 * W, T + 0.88 * H), QPointF(R, T + 0.66 * H));
    Wave.lineTo(R, B);
    Wave.lineTo(L, B);
    Painter.fillPath(Wave, _white(0.1));
}

void _draw_waves(QPainter& Painter, const QRectF& Rect, const QList<QColor>& Palette, ArtRandom& Random) {
    const double L = Rect.left();
    const double T = Rect.top();
    const double W = Rect.width();
    const double H = Rect.height();
    const double R = L + W;
    const double B = T + H;
    const QColor Accent = Palette.value(0);
    const QColor Deep = Palette.value(1);
    const QColor Soft = Palette.value(2);

    Painter.fillRect(Rect, Soft.lighter(170));
    const QList<QColor> Shades = {Deep, Accent, Soft, Accent.lighter(130), Soft.lighter(120)};
    constexpr int BAND_COUNT = 14;
    for (int Index = 0; Index < BAND_COUNT; ++Index) {
        // Bands start between 0.25 and about 0.95 of the height. Each is filled down to the
        // bottom, so later ones lie over earlier ones and the colour builds up downwards.
        const double Top = T + H * (0.25 + Index * 0.75 / BAND_COUNT);
        const double Amplitude = Random.uniform(0.04, 0.1) * H;
        const double Phase = Random.uniform(0, 6);
        QPainterPath Band(QPointF(L, Top));
        // Going on to R + 10 in steps of 8 sets a point past the right edge whatever the width, so
        // the wave does not stop short of it.
        for (double X = L; X <= R + 10; X += 8) {
            const double Offset = X - L;
            Band.lineTo(X, Top + Amplitude * std::sin(Offset / 80 + Phase) + 6 * std::sin(Offset / 27 + Index));
        }
        Band.lineTo(R, B);
        Band.lineTo(L, B);
        Painter.fillPath(Band, _with_alpha(Shades[Index % Shades.size()], std::min(0.1 + 0.04 * Index, 0.85)));
    }

    Painter.setBrush(Qt::NoBrush);
    Painter.setPen(_pen(_with_alpha(Accent, 0.4), 1.4));
    for (int Ring = 0; Ring < 18; ++Ring) {
        const double Radius = Random.uniform(3, 11);
        const double X = L + Random.uniform(0, W);
        const double Y = T + Random.uniform(0, 0.3 * H);
        Painter.drawEllipse(QPointF(X, Y), Radius, Radius);
    }
}

void _draw_strata(QPainter& Painter, const QRectF& Rect, const QList<QColor>& Palette, ArtRandom& Random) {
    const double L = Rect.left();
    const double T = Rect.top();
    const double W = Rect.width();
    const double H = Rect.height();
    const double B = T + H;
    const QColor Accent = Palette.value(0);
    const QColor Gold = Palette.value(3);

    Painter.fillRect(Rect, Accent);
    // The step is in the body: a band of at least 4 plus a gap of at least 2, so Y keeps growing
    // even for a very low rectangle. At a height of 96 a band is 5.92 to 13.6 high.
    for (double Y = T; Y < B;) {
        const double BandHeight = Random.uniform(0.02, 0.1) * H + 4;
        const double Alpha = Random.uniform(0.02, 0.09);
        Painter.fillRect(QRectF(L, Y, W, BandHeight), _white(Alpha));
        Y += BandHeight + Random.uniform(2, 8);
    }
    // Uses no random numbers: six parallel lines, 26 apart, lean left by 0.8 of the height and
    // fade from 0.5 to 0.15.
    for (int Index = 0; Index < 6; ++Index) {
        Painter.setPen(_pen(_with_alpha(Gold, std::max(0.5 - 0.07 * Index, 0.08)), 1.6));
        const double X = L + 0.55 * W + 26 * Index;
        Painter.drawLine(QPointF(X, T), QPointF(X - 0.8 * H, B));
    }
    Painter.fillRect(QRectF(L + 0.06 * W, T + 0.14 * H, 4, 0.32 * H), Gold);
}

}  // namespace document_visuals

// ---- The renderers ------------------------------------------------------------------------

void ArtRenderer::draw(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
                       const ThemeDefinition& Theme) const {
    using Style = void (*)(QPainter&, const QRectF&, const QList<QColor>&, ArtRandom&);
    // Stays in force for any style name other than the two tested below.
    Style Draw = &document_visuals::_draw_orbits;
    if (Theme.ArtStyle == QStringLiteral("waves")) {
        Draw = &document_visuals::_draw_waves;
    } else if (Theme.ArtStyle == QStringLiteral("strata")) {
        Draw = &document_visuals::_draw_strata;
    }
    QPainterPath Clip;
    Clip.addRoundedRect(Rect, 10, 10);
    // Saved before the clip is set, so that restore also takes the clip, pen and brush off the
    // caller's painter.
    Painter.save();
    Painter.setClipPath(Clip);
    ArtRandom Random(Spec.Seed);
    Draw(Painter, Rect, document_visuals::_palette(Theme), Random);
    Painter.restore();
}

int CoverArtRenderer::height(const VisualSpec& /*Spec*/) const {
    return 330;
}

int BandArtRenderer::height(const VisualSpec& /*Spec*/) const {
    return 96;
}
