#include "services/import/pdf_layout/pdf_layout_reader.h"

#include <mupdf/pdf.h>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "services/import/base/mu_context.h"
#include "services/import/pdf_layout/font_names.h"
#include "services/import/pdf_layout/page_events.h"
#include "services/import/pdf_layout/pdf_page_bounds.h"
#include "services/import/pdf_layout/pdf_page_tree.h"
#include "services/import/pdf_layout/picture_data.h"
#include "services/import/pdf_layout/ruled_cells.h"
#include "services/import/pdf_layout/table_detection.h"
#include "utils/interruption.h"

const QString PAGE_SKIPPED_WARNING = QStringLiteral("Part of the PDF could not be read and was skipped.");
const QString VERTICAL_TEXT_WARNING = QStringLiteral(
    "Part of this PDF is set in vertical lines, as Japanese and Chinese are often printed, which Tallowmere cannot "
    "read in their order: those characters are all on the page, but not in the order the file shows them. Check "
    "those pages against the original, or import a copy saved with its text in horizontal lines.");
const QString PAGE_TREE_DAMAGED_MESSAGE =
    QStringLiteral("its list of pages is damaged: it names a page, or a run of pages, more than once");
const QString PAGE_PARENTS_LOOP_MESSAGE =
    QStringLiteral("its list of pages is damaged: a page's chain of parent entries loops back on itself");

// MuPDF reports errors by longjmp. The rule kept throughout this file: a frame that calls a
// MuPDF function able to throw holds no object with a destructor, and every callback MuPDF
// calls catches whatever C++ throws inside it and turns it into fz_throw. So no C++ exception
// crosses a MuPDF frame and no destructor is skipped.

namespace {

using namespace pdf_layout_reader;

// The glyphs a page has drawn, by font, glyph and place: text filled and stroked, or drawn
// twice over itself to look bold, shows each glyph once; so does bold made of copies set a
// hair beside one another (a quarter of a point apart, four of them at a square's corners).
class DrawnGlyphs {
    // A glyph of a text, where it was drawn and whether it was drawn there before.
    struct Drawn {
        bool IsGlyph = false;
        bool IsExact = false;
        bool IsNear = false;
        quintptr Font = 0;
        int Glyph = -1;
        fz_point Place{};
        double Tolerance = 0.0;
    };

public:
    // For each item of Text's spans in turn (placed through Ctm), whether its glyph was drawn
    // before: at its very place (within an eighth of a point), or nearer to an earlier copy
    // than a twentieth of its size (an eighth of a point at least, a point at most) where it
    // copies the glyph just before it, or the glyph before or after it is drawn again so too:
    // a copy of the words, not one letter of other words set over them. An item that carries
    // on the glyph before (no glyph of its own) goes with it. Marks the glyphs drawn.
    std::vector<bool> drawn_again(const fz_text* Text, fz_matrix Ctm) {
        std::vector<Drawn> Items;
        for (const fz_text_span* Span = Text->head; Span != nullptr; Span = Span->next) {
            const fz_matrix Full = fz_concat(Span->trm, Ctm);
            const double Tolerance = std::clamp(std::hypot(Full.c, Full.d) / 20.0, 0.125, 1.0);
            const quintptr FontKey = reinterpret_cast<quintptr>(Span->font);
            for (int Position = 0; Position < Span->len; ++Position) {
                const fz_text_item& Item = Span->items[Position];
                Drawn Each;
                if (Item.gid >= 0) {
                    Each = {true,     false, false, FontKey, Item.gid, fz_transform_point_xy(Item.x, Item.y, Ctm),
                            Tolerance};
                    const double ScaledX = Each.Place.x / CELL_PT;
                    const double ScaledY = Each.Place.y / CELL_PT;
                    const long long CellX = std::llround(std::floor(ScaledX));
                    const long long CellY = std::llround(std::floor(ScaledY));
                    // The squares beside this one only where the place lies that near their side.
                    const double Near = Tolerance / CELL_PT;
                    const long long FromX = ScaledX - static_cast<double>(CellX) < Near ? -1 : 0;
                    const long long ToX = static_cast<double>(CellX) + 1.0 - ScaledX <= Near ? 1 : 0;
                    const long long FromY = ScaledY - static_cast<double>(CellY) < Near ? -1 : 0;
                    const long long ToY = static_cast<double>(CellY) + 1.0 - ScaledY <= Near ? 1 : 0;
                    for (long long StepX = FromX; StepX <= ToX; ++StepX) {
                        for (long long StepY = FromY; StepY <= ToY; ++StepY) {
                            const auto Found = _drawn.find({FontKey, Item.gid, CellX + StepX, CellY + StepY});
                            if (Found == _drawn.end()) {
                                continue;
                            }
                            for (const auto& [OtherX, OtherY] : Found->second) {
                                const double Apart =
                                    std::max(std::abs(OtherX - Each.Place.x), std::abs(OtherY - Each.Place.y));
                                Each.IsExact = Each.IsExact || Apart < 0.125;
                                Each.IsNear = Each.IsNear || Apart <= Tolerance;
                            }
                        }
                    }
                    _drawn[{FontKey, Item.gid, CellX, CellY}].emplace_back(Each.Place.x, Each.Place.y);
                }
                Items.push_back(Each);
            }
        }
        std::vector<bool> Again(Items.size(), false);
        // The glyph before, by its position; before the first, the last one drawn (a text of
        // one glyph after another, each copied as it goes).
        std::optional<std::size_t> Previous;
        for (std::size_t Position = 0; Position < Items.size(); ++Position) {
            const Drawn& Each = Items[Position];
            if (!Each.IsGlyph) {
                Again[Position] = Position > 0 && Again[Position - 1];
                continue;
            }
            std::optional<std::size_t> Next;
            for (std::size_t After = Position + 1; After < Items.size() && !Next; ++After) {
                if (Items[After].IsGlyph) {
                    Next = After;
                }
            }
            const std::optional<Drawn> Before = Previous ? std::optional<Drawn>(Items[*Previous]) : _last;
            const bool CopiesTheOneBefore = Before && Before->Font == Each.Font && Before->Glyph == Each.Glyph &&
                                            std::max(std::abs(Before->Place.x - Each.Place.x),
                                                     std::abs(Before->Place.y - Each.Place.y)) <= Each.Tolerance;
            Again[Position] =
                Each.IsExact ||
                (Each.IsNear && (CopiesTheOneBefore || (Before && Before->IsNear) || (Next && Items[*Next].IsNear)));
            Previous = Position;
        }
        if (Previous) {
            _last = Items[*Previous];
        }
        return Again;
    }

private:
    std::optional<Drawn> _last;
    // The places drawn, by font, glyph and the square they fall in.
    // The side of the squares the places are filed in, in points: larger than any copy's
    // distance, so that a place near a copy looks in its square and the ones beside it only
    // where it lies near their side.
    static constexpr double CELL_PT = 8.0;
    struct Cell {
        quintptr Font = 0;
        int Glyph = 0;
        long long X = 0;
        long long Y = 0;
        bool operator==(const Cell& Other) const = default;
    };
    struct CellHash {
        std::size_t operator()(const Cell& Key) const noexcept {
            std::size_t Seed = std::hash<quintptr>()(Key.Font);
            for (const std::size_t Part :
                 {std::hash<int>()(Key.Glyph), std::hash<long long>()(Key.X), std::hash<long long>()(Key.Y)}) {
                Seed ^= Part + 0x9e3779b97f4a7c15ULL + (Seed << 6) + (Seed >> 2);
            }
            return Seed;
        }
    };
    std::unordered_map<Cell, QVarLengthArray<std::pair<double, double>, 2>, CellHash> _drawn;
};

// Shows Glyph of Span (Code the character it stands for) in Text, at the place Trm gives.
void show_glyph(fz_context* Ctx, fz_text* Text, const fz_text_span* Span, fz_matrix Trm, int Glyph, int Code) {
    fz_show_glyph(Ctx, Text, Span->font, Trm, Glyph, Code, static_cast<int>(Span->wmode),
                  static_cast<int>(Span->bidi_level), static_cast<fz_bidi_direction>(Span->markup_dir),
                  static_cast<fz_text_language>(Span->language));
}

// Runs Work, reporting instead of throwing; for code called from MuPDF frames.
template <typename Work>
bool guarded(Work&& Task) noexcept {
    try {
        Task();
        return true;
    } catch (...) {
        return false;
    }
}

// ---- Memory: every allocation of one reading counted against one cap.

struct MemoryBudget {
    std::size_t Used = 0;
    std::size_t Limit = 0;
};

constexpr std::size_t BLOCK_HEADER = 16;  // keeps the caller's block 16-byte aligned

void* budget_malloc(void* User, std::size_t Size) {
    auto* Budget = static_cast<MemoryBudget*>(User);
    if (Size > Budget->Limit - Budget->Used || Size > SIZE_MAX - BLOCK_HEADER) {
        return nullptr;
    }
    auto* Block = static_cast<unsigned char*>(std::malloc(Size + BLOCK_HEADER));
    if (Block == nullptr) {
        return nullptr;
    }
    std::memcpy(Block, &Size, sizeof Size);
    Budget->Used += Size;
    return Block + BLOCK_HEADER;
}

void budget_free(void* User, void* Pointer) {
    if (Pointer == nullptr) {
        return;
    }
    auto* Budget = static_cast<MemoryBudget*>(User);
    unsigned char* Block = static_cast<unsigned char*>(Pointer) - BLOCK_HEADER;
    std::size_t Size = 0;
    std::memcpy(&Size, Block, sizeof Size);
    Budget->Used -= Size;
    std::free(Block);
}

void* budget_realloc(void* User, void* Old, std::size_t Size) {
    if (Old == nullptr) {
        return budget_malloc(User, Size);
    }
    if (Size == 0) {
        budget_free(User, Old);
        return nullptr;
    }
    auto* Budget = static_cast<MemoryBudget*>(User);
    unsigned char* Block = static_cast<unsigned char*>(Old) - BLOCK_HEADER;
    std::size_t OldSize = 0;
    std::memcpy(&OldSize, Block, sizeof OldSize);
    if (Size > OldSize && (Size - OldSize > Budget->Limit - Budget->Used || Size > SIZE_MAX - BLOCK_HEADER)) {
        return nullptr;
    }
    auto* Grown = static_cast<unsigned char*>(std::realloc(Block, Size + BLOCK_HEADER));
    if (Grown == nullptr) {
        return nullptr;
    }
    std::memcpy(Grown, &Size, sizeof Size);
    Budget->Used = Budget->Used - OldSize + Size;
    return Grown + BLOCK_HEADER;
}

// MuPDF's own warnings and errors would go to stderr; a reading keeps the first few
// instead, since a damaged file can raise them by the million.
constexpr qsizetype MAX_KEPT_LIBRARY_MESSAGES = 64;

void keep_message(void* User, const char* Message) {
    auto* Messages = static_cast<QList<QString>*>(User);
    if (Messages->size() < MAX_KEPT_LIBRARY_MESSAGES) {
        guarded([&] { Messages->append(QString::fromUtf8(Message)); });
    }
}

// ---- Limits, set by tests.

std::mutex LIMITS_MUTEX;

// Called as a page draws its first path, for tests; under LIMITS_MUTEX.
std::function<void()> FIRST_PATH_HOOK;

// ---- Time: a page whose drawing runs past its limit, or whose reading thread is asked to
// stop, is aborted through MuPDF's cookie.

// How often a page's drawing is looked at for a stop request.
constexpr auto STOP_POLL_INTERVAL = std::chrono::milliseconds(20);

class PageWatchdog {
public:
    // Made on the reading thread, whose stop requests it hears while a page is drawn.
    explicit PageWatchdog(qint64 LimitMs)
        : _limit_ms(LimitMs), _reader(QThread::currentThread()), _thread([this] { watch(); }) {}
    ~PageWatchdog() {
        {
            std::lock_guard Lock(_mutex);
            _stopping = true;
        }
        _wake.notify_all();
        _thread.join();
    }
    PageWatchdog(const PageWatchdog&) = delete;
    PageWatchdog& operator=(const PageWatchdog&) = delete;

    void arm(fz_cookie* Cookie) {
        {
            std::lock_guard Lock(_mutex);
            _cookie = Cookie;
            _deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(_limit_ms);
        }
        _wake.notify_all();
    }
    void disarm() {
        std::lock_guard Lock(_mutex);
        _cookie = nullptr;
    }

private:
    void watch() {
        std::unique_lock Lock(_mutex);
        while (!_stopping) {
            if (_cookie == nullptr) {
                _wake.wait(Lock);
                continue;
            }
            const auto Now = std::chrono::steady_clock::now();
            if (Now >= _deadline || _reader->isInterruptionRequested()) {
                // MuPDF polls this field between operators; it is made to be set from another thread.
                _cookie->abort = 1;
                _cookie = nullptr;
                continue;
            }
            _wake.wait_until(Lock, std::min(_deadline, Now + STOP_POLL_INTERVAL));
        }
    }

    const qint64 _limit_ms;
    QThread* const _reader;
    std::mutex _mutex;
    std::condition_variable _wake;
    fz_cookie* _cookie = nullptr;
    std::chrono::steady_clock::time_point _deadline;
    bool _stopping = false;
    std::thread _thread;
};

// ---- The page's fonts and pictures, mapped back to their dictionaries.

// MuPDF hands the device its loaded font and image objects, which it keeps in its store by
// the dictionary they came from. Loading them first from the page's resources, and holding
// them while the page runs, gives the very objects the device will see, so each can be
// traced back to its "/BaseFont" and its resource name.
bool contents_too_long(fz_context* Ctx, pdf_document* Document, pdf_page* Page, pdf_obj* Form);

struct ResourceIndex {
    QHash<const fz_font*, QString> FontKeys;
    QHash<const fz_font*, FontDescriptorStyle> FontStyles;
    // How much larger a drawn font's letters are than the size it is shown at says (1 unless
    // listed): see drawn_font_size_scale.
    QHash<const fz_font*, double> SizeScales;
    // The advances, in ems by glyph, the file gives the glyphs of a face whose own program
    // gives them other ones that cannot be right (see pen_advances); the page moves its pen
    // by the file's.
    QHash<const fz_font*, QHash<int, float>> PenAdvances;
    QHash<const fz_image*, QString> ImageNames;
    QHash<QString, fz_image*> ImagesByName;
    QList<QString> OversizeImages;  // announced more pixels than a picture may have
    std::vector<pdf_font_desc*> HeldFonts;
    std::vector<fz_image*> HeldImages;
    QSet<int> VisitedForms;
    // A form the page draws is longer than a page's contents may be.
    bool HasOversizeForm = false;
};

void add_font(ResourceIndex* Index, fz_font* Font, const char* BaseFont, const FontDescriptorStyle& Style) {
    guarded([&] {
        if (!Index->FontKeys.contains(Font)) {
            Index->FontKeys.insert(Font,
                                   BaseFont[0] != 0 ? QStringLiteral("/") + QString::fromUtf8(BaseFont) : QString());
            Index->FontStyles.insert(Font, Style);
        }
    });
}

// The look the font's descriptor gives, a composite font's from its descendant's.
FontDescriptorStyle descriptor_style(fz_context* Ctx, pdf_obj* Dict) {
    pdf_obj* Descriptor = pdf_dict_get(Ctx, Dict, PDF_NAME(FontDescriptor));
    if (Descriptor == nullptr) {
        Descriptor = pdf_dict_get(Ctx, pdf_array_get(Ctx, pdf_dict_get(Ctx, Dict, PDF_NAME(DescendantFonts)), 0),
                                  PDF_NAME(FontDescriptor));
    }
    return {pdf_dict_get_int(Ctx, Descriptor, PDF_NAME(Flags)),
            pdf_dict_get_real(Ctx, Descriptor, PDF_NAME(ItalicAngle)),
            pdf_to_real(Ctx, pdf_dict_gets(Ctx, Descriptor, "FontWeight"))};
}

// False when the image is held already or could not be recorded; then the caller drops it.
bool add_image(ResourceIndex* Index, fz_image* Image, const char* Name) {
    bool Added = false;
    guarded([&] {
        const QString Key = QString::fromUtf8(Name);
        if (Index->ImageNames.contains(Image) || Index->ImagesByName.contains(Key)) {
            return;
        }
        Index->ImageNames.insert(Image, Key);
        Index->ImagesByName.insert(Key, Image);
        Index->HeldImages.push_back(Image);
        Added = true;
    });
    return Added;
}

void add_oversize(ResourceIndex* Index, const char* Name) {
    guarded([&] { Index->OversizeImages.append(QString::fromUtf8(Name)); });
}

bool first_visit(ResourceIndex* Index, int Number) {
    bool First = false;
    guarded([&] {
        if (!Index->VisitedForms.contains(Number)) {
            Index->VisitedForms.insert(Number);
            First = true;
        }
    });
    return First;
}

void hold_font(ResourceIndex* Index, pdf_font_desc* Font) {
    if (!guarded([&] { Index->HeldFonts.push_back(Font); })) {
        Index->HeldFonts.shrink_to_fit();
    }
}

// A drawn (Type 3) font names its own units. One set from bitmaps, as TeX's dvips writes them,
// takes a unit for each dot of the printer it was made for and is shown at a fraction of a
// point (0.12 at 600 dots an inch), so the size it is shown at says nothing of how large its
// letters are, and every measure taken from the size (a word's gap, a column's) would be
// some eighty times too small. Such a font's median advance is taken for half an em, as in a
// text face. A drawn font in the units of every other font (a thousand to the em) is 1.
double drawn_font_size_scale(fz_context* Ctx, pdf_obj* Dict) {
    if (!pdf_name_eq(Ctx, pdf_dict_get(Ctx, Dict, PDF_NAME(Subtype)), PDF_NAME(Type3))) {
        return 1.0;
    }
    constexpr double STANDARD_UNIT = 0.001;
    const double Unit = std::abs(pdf_array_get_real(Ctx, pdf_dict_get(Ctx, Dict, PDF_NAME(FontMatrix)), 0));
    if (!std::isfinite(Unit) || (Unit >= STANDARD_UNIT / 4.0 && Unit <= STANDARD_UNIT * 4.0)) {
        return 1.0;
    }
    // Read while MuPDF may jump out of the caller: nothing here allocates.
    pdf_obj* Widths = pdf_dict_get(Ctx, Dict, PDF_NAME(Widths));
    std::array<double, 256> Advances{};
    std::size_t Count = 0;
    for (int Position = 0; Position < pdf_array_len(Ctx, Widths) && Count < Advances.size(); ++Position) {
        const double Width = pdf_array_get_real(Ctx, Widths, Position);
        if (std::isfinite(Width) && Width > 0.0) {
            Advances[Count++] = Width * Unit;
        }
    }
    if (Count == 0) {
        return 1.0;
    }
    const auto Middle = Advances.begin() + static_cast<std::ptrdiff_t>(Count / 2);
    std::nth_element(Advances.begin(), Middle, Advances.begin() + static_cast<std::ptrdiff_t>(Count));
    const double Scale = *Middle / 0.5;
    return Scale > 0.0 && Scale < 1e6 ? Scale : 1.0;
}

// Of a simple font embedded in the file, the widths the file gives its glyphs, by glyph, when
// the face's own program gives them advances that cannot be a face's: one advance kept for
// most of its letters, whose widths in the file differ (a subset written with its letters'
// widths lost), or one below nothing. The page moves its pen by the file's widths, so each
// glyph's own advance would have it end far short of the next letter, and a word read letter
// by letter. Count is 0 for a face whose advances stand.
struct FontPenAdvances {
    std::array<int, 256> Glyphs{};
    std::array<float, 256> Advances{};
    int Count = 0;
};

float glyph_advance(fz_context* Ctx, fz_font* Font, int Glyph, int WritingMode);

FontPenAdvances pen_advances(fz_context* Ctx, pdf_font_desc* Font) {
    FontPenAdvances Found;
    if (Font == nullptr || Font->font == nullptr || !Font->is_embedded || Font->cid_to_gid == nullptr ||
        Font->cid_to_gid_len < Found.Glyphs.size()) {
        return Found;
    }
    std::array<float, 256> Own{};
    bool IsBelowNothing = false;
    for (std::size_t Code = 0; Code < Found.Glyphs.size(); ++Code) {
        const int Glyph = Font->cid_to_gid[Code];
        const pdf_hmtx Metrics = pdf_lookup_hmtx(Ctx, Font, static_cast<int>(Code));
        if (Glyph <= 0 || Metrics.w <= 0) {
            continue;
        }
        const std::size_t At = static_cast<std::size_t>(Found.Count);
        Found.Glyphs[At] = Glyph;
        Found.Advances[At] = static_cast<float>(Metrics.w) / 1000.0F;
        Own[At] = glyph_advance(Ctx, Font->font, Glyph, 0);
        IsBelowNothing = IsBelowNothing || Own[At] < 0.0F;
        ++Found.Count;
    }
    constexpr int GLYPHS_TO_JUDGE = 8;
    if (Found.Count < GLYPHS_TO_JUDGE) {
        Found.Count = 0;
        return Found;
    }
    // The advance the program gives most glyphs, and how many different widths the file gives
    // those glyphs.
    int MostShared = 0;
    int WidthsOfMostShared = 0;
    for (int Each = 0; Each < Found.Count; ++Each) {
        int Shared = 0;
        std::array<float, 256> Widths{};
        int WidthCount = 0;
        for (int Other = 0; Other < Found.Count; ++Other) {
            if (std::abs(Own[static_cast<std::size_t>(Other)] - Own[static_cast<std::size_t>(Each)]) > 0.001F) {
                continue;
            }
            ++Shared;
            const float Width = Found.Advances[static_cast<std::size_t>(Other)];
            if (std::none_of(Widths.begin(), Widths.begin() + WidthCount,
                             [&](float Seen) { return std::abs(Seen - Width) <= 0.001F; })) {
                Widths[static_cast<std::size_t>(WidthCount++)] = Width;
            }
        }
        if (Shared > MostShared) {
            MostShared = Shared;
            WidthsOfMostShared = WidthCount;
        }
    }
    constexpr int DIFFERENT_WIDTHS = 3;
    const bool KeepsOneAdvance = 2 * MostShared >= Found.Count && WidthsOfMostShared >= DIFFERENT_WIDTHS;
    if (!KeepsOneAdvance && !IsBelowNothing) {
        Found.Count = 0;
    }
    return Found;
}

void note_pen_advances(const FontPenAdvances& Found, const fz_font* Font, ResourceIndex* Index) {
    if (Found.Count == 0) {
        return;
    }
    guarded([&] {
        QHash<int, float> ByGlyph;
        for (int Each = 0; Each < Found.Count; ++Each) {
            ByGlyph.insert(Found.Glyphs[static_cast<std::size_t>(Each)],
                           Found.Advances[static_cast<std::size_t>(Each)]);
        }
        Index->PenAdvances.insert(Font, ByGlyph);
    });
}

void index_font(fz_context* Ctx, pdf_document* Document, pdf_obj* Resources, pdf_obj* Dict, ResourceIndex* Index) {
    pdf_font_desc* Font = nullptr;
    fz_var(Font);
    fz_try(Ctx) {
        Font = pdf_load_font(Ctx, Document, Resources, Dict);
        add_font(Index, Font->font, pdf_dict_get_name(Ctx, Dict, PDF_NAME(BaseFont)), descriptor_style(Ctx, Dict));
        if (const double Scale = drawn_font_size_scale(Ctx, Dict); Scale != 1.0) {
            guarded([&] { Index->SizeScales.insert(Font->font, Scale); });
        }
        pdf_obj* Subtype = pdf_dict_get(Ctx, Dict, PDF_NAME(Subtype));
        if (pdf_name_eq(Ctx, Subtype, PDF_NAME(Type1)) || pdf_name_eq(Ctx, Subtype, PDF_NAME(TrueType)) ||
            pdf_name_eq(Ctx, Subtype, PDF_NAME(MMType1))) {
            note_pen_advances(pen_advances(Ctx, Font), Font->font, Index);
        }
    }
    fz_catch(Ctx) {
        // A font that does not load is left to the interpreter, which reports it.
    }
    if (Font != nullptr) {
        hold_font(Index, Font);
    }
}

void index_image(fz_context* Ctx, pdf_document* Document, pdf_obj* Dict, const char* Name, ResourceIndex* Index) {
    const double Width = pdf_dict_get_real(Ctx, Dict, PDF_NAME(Width));
    const double Height = pdf_dict_get_real(Ctx, Dict, PDF_NAME(Height));
    if (Width * Height > static_cast<double>(MAX_DECODED_PICTURE_PIXELS)) {
        add_oversize(Index, Name);
        return;
    }
    fz_image* Image = nullptr;
    fz_var(Image);
    fz_try(Ctx) {
        Image = pdf_load_image(Ctx, Document, Dict);
    }
    fz_catch(Ctx) {
        Image = nullptr;
    }
    if (Image != nullptr && !add_image(Index, Image, Name)) {
        fz_drop_image(Ctx, Image);
    }
}

void index_resources(fz_context* Ctx, pdf_document* Document, pdf_obj* Resources, ResourceIndex* Index, int Depth) {
    if (Resources == nullptr || Depth > 8) {
        return;
    }
    pdf_obj* Fonts = pdf_dict_get(Ctx, Resources, PDF_NAME(Font));
    const int FontCount = pdf_dict_len(Ctx, Fonts);
    for (int Position = 0; Position < FontCount; ++Position) {
        index_font(Ctx, Document, Resources, pdf_dict_get_val(Ctx, Fonts, Position), Index);
    }
    pdf_obj* XObjects = pdf_dict_get(Ctx, Resources, PDF_NAME(XObject));
    const int XObjectCount = pdf_dict_len(Ctx, XObjects);
    for (int Position = 0; Position < XObjectCount; ++Position) {
        pdf_obj* XObject = pdf_dict_get_val(Ctx, XObjects, Position);
        const char* Name = pdf_to_name(Ctx, pdf_dict_get_key(Ctx, XObjects, Position));
        pdf_obj* Subtype = pdf_dict_get(Ctx, XObject, PDF_NAME(Subtype));
        if (pdf_name_eq(Ctx, Subtype, PDF_NAME(Image))) {
            index_image(Ctx, Document, XObject, Name, Index);
        } else if (pdf_name_eq(Ctx, Subtype, PDF_NAME(Form)) && first_visit(Index, pdf_to_num(Ctx, XObject))) {
            if (contents_too_long(Ctx, Document, nullptr, XObject)) {
                Index->HasOversizeForm = true;
            }
            index_resources(Ctx, Document, pdf_dict_get(Ctx, XObject, PDF_NAME(Resources)), Index, Depth + 1);
        }
    }
}

// Loads the page's fonts and pictures; nothing here fails the page.
void index_page(fz_context* Ctx, pdf_document* Document, pdf_page* Page, ResourceIndex* Index) {
    fz_try(Ctx) {
        index_resources(Ctx, Document, pdf_dict_get_inheritable(Ctx, Page->obj, PDF_NAME(Resources)), Index, 0);
    }
    fz_catch(Ctx) {}
}

void release_index(fz_context* Ctx, ResourceIndex& Index) {
    for (pdf_font_desc* Font : Index.HeldFonts) {
        pdf_drop_font(Ctx, Font);
    }
    for (fz_image* Image : Index.HeldImages) {
        fz_drop_image(Ctx, Image);
    }
    Index.HeldFonts.clear();
    Index.HeldImages.clear();
}

// ---- Small MuPDF calls that must not throw into C++ frames.

float glyph_advance(fz_context* Ctx, fz_font* Font, int Glyph, int WritingMode) {
    float Advance = 0.0F;
    fz_var(Advance);
    fz_try(Ctx) {
        Advance = fz_advance_glyph(Ctx, Font, Glyph, WritingMode);
    }
    fz_catch(Ctx) {
        Advance = 0.0F;
    }
    return Advance;
}

// The colour's components as the page gave them for grey, RGB and CMYK, or converted to RGB
// for any other space; the count, 0 when there is none.
int color_components(fz_context* Ctx, fz_colorspace* Space, const float* Color, float* Out) {
    if (Space == nullptr || Color == nullptr) {
        return 0;
    }
    const enum fz_colorspace_type Type = fz_colorspace_type(Ctx, Space);
    if (Type == FZ_COLORSPACE_GRAY || Type == FZ_COLORSPACE_RGB || Type == FZ_COLORSPACE_CMYK) {
        const int Count = fz_colorspace_n(Ctx, Space);
        std::memcpy(Out, Color, sizeof(float) * static_cast<std::size_t>(Count));
        return Count;
    }
    int Count = 3;
    fz_var(Count);
    fz_try(Ctx) {
        fz_convert_color(Ctx, Space, Color, fz_device_rgb(Ctx), Out, nullptr, fz_default_color_params);
    }
    fz_catch(Ctx) {
        Count = 0;
    }
    return Count;
}

struct PathSegment {
    char Kind;  // 'm', 'l' or 'r'
    float X0, Y0, X1, Y1;
};

struct PathCollector {
    std::vector<PathSegment> Segments;
    // The lines and boxes met, and the most that are kept; past it the path only counts as
    // too long.
    std::size_t Drawn = 0;
    std::size_t Limit = std::numeric_limits<std::size_t>::max();
    bool IsTooLong = false;
    bool Failed = false;
};

void collect_segment(void* Arg, const PathSegment& Segment) {
    auto* Collector = static_cast<PathCollector*>(Arg);
    if (Collector->IsTooLong) {
        return;
    }
    if (Segment.Kind != 'm' && ++Collector->Drawn > Collector->Limit) {
        Collector->IsTooLong = true;
        return;
    }
    if (!guarded([&] { Collector->Segments.push_back(Segment); })) {
        Collector->Failed = true;
    }
}

void on_moveto(fz_context*, void* Arg, float X, float Y) {
    collect_segment(Arg, {'m', X, Y, 0, 0});
}
void on_lineto(fz_context*, void* Arg, float X, float Y) {
    collect_segment(Arg, {'l', X, Y, 0, 0});
}
void on_curveto(fz_context*, void*, float, float, float, float, float, float) {}
void on_closepath(fz_context*, void*) {}
void on_rectto(fz_context*, void* Arg, float X0, float Y0, float X1, float Y1) {
    collect_segment(Arg, {'r', X0, Y0, X1, Y1});
}

bool walk_path(fz_context* Ctx, const fz_path* Path, PathCollector* Collector) {
    static const fz_path_walker Walker = {on_moveto, on_lineto, on_curveto, on_closepath,
                                          nullptr,   nullptr,   nullptr,    on_rectto};
    int Ok = 1;
    fz_var(Ok);
    fz_try(Ctx) {
        fz_walk_path(Ctx, Path, &Walker, Collector);
    }
    fz_catch(Ctx) {
        Ok = 0;
    }
    return Ok != 0 && !Collector->Failed;
}

PdfMatrix to_matrix(const fz_matrix& M) {
    return {M.a, M.b, M.c, M.d, M.e, M.f};
}

// ---- The device: what MuPDF draws, told to the page's visitors in drawing order.

// Text pieces: glyphs that follow one another on a baseline make one piece; a gap of about
// a word space becomes a space, a wider gap ends the piece so that columns stay apart; a
// piece on a new baseline starts with a line feed.
constexpr double WORD_GAP_EM = 0.15;
// Tightly set text (a journal's justified lines, its letters kerned closer than their widths)
// spaces its words by less than that, yet by far more than it spaces its letters: a gap of
// at least TIGHT_WORD_GAP_EM that is WORD_OVER_LETTER_GAP_EM wider than the piece's usual
// gap between letters (the median of its last ones, once it has LETTER_GAPS_TO_JUDGE, at most
// KERNED_LETTER_GAP_EM inside their widths) and WORD_OVER_WIDEST_LETTER_GAP_EM wider than the
// widest of them is a space too. Letters spaced out evenly keep their words whole: their gaps
// are all alike.
constexpr double TIGHT_WORD_GAP_EM = 0.08;
constexpr double WORD_OVER_LETTER_GAP_EM = 0.1;
constexpr qsizetype LETTER_GAPS_TO_JUDGE = 2;
constexpr double KERNED_LETTER_GAP_EM = 0.05;
constexpr double WORD_OVER_WIDEST_LETTER_GAP_EM = 0.07;
// Letters spaced out widely (a heading's, a fifth of an em and more apart) set gaps wider
// than a word's between all their letters: a piece with SPACED_LETTERS_TO_JUDGE letters of a
// spaced script in a row, each alone between such gaps all within SPACED_GAP_SLACK_EM of
// their median, is spaced so, and each of its gaps between a letter and a letter or a closing
// mark within that slack of the median is a letter's. Figures spaced so (a scale's "1 2 3 4
// 5") stay apart.
constexpr qsizetype SPACED_LETTERS_TO_JUDGE = 4;
constexpr double SPACED_GAP_SLACK_EM = 0.04;
constexpr double PIECE_GAP_EM = 0.8;
constexpr double BACKSTEP_EM = 0.5;
constexpr double BASELINE_SLACK = 1.0;

// Told the words of each marked span (/ActualText) a page's contents open and close.
class MarkedWordsListener {
public:
    virtual void begin_actual_text(const QString& Words) = 0;
    virtual void end_actual_text() = 0;

protected:
    ~MarkedWordsListener() = default;
};

// The marks that end a sentence or a clause, and that close the word before them.
const QString CLAUSE_END_MARKS = QStringLiteral(",.;:!?");

// Whether Character is of a script written with spaces between its words (Latin, Greek,
// Cyrillic), or a figure or mark any script takes.
bool is_spaced_script(QChar Character) {
    const QChar::Script Script = Character.script();
    return Script == QChar::Script_Latin || Script == QChar::Script_Greek || Script == QChar::Script_Cyrillic ||
           Script == QChar::Script_Common;
}

// Whether the gap between Before and After may part two words of a tightly set line: letters
// of scripts written with spaces (not Chinese, Thai or Arabic, say), figures and marks, but
// not inside a bracket or quotation marks, nor before the marks that close a word ("(prior",
// "Spoof”"). Only such gaps measure the line's letter spacing.
bool may_part_tightly(QChar Before, const QString& After) {
    if (After.isEmpty()) {
        return false;
    }
    const QChar First = After.at(0);
    const QChar::Category Opening = Before.category();
    const QChar::Category Closing = First.category();
    // Nor inside a figure or a span of them ("189,175.14", "5:00–6:00"), nor before an accent
    // set as a mark of its own over the letter after it ("K¨olling"; one after its letter,
    // "prote´ge´", may end a word).
    const bool IsDash = Opening == QChar::Punctuation_Dash || Closing == QChar::Punctuation_Dash;
    if ((QStringLiteral(",.").contains(Before) && First.isDigit()) ||
        (IsDash && (Before.isDigit() || First.isDigit())) || Closing == QChar::Symbol_Modifier) {
        return false;
    }
    return is_spaced_script(Before) && is_spaced_script(First) && Opening != QChar::Punctuation_Open &&
           Opening != QChar::Punctuation_InitialQuote && Closing != QChar::Punctuation_Close &&
           Closing != QChar::Punctuation_FinalQuote && !CLAUSE_END_MARKS.contains(First) && First != u'%';
}

// Whether the gap between Before and After may be one between two letters spaced out
// widely: a letter of a script written with spaces before a letter of one or a closing mark.
bool may_space_letters(QChar Before, const QString& After) {
    const auto is_spaced_letter = [](QChar Character) { return Character.isLetter() && is_spaced_script(Character); };
    return is_spaced_letter(Before) && !After.isEmpty() &&
           (is_spaced_letter(After.at(0)) || (After.size() == 1 && CLAUSE_END_MARKS.contains(After.at(0))));
}

// A line that draws its own spaces parts its words where it draws them, but for a sentence's
// or a clause's end, where some writers set the space by moving the text on ("law.The").
bool ends_clause_before_word(QChar Before, const QString& After) {
    return CLAUSE_END_MARKS.contains(Before) && !After.isEmpty() && After.at(0).isLetter();
}

// The last gaps, in ems, between the letters of a piece of text.
class RecentGaps {
public:
    void add(double Gap) {
        _gaps[static_cast<std::size_t>(_count % KEPT)] = Gap;
        ++_count;
    }

    // Whether Gap, in ems, spaces two words of the piece rather than two letters.
    bool is_word_gap(double Gap) const {
        if (_count < LETTER_GAPS_TO_JUDGE || Gap <= TIGHT_WORD_GAP_EM) {
            return false;
        }
        std::array<double, KEPT> Sorted = _gaps;
        const auto End = Sorted.begin() + static_cast<std::ptrdiff_t>(std::min<qsizetype>(_count, KEPT));
        const auto Middle = Sorted.begin() + (End - Sorted.begin()) / 2;
        std::nth_element(Sorted.begin(), Middle, End);
        // Letters drawn well inside the widths their font claims, or at gaps all unlike (a
        // font whose widths are not its glyphs'), say nothing of where words part.
        return *Middle >= -KERNED_LETTER_GAP_EM && Gap > *Middle + WORD_OVER_LETTER_GAP_EM &&
               Gap > *std::max_element(Sorted.begin(), End) + WORD_OVER_WIDEST_LETTER_GAP_EM;
    }

private:
    static constexpr qsizetype KEPT = 16;
    std::array<double, KEPT> _gaps{};
    qsizetype _count = 0;
};

class PageSink final : public MarkedWordsListener {
public:
    PageSink(fz_context* Ctx, PdfPageWalk& Walk, const ResourceIndex& Index) : _ctx(Ctx), _walk(Walk), _index(Index) {}

    void text(const fz_text* Text, fz_matrix Ctm, const QString* Color) {
        ++_text_shown;
        // Fill and stroke, or fill and clip, show the same glyphs twice.
        const std::vector<bool> Again = _shown.drawn_again(Text, Ctm);
        std::size_t Item = 0;
        for (const fz_text_span* Span = Text->head; Span != nullptr; Span = Span->next) {
            _characters += Span->len;
            if (_characters > MAX_PAGE_CHARACTERS) {
                refuse(page_too_large_message(_walk.Layout.Index + 1));
            }
            QString FontKey = _index.FontKeys.value(Span->font);
            if (FontKey.isEmpty() && !_index.FontKeys.contains(Span->font)) {
                FontKey = QStringLiteral("/") + QString::fromUtf8(fz_font_name(_ctx, Span->font));
            }
            if (const auto Style = _index.FontStyles.constFind(Span->font); Style != _index.FontStyles.constEnd()) {
                _walk.FontStyles.insert(FontKey, *Style);
            }
            const QString PieceColor = Color != nullptr ? *Color : _walk.State.Color;
            _has_vertical_text = _has_vertical_text || (Span->wmode != 0 && Span->len > 0);
            for (int Position = 0; Position < Span->len; ++Position) {
                if (!Again[Item++]) {
                    glyph(Span, Span->items[Position], Ctm, FontKey, PieceColor);
                }
            }
        }
    }

    void fill_path(const fz_path* Path, fz_matrix Ctm, fz_colorspace* Space, const float* Color) {
        flush();
        const PdfMatrix Cm = to_matrix(Ctm);
        operand_visitor(_walk, QStringLiteral("sc"), components(Space, Color), Cm);
        replay_path(Path, Cm);
        operand_visitor(_walk, QStringLiteral("f"), {}, Cm);
    }

    void stroke_path(const fz_path* Path, const fz_stroke_state* Stroke, fz_matrix Ctm, fz_colorspace* Space,
                     const float* Color) {
        flush();
        const PdfMatrix Cm = to_matrix(Ctm);
        operand_visitor(_walk, QStringLiteral("SC"), components(Space, Color), Cm);
        operand_visitor(_walk, QStringLiteral("w"), {static_cast<double>(Stroke->linewidth)}, Cm);
        replay_path(Path, Cm);
        // The device always names the stroke's colour, black included, so a black divider
        // must not borrow the colour of whatever was filled before it.
        const QString Fill = _walk.State.Color;
        _walk.State.Color.clear();
        operand_visitor(_walk, QStringLiteral("S"), {}, Cm);
        _walk.State.Color = Fill;
    }

    void image(const fz_image* Image, fz_matrix Ctm) {
        flush();
        const auto Found = _index.ImageNames.constFind(Image);
        // Inline pictures have no resource name and are not kept.
        if (Found != _index.ImageNames.constEnd()) {
            operand_visitor(_walk, QStringLiteral("Do"), {QStringLiteral("/") + *Found}, to_matrix(Ctm));
        }
    }

    QString color_of(fz_colorspace* Space, const float* Color) {
        return _color_from_operands(components(Space, Color));
    }

    // A marked span that gives the words its glyphs stand for (/ActualText): the first glyph
    // drawn in it carries all of them, the others none.
    void begin_actual_text(const QString& Words) override { _actual_text = Words; }
    void end_actual_text() override { _actual_text.reset(); }

    void flush() {
        if (!_pending) {
            return;
        }
        _walk.State.Color = _pending->Color;
        join_spaced_letters(*_pending);
        text_visitor(_walk, with_pairs_joined(_pending->Text), _pending->Cm, _pending->Tm, _pending->FontKey,
                     _pending->SizeScale, _pending->Starts, _pending->DrawnEndX);
        _last = Baseline{_pending->End, _pending->DirX, _pending->DirY, _pending->HasDrawnSpace};
        _pending.reset();
    }

private:
    struct Piece {
        QString Text;
        QList<double> Starts;  // where each unit of Text starts, page x
        PdfMatrix Cm;
        PdfMatrix Tm;
        QString FontKey;
        QString Color;
        double Size = 0.0;
        double SizeScale = 1.0;
        RecentGaps LetterGaps;
        // Where a space was put in Text for a gap wider than a word's between a letter and a
        // letter or a closing mark, and the gap in ems.
        QList<std::pair<qsizetype, double>> WideGaps;
        // The text shown (each a text object, or a part of one in a state of its own) that drew
        // its last glyph, counted on the page.
        qint64 TextShown = 0;
        // The piece draws its own spaces: where its words part is drawn, not to be guessed.
        bool HasDrawnSpace = false;
        QPointF End;
        // Where the piece's last glyph starts.
        QPointF LastOrigin;
        // Where the advance of its last glyph that is not a space ends along x, on a line drawn
        // from left to right.
        std::optional<double> DrawnEndX;
        double DirX = 1.0;
        double DirY = 0.0;
    };
    struct Baseline {
        QPointF End;
        double DirX = 1.0;
        double DirY = 0.0;
        // The line drew a space of its own before.
        bool HasDrawnSpace = false;
    };

    QVariantList components(fz_colorspace* Space, const float* Color) {
        float Values[FZ_MAX_COLORS] = {};
        const int Count = color_components(_ctx, Space, Color, Values);
        QVariantList Operands;
        for (int Index = 0; Index < Count; ++Index) {
            Operands.append(static_cast<double>(Values[Index]));
        }
        return Operands;
    }

    // Ends the page's walk; the reading then ends with Message.
    [[noreturn]] void refuse(const QString& Message) {
        Refusal = Message;
        throw PdfRefusedError(Message);
    }

    void replay_path(const fz_path* Path, const PdfMatrix& Cm) {
        _walk.Path.clear();
        _walk.PendingRects.clear();
        // A page that draws more than a page of a proposal does (a detailed chart or map) has
        // its text read and its drawing left out, whatever it draws after.
        if (IsDrawingLeftOut) {
            return;
        }
        // Each line and box of the path counts, and a path of curves alone counts as one.
        PathCollector Collector;
        Collector.Limit = static_cast<std::size_t>(MAX_DRAWN_PIECES_PER_PAGE - _drawn);
        const bool Walked = walk_path(_ctx, Path, &Collector);
        _drawn += std::max<qsizetype>(1, static_cast<qsizetype>(Collector.Drawn));
        if (Collector.IsTooLong || _drawn > MAX_DRAWN_PIECES_PER_PAGE) {
            IsDrawingLeftOut = true;
            _walk.Layout.Rects.clear();
            _walk.Layout.Rules.clear();
            _walk.RuledLines.clear();
            return;
        }
        if (!Walked) {
            return;
        }
        for (const PathSegment& Segment : Collector.Segments) {
            if (Segment.Kind == 'm') {
                operand_visitor(_walk, QStringLiteral("m"), {Segment.X0, Segment.Y0}, Cm);
            } else if (Segment.Kind == 'l') {
                operand_visitor(_walk, QStringLiteral("l"), {Segment.X0, Segment.Y0}, Cm);
            } else {
                operand_visitor(_walk, QStringLiteral("re"),
                                {Segment.X0, Segment.Y0, Segment.X1 - Segment.X0, Segment.Y1 - Segment.Y0}, Cm);
            }
        }
    }

    // Takes out of Into the spaces put at its letters' gaps where its letters are spaced out
    // widely (SPACED_LETTERS_TO_JUDGE).
    static void join_spaced_letters(Piece& Into) {
        const QList<std::pair<qsizetype, double>>& Gaps = Into.WideGaps;
        const auto is_alone = [&](qsizetype At) {
            return At >= 0 && At < Into.Text.size() && (At == 0 || Into.Text.at(At - 1) == u' ') &&
                   (At + 1 == Into.Text.size() || Into.Text.at(At + 1) == u' ');
        };
        std::optional<double> Spacing;
        for (qsizetype First = 0; !Spacing && First < Gaps.size();) {
            // A run of gaps each one letter after the one before, the letter before the first
            // and the one after the last alone too.
            qsizetype Last = First;
            while (Last + 1 < Gaps.size() && Gaps.at(Last + 1).first == Gaps.at(Last).first + 2) {
                ++Last;
            }
            if (Last - First + 2 >= SPACED_LETTERS_TO_JUDGE && is_alone(Gaps.at(First).first - 1) &&
                is_alone(Gaps.at(Last).first + 1)) {
                QList<double> Widths;
                for (qsizetype Gap = First; Gap <= Last; ++Gap) {
                    Widths.append(Gaps.at(Gap).second);
                }
                std::sort(Widths.begin(), Widths.end());
                const double Median = Widths.at(Widths.size() / 2);
                if (Median - Widths.front() <= SPACED_GAP_SLACK_EM && Widths.back() - Median <= SPACED_GAP_SLACK_EM) {
                    Spacing = Median;
                }
            }
            First = Last + 1;
        }
        if (!Spacing) {
            return;
        }
        for (qsizetype Gap = Gaps.size() - 1; Gap >= 0; --Gap) {
            if (std::abs(Gaps.at(Gap).second - *Spacing) <= SPACED_GAP_SLACK_EM) {
                Into.Text.remove(Gaps.at(Gap).first, 1);
                Into.Starts.removeAt(Gaps.at(Gap).first);
            }
        }
        Into.WideGaps.clear();
    }

    static void note_drawn_end(Piece& Into, const QString& Character, const QPointF& End) {
        if (Into.DirX > 0.99 && !Character.isEmpty() && !Character.at(0).isSpace()) {
            Into.DrawnEndX = End.x();
        }
    }

    // The piece's text with each half of a surrogate pair that has no other half beside it
    // replaced by U+FFFD.
    static void append(Piece& Into, const QString& Characters, double X) {
        Into.Text += Characters;
        for (qsizetype Index = 0; Index < Characters.size(); ++Index) {
            Into.Starts.append(X);
        }
    }

    static QString with_pairs_joined(QString Text) {
        for (qsizetype Index = 0; Index < Text.size(); ++Index) {
            if (Text.at(Index).isHighSurrogate() && Index + 1 < Text.size() && Text.at(Index + 1).isLowSurrogate()) {
                ++Index;
            } else if (Text.at(Index).isSurrogate()) {
                Text[Index] = QChar::ReplacementCharacter;
            }
        }
        return Text;
    }

    static QString character_of(int Unicode) {
        // A tab, and a glyph mapped to a line feed or a page's end (some office suites map the
        // mark at each paragraph's end to a line feed), part words as a space does. A glyph
        // mapped to a carriage return is a letter some fonts map there (a TeX font's "c"):
        // unmapped, as any other control character.
        if (Unicode == u'\t' || Unicode == u'\n' || Unicode == u'\v' || Unicode == u'\f') {
            return QStringLiteral(" ");
        }
        // A glyph without a usable character still counts, so a reader can tell text it
        // could not map from text that is not there.
        // A writer that maps one glyph to the two halves of a surrogate pair gives them one by
        // one: each half is kept for with_pairs_joined, which joins or replaces it.
        if (Unicode >= 0xD800 && Unicode <= 0xDFFF) {
            return QString(QChar(char16_t(Unicode)));
        }
        if (Unicode < 0x20 || Unicode > 0x10FFFF || (Unicode >= 0x7F && Unicode < 0xA0)) {
            return QString(QChar(0xFFFD));
        }
        const char32_t Code = static_cast<char32_t>(Unicode);
        return QString::fromUcs4(&Code, 1);
    }

    void glyph(const fz_text_span* Span, const fz_text_item& Item, fz_matrix Ctm, const QString& FontKey,
               const QString& Color) {
        if (Item.gid < 0) {
            // More characters of the glyph before.
            if (_pending && Item.ucs >= 0 && !_actual_text) {
                append(*_pending, character_of(Item.ucs),
                       _pending->Starts.isEmpty() ? _pending->End.x() : _pending->Starts.last());
            }
            return;
        }
        fz_matrix Glyph = Span->trm;
        Glyph.e = Item.x;
        Glyph.f = Item.y;
        const fz_matrix Full = fz_concat(Glyph, Ctm);
        const double SizeScale = _index.SizeScales.value(Span->font, 1.0);
        const double Size = std::hypot(Full.c, Full.d) * SizeScale;
        double DirX = Full.a;
        double DirY = Full.b;
        const double Length = std::hypot(DirX, DirY);
        if (Length > 0.0) {
            DirX /= Length;
            DirY /= Length;
        } else {
            DirX = 1.0;
            DirY = 0.0;
        }
        double Advance = glyph_advance(_ctx, Span->font, Item.gid, static_cast<int>(Span->wmode));
        if (const auto Pen = _index.PenAdvances.constFind(Span->font); Pen != _index.PenAdvances.constEnd()) {
            Advance = Pen->value(Item.gid, static_cast<float>(Advance));
        }
        const QPointF Origin(Full.e, Full.f);
        const QPointF End(Full.e + Advance * Full.a, Full.f + Advance * Full.b);
        QString Character = Item.ucs < 0 ? QString() : character_of(Item.ucs);
        if (_actual_text) {
            Character = std::exchange(*_actual_text, QString());
        }

        if (_pending) {
            const QPointF Offset = Origin - _pending->End;
            const double Along = Offset.x() * _pending->DirX + Offset.y() * _pending->DirY;
            const double Across = Offset.y() * _pending->DirX - Offset.x() * _pending->DirY;
            const bool SameLine = std::abs(Across) <= BASELINE_SLACK;
            const bool SameLook =
                _pending->FontKey == FontKey && _pending->Color == Color && std::abs(_pending->Size - Size) < 0.01;
            const double Em = std::max(Size, 1.0);
            // A font whose glyphs claim more room than the page gives them (a chart's labels
            // set a glyph at a time in a face with no widths of its own) sets each glyph
            // behind where the one before claims to end, yet still ahead of it: the word goes
            // on.
            const QPointF FromLast = Origin - _pending->LastOrigin;
            const bool IsAheadOfLast = FromLast.x() * _pending->DirX + FromLast.y() * _pending->DirY > 0.0;
            if (SameLine && SameLook && (Along >= -BACKSTEP_EM * Em || IsAheadOfLast) && Along <= PIECE_GAP_EM * Em) {
                if (!_pending->Text.endsWith(u' ') && Character != u" ") {
                    // (A gap beside a bracket or a closing mark tells nothing of the letters', nor
                    // one too wide for a letter's that could not be judged.)
                    const QChar Before = _pending->Text.back();
                    const bool MayPart = may_part_tightly(Before, Character);
                    if (Along > WORD_GAP_EM * Em ||
                        (MayPart && (!_pending->HasDrawnSpace || ends_clause_before_word(Before, Character)) &&
                         _pending->LetterGaps.is_word_gap(Along / Em))) {
                        // (Glyphs shown one at a time, each in a text object of its own, are a
                        // chart's or a table's, set apart by where they are put.)
                        if (Along > WORD_GAP_EM * Em && _pending->TextShown == _text_shown &&
                            may_space_letters(Before, Character)) {
                            _pending->WideGaps.append({_pending->Text.size(), Along / Em});
                        }
                        append(*_pending, QStringLiteral(" "), _pending->End.x());
                    } else if (MayPart && Along <= TIGHT_WORD_GAP_EM * Em) {
                        _pending->LetterGaps.add(Along / Em);
                    }
                }
                append(*_pending, Character, Origin.x());
                _pending->TextShown = _text_shown;
                _pending->HasDrawnSpace = _pending->HasDrawnSpace || Character == u" ";
                _pending->LastOrigin = Origin;
                note_drawn_end(*_pending, Character, End);
                // A sign drawn back over the letter before it (a shaper's vowel sign) ends
                // nothing: the piece ends where its furthest glyph does.
                const QPointF Step = End - _pending->End;
                if (Step.x() * _pending->DirX + Step.y() * _pending->DirY > 0.0) {
                    _pending->End = End;
                }
                return;
            }
            if (SameLine && Along > WORD_GAP_EM * Em && !_pending->Text.endsWith(u' ')) {
                append(*_pending, QStringLiteral(" "), _pending->End.x());
            }
            flush();
        }
        bool NewBaseline = false;
        if (_last) {
            const QPointF Offset = Origin - _last->End;
            NewBaseline = std::abs(Offset.y() * _last->DirX - Offset.x() * _last->DirY) > BASELINE_SLACK;
        }
        Piece Started;
        if (NewBaseline) {
            append(Started, QStringLiteral("\n"), Origin.x());
        }
        append(Started, Character, Origin.x());
        Started.Cm = to_matrix(Ctm);
        Started.Tm = to_matrix(Glyph);
        Started.FontKey = FontKey;
        Started.Color = Color;
        Started.Size = Size;
        Started.SizeScale = SizeScale;
        Started.TextShown = _text_shown;
        Started.HasDrawnSpace = Character == u" " || (_last && !NewBaseline && _last->HasDrawnSpace);
        Started.End = End;
        Started.LastOrigin = Origin;
        Started.DirX = DirX;
        Started.DirY = DirY;
        note_drawn_end(Started, Character, End);
        _pending = Started;
    }

    fz_context* _ctx;
    PdfPageWalk& _walk;
    const ResourceIndex& _index;
    std::optional<Piece> _pending;
    std::optional<Baseline> _last;
    std::optional<QString> _actual_text;
    // The texts shown so far.
    qint64 _text_shown = 0;
    bool _has_vertical_text = false;
    DrawnGlyphs _shown;
    qsizetype _drawn = 0;
    qsizetype _characters = 0;

public:
    qsizetype characters() const { return _characters; }
    // Whether the page sets text in vertical lines (a font's vertical writing mode).
    bool has_vertical_text() const { return _has_vertical_text; }
    bool Failed = false;
    // Why the page may not be read, when its text went past a page's bounds.
    std::optional<QString> Refusal;
    // The page drew more than MAX_DRAWN_PIECES_PER_PAGE pieces: its drawing is left out.
    bool IsDrawingLeftOut = false;
};

struct LayoutDevice {
    fz_device Super;
    PageSink* Sink;
    // Called at the first path the page draws, then cleared; null when there is none.
    const std::function<void()>* FirstPathHook;
};

void at_first_path(fz_device* Device) {
    auto* Layout = reinterpret_cast<LayoutDevice*>(Device);
    if (Layout->FirstPathHook != nullptr) {
        const std::function<void()>* Hook = std::exchange(Layout->FirstPathHook, nullptr);
        (*Hook)();
    }
}

PageSink& sink_of(fz_device* Device) {
    return *reinterpret_cast<LayoutDevice*>(Device)->Sink;
}

// Each callback runs our C++ and, should it throw, fails the page through MuPDF.
template <typename Work>
void in_sink(fz_context* Ctx, fz_device* Device, Work&& Task) {
    PageSink& Sink = sink_of(Device);
    if (!guarded([&] { Task(Sink); })) {
        Sink.Failed = true;
        fz_throw(Ctx, FZ_ERROR_GENERIC, "the page's drawing could not be followed");
    }
}

void on_fill_path(fz_context* Ctx, fz_device* Device, const fz_path* Path, int, fz_matrix Ctm, fz_colorspace* Space,
                  const float* Color, float, fz_color_params) {
    at_first_path(Device);
    in_sink(Ctx, Device, [&](PageSink& Sink) { Sink.fill_path(Path, Ctm, Space, Color); });
}

void on_stroke_path(fz_context* Ctx, fz_device* Device, const fz_path* Path, const fz_stroke_state* Stroke,
                    fz_matrix Ctm, fz_colorspace* Space, const float* Color, float, fz_color_params) {
    at_first_path(Device);
    in_sink(Ctx, Device, [&](PageSink& Sink) { Sink.stroke_path(Path, Stroke, Ctm, Space, Color); });
}

void on_fill_text(fz_context* Ctx, fz_device* Device, const fz_text* Text, fz_matrix Ctm, fz_colorspace* Space,
                  const float* Color, float, fz_color_params) {
    in_sink(Ctx, Device, [&](PageSink& Sink) {
        const QString Fill = Sink.color_of(Space, Color);
        Sink.text(Text, Ctm, &Fill);
    });
}

void on_stroke_text(fz_context* Ctx, fz_device* Device, const fz_text* Text, const fz_stroke_state*, fz_matrix Ctm,
                    fz_colorspace* Space, const float* Color, float, fz_color_params) {
    in_sink(Ctx, Device, [&](PageSink& Sink) {
        const QString Stroke = Sink.color_of(Space, Color);
        Sink.text(Text, Ctm, &Stroke);
    });
}

void on_clip_text(fz_context* Ctx, fz_device* Device, const fz_text* Text, fz_matrix Ctm, fz_rect) {
    in_sink(Ctx, Device, [&](PageSink& Sink) { Sink.text(Text, Ctm, nullptr); });
}

void on_clip_stroke_text(fz_context* Ctx, fz_device* Device, const fz_text* Text, const fz_stroke_state*, fz_matrix Ctm,
                         fz_rect) {
    in_sink(Ctx, Device, [&](PageSink& Sink) { Sink.text(Text, Ctm, nullptr); });
}

void on_ignore_text(fz_context* Ctx, fz_device* Device, const fz_text* Text, fz_matrix Ctm) {
    in_sink(Ctx, Device, [&](PageSink& Sink) { Sink.text(Text, Ctm, nullptr); });
}

void on_fill_image(fz_context* Ctx, fz_device* Device, fz_image* Image, fz_matrix Ctm, float, fz_color_params) {
    in_sink(Ctx, Device, [&](PageSink& Sink) { Sink.image(Image, Ctm); });
}

// ---- Marked spans that give the words their glyphs stand for (/ActualText), as LibreOffice
// writes each Devanagari conjunct whose glyphs map to no character.

// MuPDF tells a device nothing of a span's words, and holds a text object's glyphs until the
// object ends; the processor's marked-content operators are wrapped so that the glyphs
// before a span and those inside it reach the device apart (the end of a text object, ET,
// sends the glyphs held on and changes no state), with the listener told the span's words.
struct MarkedSpans {
    void (*Bmc)(fz_context*, pdf_processor*, const char*) = nullptr;
    void (*Bdc)(fz_context*, pdf_processor*, const char*, pdf_obj*, pdf_obj*) = nullptr;
    void (*Emc)(fz_context*, pdf_processor*) = nullptr;
    void (*Et)(fz_context*, pdf_processor*) = nullptr;
    MarkedWordsListener* Listener = nullptr;
    // The marked-content levels open, and which of the first 64 give words.
    int Depth = 0;
    std::uint64_t WithWords = 0;
};

// The spans of the page this thread is reading.
thread_local MarkedSpans* PAGE_SPANS = nullptr;

void open_level(MarkedSpans& Spans, bool HasWords) {
    ++Spans.Depth;
    if (Spans.Depth <= 64) {
        const std::uint64_t Bit = std::uint64_t{1} << (Spans.Depth - 1);
        Spans.WithWords = HasWords ? Spans.WithWords | Bit : Spans.WithWords & ~Bit;
    }
}

void on_begin_marked(fz_context* Ctx, pdf_processor* Proc, const char* Tag) {
    open_level(*PAGE_SPANS, false);
    PAGE_SPANS->Bmc(Ctx, Proc, Tag);
}

void on_begin_marked_with(fz_context* Ctx, pdf_processor* Proc, const char* Tag, pdf_obj* Raw, pdf_obj* Cooked) {
    MarkedSpans& Spans = *PAGE_SPANS;
    pdf_obj* Properties = Cooked != nullptr ? Cooked : Raw;
    const bool HasWords = Spans.Depth < 64 && pdf_dict_get(Ctx, Properties, PDF_NAME(ActualText)) != nullptr;
    if (HasWords) {
        const char* Words = pdf_dict_get_text_string(Ctx, Properties, PDF_NAME(ActualText));
        Spans.Et(Ctx, Proc);
        if (!guarded([&] { Spans.Listener->begin_actual_text(QString::fromUtf8(Words)); })) {
            fz_throw(Ctx, FZ_ERROR_GENERIC, "the page's marked text could not be followed");
        }
    }
    open_level(Spans, HasWords);
    Spans.Bdc(Ctx, Proc, Tag, Raw, Cooked);
}

void on_end_marked(fz_context* Ctx, pdf_processor* Proc) {
    MarkedSpans& Spans = *PAGE_SPANS;
    if (Spans.Depth > 0) {
        const bool HadWords = Spans.Depth <= 64 && (Spans.WithWords & (std::uint64_t{1} << (Spans.Depth - 1))) != 0;
        --Spans.Depth;
        if (HadWords) {
            Spans.Et(Ctx, Proc);
            if (!guarded([&] { Spans.Listener->end_actual_text(); })) {
                fz_throw(Ctx, FZ_ERROR_GENERIC, "the page's marked text could not be followed");
            }
        }
    }
    Spans.Emc(Ctx, Proc);
}

// Runs the page's own contents (no annotations, no form widgets) through Device at Ctm as
// pdf_run_page_contents runs them, with the marked-content operators wrapped so that
// Listener hears each span's words. Throws as MuPDF does.
void run_page_contents(fz_context* Ctx, pdf_page* Page, fz_device* Device, fz_matrix Ctm, MarkedWordsListener* Listener,
                       fz_cookie* Cookie) {
    pdf_processor* Processor = nullptr;
    fz_default_colorspaces* Defaults = nullptr;
    MarkedSpans Spans;
    fz_var(Processor);
    fz_var(Defaults);
    fz_try(Ctx) {
        Defaults = pdf_load_default_colorspaces(Ctx, Page->doc, Page);
        Processor = pdf_new_run_processor(Ctx, Device, Ctm, "View", nullptr, Defaults, Cookie);
        Spans.Bmc = Processor->op_BMC;
        Spans.Bdc = Processor->op_BDC;
        Spans.Emc = Processor->op_EMC;
        Spans.Et = Processor->op_ET;
        Spans.Listener = Listener;
        Processor->op_BMC = on_begin_marked;
        Processor->op_BDC = on_begin_marked_with;
        Processor->op_EMC = on_end_marked;
        PAGE_SPANS = &Spans;
        pdf_process_contents(Ctx, Processor, Page->doc, pdf_page_resources(Ctx, Page), pdf_page_contents(Ctx, Page),
                             Cookie);
        pdf_close_processor(Ctx, Processor);
    }
    fz_always(Ctx) {
        PAGE_SPANS = nullptr;
        pdf_drop_processor(Ctx, Processor);
        fz_drop_default_colorspaces(Ctx, Defaults);
    }
    fz_catch(Ctx) {
        fz_rethrow(Ctx);
    }
}

// Runs one annotation's appearance through Device; one that cannot be drawn (a damaged
// appearance, a field whose chain of parents loops) is passed over, the page read on.
void run_annotation(fz_context* Ctx, pdf_annot* Annotation, fz_device* Device, fz_matrix Ctm, fz_cookie* Cookie) {
    fz_try(Ctx) {
        pdf_run_annot(Ctx, Annotation, Device, Ctm, Cookie);
    }
    fz_catch(Ctx) {
        if (fz_caught(Ctx) == FZ_ERROR_ABORT) {
            fz_rethrow(Ctx);
        }
    }
}

// Whether a widget shows text of the page: a text field's answer, a drop-down's choice or a
// signature's words. Buttons, check boxes and radio buttons are controls and marks (a form's
// labels read the boxes' states), and a list box draws every option it offers, which the
// form's labels set out with their boxes: never words of the page.
bool shows_words(fz_context* Ctx, pdf_annot* Widget) {
    enum pdf_widget_type Type = PDF_WIDGET_TYPE_UNKNOWN;
    fz_var(Type);
    fz_try(Ctx) {
        Type = pdf_widget_type(Ctx, Widget);
    }
    fz_catch(Ctx) {
        Type = PDF_WIDGET_TYPE_UNKNOWN;
    }
    return Type == PDF_WIDGET_TYPE_TEXT || Type == PDF_WIDGET_TYPE_COMBOBOX || Type == PDF_WIDGET_TYPE_SIGNATURE;
}

// Whether a field is read-only: a form that prints its own labels and options in fields no
// one can fill shows its own words there, not an answer.
bool is_read_only(fz_context* Ctx, pdf_annot* Widget) {
    int Flags = 0;
    fz_var(Flags);
    fz_try(Ctx) {
        Flags = pdf_field_flags(Ctx, pdf_annot_obj(Ctx, Widget));
    }
    fz_catch(Ctx) {
        Flags = 0;
    }
    return (Flags & PDF_FIELD_IS_READ_ONLY) != 0;
}

// The page's annotations that show words, in the page's order: text typed onto the page (a
// free-text annotation) first, then the fields that show words. A form someone has filled in
// holds its answers there, not in the page's contents. Stamps, notes, marks and the controls
// of a form are left out; hidden ones are left to the drawing, which does not draw them.
std::vector<pdf_annot*> annotations_with_words(fz_context* Ctx, pdf_page* Page) {
    std::vector<pdf_annot*> Shown;
    for (pdf_annot* Annotation = pdf_first_annot(Ctx, Page); Annotation != nullptr;
         Annotation = pdf_next_annot(Ctx, Annotation)) {
        enum pdf_annot_type Type = PDF_ANNOT_UNKNOWN;
        fz_var(Type);
        fz_try(Ctx) {
            Type = pdf_annot_type(Ctx, Annotation);
        }
        fz_catch(Ctx) {
            Type = PDF_ANNOT_UNKNOWN;
        }
        if (Type == PDF_ANNOT_FREE_TEXT) {
            Shown.push_back(Annotation);
        }
    }
    for (pdf_annot* Widget = pdf_first_widget(Ctx, Page); Widget != nullptr; Widget = pdf_next_widget(Ctx, Widget)) {
        if (shows_words(Ctx, Widget)) {
            Shown.push_back(Widget);
        }
    }
    return Shown;
}

// Runs Draw (given the device) through a layout device that feeds Sink in the space Draw
// gives it (PDF user space, a turned page's as pdf_page_reading turns it): the text drawn, and with IsDrawingTaken
// its paths and pictures too (FirstPathHook, when set, called at the first path). False when
// the run failed or ran out of time.
template <typename Draw>
bool run_through_sink(fz_context* Ctx, PageSink* Sink, fz_cookie* Cookie, bool IsDrawingTaken,
                      const std::function<void()>* FirstPathHook, Draw&& Run) {
    LayoutDevice* Device = nullptr;
    int Ok = 1;
    fz_var(Device);
    fz_var(Ok);
    fz_try(Ctx) {
        Device = reinterpret_cast<LayoutDevice*>(fz_new_device_of_size(Ctx, sizeof(LayoutDevice)));
        if (IsDrawingTaken) {
            Device->Super.fill_path = on_fill_path;
            Device->Super.stroke_path = on_stroke_path;
            Device->Super.fill_image = on_fill_image;
        }
        Device->Super.fill_text = on_fill_text;
        Device->Super.stroke_text = on_stroke_text;
        Device->Super.clip_text = on_clip_text;
        Device->Super.clip_stroke_text = on_clip_stroke_text;
        Device->Super.ignore_text = on_ignore_text;
        Device->Sink = Sink;
        Device->FirstPathHook = FirstPathHook;
        Run(&Device->Super);
        fz_close_device(Ctx, &Device->Super);
    }
    fz_always(Ctx) {
        if (Device != nullptr) {
            fz_drop_device(Ctx, &Device->Super);
        }
    }
    fz_catch(Ctx) {
        Ok = 0;
    }
    return Ok != 0 && Cookie->abort == 0 && !Sink->Failed;
}

// The words one annotation shows, through Sink: only its text, so that a field's box or a
// note's frame adds no cell or rule. False when the run failed or ran out of time.
bool run_annotation_words(fz_context* Ctx, pdf_page* Page, fz_matrix Turn, pdf_annot* Annotation, PageSink* Sink,
                          fz_cookie* Cookie) {
    return run_through_sink(Ctx, Sink, Cookie, false, nullptr, [&](fz_device* Device) {
        fz_rect MediaBox;
        fz_matrix PageCtm;
        // The annotation is drawn on the page as pdf_run_page sets it; the layout reads the
        // page in its own space, through Turn.
        pdf_page_transform(Ctx, Page, &MediaBox, &PageCtm);
        run_annotation(Ctx, Annotation, Device, fz_concat(fz_invert_matrix(PageCtm), Turn), Cookie);
    });
}

// Runs the page's own contents through the layout device in PDF user space through Turn (a
// turned page's pdf_page_reading). False when the run failed or ran out of time.
bool run_page(fz_context* Ctx, pdf_page* Page, fz_matrix Turn, PageSink* Sink, fz_cookie* Cookie) {
    const std::function<void()> Hook = [] {
        const std::lock_guard Lock(LIMITS_MUTEX);
        return FIRST_PATH_HOOK;
    }();
    return run_through_sink(Ctx, Sink, Cookie, true, Hook ? &Hook : nullptr,
                            [&](fz_device* Device) { run_page_contents(Ctx, Page, Device, Turn, Sink, Cookie); });
}

// ---- The plain text: MuPDF's text device, told each marked span's words.

// What the other glyphs of a marked span stand for in the text device's reading: a
// noncharacter, never text, taken out of the page's text after. The text device reads them
// as letters in their places, so the words stand where the span's glyphs are drawn, with no
// gap where its other glyphs were.
constexpr int SPAN_GLYPH_MARK = 0xFDD0;

// The words of the span open on the page, as the next glyph drawn is to carry them.
class PlainTextWords final : public MarkedWordsListener {
public:
    void begin_actual_text(const QString& Words) override {
        const QList<uint> Codes = Words.toUcs4();
        _pending.assign(Codes.cbegin(), Codes.cend());
        _is_open = true;
    }
    void end_actual_text() override {
        _pending.clear();
        _is_open = false;
    }
    bool is_open() const { return _is_open; }
    // The glyphs the page's plain text has shown.
    DrawnGlyphs& drawn() { return _drawn; }
    // The words the next glyph drawn in the span carries: all of them for the first, none
    // once it has taken them.
    const std::vector<int>& pending() const { return _pending; }
    void take() { _pending.clear(); }

private:
    std::vector<int> _pending;
    bool _is_open = false;
    DrawnGlyphs _drawn;
};

// Passes text on to the text device, the glyphs of a marked span as its words.
struct PlainWordsDevice {
    fz_device Super;
    fz_device* Target;
    PlainTextWords* Words;
};

// Text as Words give it: each glyph in its place, the first carrying the span's words (the
// first of them as its character, the rest as characters of no glyph of their own, as MuPDF
// gives a glyph that stands for several), the others SPAN_GLYPH_MARK.
fz_text* worded_text(fz_context* Ctx, const fz_text* Text, PlainTextWords& Words) {
    fz_text* Worded = fz_new_text(Ctx);
    fz_try(Ctx) {
        for (const fz_text_span* Span = Text->head; Span != nullptr; Span = Span->next) {
            for (int Position = 0; Position < Span->len; ++Position) {
                const fz_text_item& Item = Span->items[Position];
                if (Item.gid < 0) {
                    continue;
                }
                fz_matrix Trm = Span->trm;
                Trm.e = Item.x;
                Trm.f = Item.y;
                const std::vector<int>& Codes = Words.pending();
                show_glyph(Ctx, Worded, Span, Trm, Item.gid, Codes.empty() ? SPAN_GLYPH_MARK : Codes.front());
                for (std::size_t Next = 1; Next < Codes.size(); ++Next) {
                    show_glyph(Ctx, Worded, Span, Trm, -1, Codes[Next]);
                }
                Words.take();
            }
        }
    }
    fz_catch(Ctx) {
        fz_drop_text(Ctx, Worded);
        fz_rethrow(Ctx);
    }
    return Worded;
}

// Text without the glyphs drawn at their place before (each with the characters that follow
// it as its own); null when none was.
fz_text* undrawn_text(fz_context* Ctx, const fz_text* Text, fz_matrix Ctm, PlainTextWords& Words) {
    const std::vector<bool> Again = Words.drawn().drawn_again(Text, Ctm);
    const bool IsAnyAgain = std::find(Again.cbegin(), Again.cend(), true) != Again.cend();
    if (!IsAnyAgain) {
        return nullptr;
    }
    fz_text* Kept = fz_new_text(Ctx);
    fz_try(Ctx) {
        std::size_t At = 0;
        for (const fz_text_span* Span = Text->head; Span != nullptr; Span = Span->next) {
            for (int Position = 0; Position < Span->len; ++Position) {
                const fz_text_item& Item = Span->items[Position];
                if (Again[At++]) {
                    continue;
                }
                fz_matrix Trm = Span->trm;
                Trm.e = Item.x;
                Trm.f = Item.y;
                show_glyph(Ctx, Kept, Span, Trm, Item.gid, Item.ucs);
            }
        }
    }
    fz_catch(Ctx) {
        fz_drop_text(Ctx, Kept);
        fz_rethrow(Ctx);
    }
    return Kept;
}

// Calls Pass with the text device and the text as the open span's words give it, without
// glyphs drawn at their place before.
template <typename Pass>
void pass_worded(fz_context* Ctx, fz_device* Device, const fz_text* Text, fz_matrix Ctm, Pass&& Call) {
    const PlainWordsDevice& Words = *reinterpret_cast<PlainWordsDevice*>(Device);
    fz_text* Undrawn = undrawn_text(Ctx, Text, Ctm, *Words.Words);
    const fz_text* Shown = Undrawn != nullptr ? Undrawn : Text;
    fz_text* Worded = nullptr;
    fz_var(Worded);
    fz_try(Ctx) {
        Worded = Words.Words->is_open() ? worded_text(Ctx, Shown, *Words.Words) : fz_keep_text(Ctx, Shown);
    }
    fz_always(Ctx) {
        fz_drop_text(Ctx, Undrawn);
    }
    fz_catch(Ctx) {
        fz_rethrow(Ctx);
    }
    fz_try(Ctx) {
        Call(Words.Target, Worded);
    }
    fz_always(Ctx) {
        fz_drop_text(Ctx, Worded);
    }
    fz_catch(Ctx) {
        fz_rethrow(Ctx);
    }
}

void on_plain_fill_text(fz_context* Ctx, fz_device* Device, const fz_text* Text, fz_matrix Ctm, fz_colorspace* Space,
                        const float* Color, float Alpha, fz_color_params Params) {
    pass_worded(Ctx, Device, Text, Ctm, [&](fz_device* Target, const fz_text* Worded) {
        fz_fill_text(Ctx, Target, Worded, Ctm, Space, Color, Alpha, Params);
    });
}

void on_plain_stroke_text(fz_context* Ctx, fz_device* Device, const fz_text* Text, const fz_stroke_state* Stroke,
                          fz_matrix Ctm, fz_colorspace* Space, const float* Color, float Alpha,
                          fz_color_params Params) {
    pass_worded(Ctx, Device, Text, Ctm, [&](fz_device* Target, const fz_text* Worded) {
        fz_stroke_text(Ctx, Target, Worded, Stroke, Ctm, Space, Color, Alpha, Params);
    });
}

void on_plain_clip_text(fz_context* Ctx, fz_device* Device, const fz_text* Text, fz_matrix Ctm, fz_rect Scissor) {
    pass_worded(Ctx, Device, Text, Ctm,
                [&](fz_device* Target, const fz_text* Worded) { fz_clip_text(Ctx, Target, Worded, Ctm, Scissor); });
}

void on_plain_clip_stroke_text(fz_context* Ctx, fz_device* Device, const fz_text* Text, const fz_stroke_state* Stroke,
                               fz_matrix Ctm, fz_rect Scissor) {
    pass_worded(Ctx, Device, Text, Ctm, [&](fz_device* Target, const fz_text* Worded) {
        fz_clip_stroke_text(Ctx, Target, Worded, Stroke, Ctm, Scissor);
    });
}

void on_plain_ignore_text(fz_context* Ctx, fz_device* Device, const fz_text* Text, fz_matrix Ctm) {
    pass_worded(Ctx, Device, Text, Ctm,
                [&](fz_device* Target, const fz_text* Worded) { fz_ignore_text(Ctx, Target, Worded, Ctm); });
}

// ---- Devices that take the text alone.

// The five calls by which a device is given text.
struct TextCalls {
    decltype(fz_device::fill_text) Fill;
    decltype(fz_device::stroke_text) Stroke;
    decltype(fz_device::clip_text) Clip;
    decltype(fz_device::clip_stroke_text) ClipStroke;
    decltype(fz_device::ignore_text) Ignore;
};

void set_text_calls(fz_device& Device, const TextCalls& Calls) {
    Device.fill_text = Calls.Fill;
    Device.stroke_text = Calls.Stroke;
    Device.clip_text = Calls.Clip;
    Device.clip_stroke_text = Calls.ClipStroke;
    Device.ignore_text = Calls.Ignore;
}

// ---- Which way a turned page is read.

// Counts the glyphs that run left to right as drawn in the page's own space and as the page
// is shown turned (Upright).
struct DirectionDevice {
    fz_device Super;
    fz_matrix Upright;
    qsizetype AsDrawn;
    qsizetype AsShown;
};

void count_directions(fz_device* Device, const fz_text* Text, fz_matrix Ctm) {
    auto* Counts = reinterpret_cast<DirectionDevice*>(Device);
    for (const fz_text_span* Span = Text->head; Span != nullptr; Span = Span->next) {
        if (Span->wmode != 0) {
            continue;
        }
        const fz_matrix Drawn = fz_concat(Span->trm, Ctm);
        const fz_matrix Shown = fz_concat(Drawn, Counts->Upright);
        Counts->AsDrawn += Drawn.a > std::abs(Drawn.b) ? Span->len : 0;
        Counts->AsShown += Shown.a > std::abs(Shown.b) ? Span->len : 0;
    }
}

void on_direction_fill_text(fz_context*, fz_device* Device, const fz_text* Text, fz_matrix Ctm, fz_colorspace*,
                            const float*, float, fz_color_params) {
    count_directions(Device, Text, Ctm);
}

void on_direction_stroke_text(fz_context*, fz_device* Device, const fz_text* Text, const fz_stroke_state*,
                              fz_matrix Ctm, fz_colorspace*, const float*, float, fz_color_params) {
    count_directions(Device, Text, Ctm);
}

void on_direction_clip_text(fz_context*, fz_device* Device, const fz_text* Text, fz_matrix Ctm, fz_rect) {
    count_directions(Device, Text, Ctm);
}

void on_direction_clip_stroke_text(fz_context*, fz_device* Device, const fz_text* Text, const fz_stroke_state*,
                                   fz_matrix Ctm, fz_rect) {
    count_directions(Device, Text, Ctm);
}

void on_direction_ignore_text(fz_context*, fz_device* Device, const fz_text* Text, fz_matrix Ctm) {
    count_directions(Device, Text, Ctm);
}

// ---- Page size, pictures and font programs.

// The space Page is read in through Turn (pdf_page_shown_space), with Layout's size set to the
// shown page's; a page whose size cannot be read is read through Turn as an A4 page.
fz_matrix shown_space(fz_context* Ctx, pdf_page* Page, fz_matrix Turn, PdfPageLayout& Layout) {
    double Width = 0.0;
    double Height = 0.0;
    fz_matrix Space = Turn;
    fz_var(Space);
    fz_try(Ctx) {
        Space = pdf_page_shown_space(Ctx, Page->obj, Turn, &Width, &Height);
    }
    fz_catch(Ctx) {
        Space = Turn;
        Width = 0.0;
    }
    if (!(std::isfinite(Width) && std::isfinite(Height) && Width > 0.0 && Height > 0.0)) {
        Layout.Width = 595.0;
        Layout.Height = 842.0;
        return Turn;
    }
    Layout.Width = Width;
    Layout.Height = Height;
    return Space;
}

// A JPEG as the file stores it (IsJpeg set), any other picture decoded and written as PNG;
// null when it cannot be had. A stencil mask (an image mask: coverage only, painted in the
// colour of the moment) has no colours of its own to write: null too.
fz_buffer* picture_bytes(fz_context* Ctx, fz_image* Image, int* IsJpeg) {
    *IsJpeg = 0;
    if (Image->imagemask != 0) {
        return nullptr;
    }
    fz_pixmap* Pixels = nullptr;
    fz_pixmap* Converted = nullptr;
    fz_buffer* Bytes = nullptr;
    fz_var(Pixels);
    fz_var(Converted);
    fz_var(Bytes);
    fz_try(Ctx) {
        fz_compressed_buffer* Stored = fz_compressed_image_buffer(Ctx, Image);
        const int Components = Image->colorspace != nullptr ? fz_colorspace_n(Ctx, Image->colorspace) : 0;
        if (Stored != nullptr && Stored->params.type == FZ_IMAGE_JPEG && Image->mask == nullptr &&
            (Components == 1 || Components == 3) && !Image->use_decode) {
            Bytes = fz_keep_buffer(Ctx, Stored->buffer);
            *IsJpeg = 1;
        } else {
            Pixels = fz_get_pixmap_from_image(Ctx, Image, nullptr, nullptr, nullptr, nullptr);
            const enum fz_colorspace_type Type =
                Pixels->colorspace != nullptr ? fz_colorspace_type(Ctx, Pixels->colorspace) : FZ_COLORSPACE_NONE;
            if (Pixels->colorspace == nullptr) {
                fz_throw(Ctx, FZ_ERROR_GENERIC, "a picture without colours");
            }
            if (Type != FZ_COLORSPACE_GRAY && Type != FZ_COLORSPACE_RGB) {
                Converted =
                    fz_convert_pixmap(Ctx, Pixels, fz_device_rgb(Ctx), nullptr, nullptr, fz_default_color_params, 1);
            }
            Bytes = fz_new_buffer_from_pixmap_as_png(Ctx, Converted != nullptr ? Converted : Pixels,
                                                     fz_default_color_params);
        }
    }
    fz_always(Ctx) {
        fz_drop_pixmap(Ctx, Converted);
        fz_drop_pixmap(Ctx, Pixels);
    }
    fz_catch(Ctx) {
        fz_drop_buffer(Ctx, Bytes);
        Bytes = nullptr;
    }
    return Bytes;
}

QByteArray take_buffer(fz_context* Ctx, fz_buffer* Buffer) {
    unsigned char* Data = nullptr;
    const std::size_t Size = fz_buffer_storage(Ctx, Buffer, &Data);
    QByteArray Bytes(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    fz_drop_buffer(Ctx, Buffer);
    return Bytes;
}

// The page's pictures by resource name: JPEGs as stored ("Im1.jpg"), others as PNG. A
// picture whose dictionary announces too many pixels is left out undecoded, with a warning.
PdfPageImageData page_image_data(fz_context* Ctx, const ResourceIndex& Index, QList<QString>& Warnings) {
    PdfPageImageData Data;
    if (!Index.OversizeImages.isEmpty()) {
        _warn(Warnings, PICTURES_TOO_LARGE_WARNING);
    }
    for (auto Entry = Index.ImagesByName.constBegin(); Entry != Index.ImagesByName.constEnd(); ++Entry) {
        int IsJpeg = 0;
        fz_buffer* Bytes = picture_bytes(Ctx, Entry.value(), &IsJpeg);
        if (Bytes == nullptr) {
            continue;
        }
        const QString Name = Entry.key().section(u'/', -1);
        Data.insert(Name,
                    {take_buffer(Ctx, Bytes), Name + (IsJpeg != 0 ? QStringLiteral(".jpg") : QStringLiteral(".png"))});
    }
    return Data;
}

// The decoded stream, or null when it is longer than MAX_FONT_PROGRAM_BYTES (before or after
// decoding) or cannot be read.
fz_buffer* capped_stream(fz_context* Ctx, pdf_obj* Stream) {
    fz_stream* Input = nullptr;
    fz_buffer* Bytes = nullptr;
    fz_var(Input);
    fz_var(Bytes);
    fz_try(Ctx) {
        if (!pdf_is_stream(Ctx, Stream) || pdf_dict_get_int(Ctx, Stream, PDF_NAME(Length)) > MAX_FONT_PROGRAM_BYTES) {
            fz_throw(Ctx, FZ_ERROR_GENERIC, "font program too large");
        }
        Input = pdf_open_stream(Ctx, Stream);
        Bytes = fz_new_buffer(Ctx, 4096);
        unsigned char Chunk[8192];
        for (;;) {
            const std::size_t Count = fz_read(Ctx, Input, Chunk, sizeof Chunk);
            if (Count == 0) {
                break;
            }
            if (fz_buffer_storage(Ctx, Bytes, nullptr) + Count > static_cast<std::size_t>(MAX_FONT_PROGRAM_BYTES)) {
                fz_throw(Ctx, FZ_ERROR_GENERIC, "font program too large");
            }
            fz_append_data(Ctx, Bytes, Chunk, Count);
        }
    }
    fz_always(Ctx) {
        fz_drop_stream(Ctx, Input);
    }
    fz_catch(Ctx) {
        fz_drop_buffer(Ctx, Bytes);
        Bytes = nullptr;
    }
    return Bytes;
}

bool holds_font(const QMap<QString, PdfFontProgram>& Fonts, const char* BaseFont) {
    bool Held = true;
    guarded([&] { Held = Fonts.contains(QStringLiteral("/") + QString::fromUtf8(BaseFont)); });
    return Held;
}

void keep_font(fz_context* Ctx, QMap<QString, PdfFontProgram>& Fonts, const char* BaseFont, fz_buffer* Program,
               const char* Extension) {
    guarded([&] {
        QByteArray Bytes = take_buffer(Ctx, Program);
        if (!Bytes.isEmpty()) {
            Fonts.insert(QStringLiteral("/") + QString::fromUtf8(BaseFont), {Bytes, QString::fromLatin1(Extension)});
        }
    });
}

void extract_font(fz_context* Ctx, pdf_obj* Font, QMap<QString, PdfFontProgram>* Fonts) {
    static const char* const EXTENSIONS[] = {".ttf", ".otf", ".pfb"};
    fz_try(Ctx) {
        const char* BaseFont = pdf_dict_get_name(Ctx, Font, PDF_NAME(BaseFont));
        if (BaseFont[0] != 0 && !holds_font(*Fonts, BaseFont)) {
            pdf_obj* Descriptor = pdf_dict_get(Ctx, Font, PDF_NAME(FontDescriptor));
            if (Descriptor == nullptr) {
                pdf_obj* Descendants = pdf_dict_get(Ctx, Font, PDF_NAME(DescendantFonts));
                if (pdf_array_len(Ctx, Descendants) > 0) {
                    Descriptor = pdf_dict_get(Ctx, pdf_array_get(Ctx, Descendants, 0), PDF_NAME(FontDescriptor));
                }
            }
            pdf_obj* const Keys[] = {PDF_NAME(FontFile2), PDF_NAME(FontFile3), PDF_NAME(FontFile)};
            for (int Position = 0; Descriptor != nullptr && Position < 3; ++Position) {
                pdf_obj* Stream = pdf_dict_get(Ctx, Descriptor, Keys[Position]);
                if (Stream == nullptr) {
                    continue;
                }
                fz_buffer* Program = capped_stream(Ctx, Stream);
                if (Program != nullptr) {
                    keep_font(Ctx, *Fonts, BaseFont, Program, EXTENSIONS[Position]);
                }
                break;
            }
        }
    }
    fz_catch(Ctx) {
        // A damaged font is left out; the others still count.
    }
}

void extract_page_fonts(fz_context* Ctx, pdf_document* Document, int PageNumber, QMap<QString, PdfFontProgram>* Fonts) {
    fz_try(Ctx) {
        pdf_obj* Page = pdf_lookup_page_obj(Ctx, Document, PageNumber);
        pdf_obj* Resources = pdf_dict_get_inheritable(Ctx, Page, PDF_NAME(Resources));
        pdf_obj* FontResources = pdf_dict_get(Ctx, Resources, PDF_NAME(Font));
        const int Count = pdf_dict_len(Ctx, FontResources);
        for (int Position = 0; Position < Count; ++Position) {
            extract_font(Ctx, pdf_dict_get_val(Ctx, FontResources, Position), Fonts);
        }
    }
    fz_catch(Ctx) {}
}

// ---- Document level.

struct Opening {
    pdf_document* Document = nullptr;
    int PageCount = 0;
    bool IsLocked = false;
    // The page tree names one node twice (a loop, or one page listed many times).
    bool IsTreeRepeated = false;
    bool IsParentLooping = false;
    char Failure[512] = {};
};

void open_document(fz_context* Ctx, const QByteArray& Bytes, Opening* Result) {
    fz_stream* Stream = nullptr;
    fz_var(Stream);
    fz_try(Ctx) {
        Stream = fz_open_memory(Ctx, reinterpret_cast<const unsigned char*>(Bytes.constData()),
                                static_cast<std::size_t>(Bytes.size()));
        Result->Document = pdf_open_document_with_stream(Ctx, Stream);
        if (pdf_needs_password(Ctx, Result->Document) && !pdf_authenticate_password(Ctx, Result->Document, "")) {
            Result->IsLocked = true;
        } else {
            const PdfPageLeaves Leaves = pdf_page_leaves(Ctx, Result->Document);
            Result->IsTreeRepeated = Leaves.IsRepeated;
            Result->IsParentLooping = Leaves.IsParentLooping;
            Result->PageCount = Leaves.Count;
            // No page at all: what the library repaired of a broken file holds nothing.
            if (Leaves.Count == 0 && !Leaves.IsRepeated) {
                fz_throw(Ctx, FZ_ERROR_GENERIC, "no pages");
            }
        }
    }
    fz_always(Ctx) {
        fz_drop_stream(Ctx, Stream);
    }
    fz_catch(Ctx) {
        // A file locked by a handler other than a password's (public-key security, for the
        // holders of a certificate), which the library cannot open, is locked all the same:
        // whoever can open it saves an unlocked copy.
        const char* Caught = fz_caught_message(Ctx);
        if (std::strstr(Caught, "encryption handler") != nullptr ||
            std::strstr(Caught, "encryption method") != nullptr) {
            Result->IsLocked = true;
        } else {
            // The PDF library's own words ("invalid key in dict") name its parser's steps;
            // the reader says what they mean for the file.
            fz_strlcpy(Result->Failure,
                       fz_caught(Ctx) == FZ_ERROR_MEMORY ? "it needs more memory than a reading may take"
                                                         : "the file is damaged or is not a PDF",
                       sizeof Result->Failure);
        }
    }
}

pdf_page* load_page(fz_context* Ctx, pdf_document* Document, int Number) {
    pdf_page* Page = nullptr;
    fz_var(Page);
    fz_try(Ctx) {
        Page = pdf_load_page(Ctx, Document, Number);
    }
    fz_catch(Ctx) {
        Page = nullptr;
    }
    return Page;
}

// Whether the page's decoded contents, or those of a form it draws (Form, when given), are
// longer than MAX_PAGE_CONTENT_BYTES: they are read through once, in pieces, before the page
// is drawn, so that a page of megabytes of text or drawing never reaches the interpreter.
// Contents that cannot be read are left to the walk.
bool contents_too_long(fz_context* Ctx, pdf_document* Document, pdf_page* Page, pdf_obj* Form) {
    fz_stream* Stream = nullptr;
    std::size_t Total = 0;
    fz_var(Stream);
    fz_var(Total);
    fz_try(Ctx) {
        Stream = Form != nullptr
                     ? pdf_open_stream(Ctx, Form)
                     : pdf_open_contents_stream(Ctx, Document, pdf_dict_get(Ctx, Page->obj, PDF_NAME(Contents)));
        unsigned char Chunk[65536];
        for (;;) {
            const std::size_t Count = fz_read(Ctx, Stream, Chunk, sizeof Chunk);
            Total += Count;
            if (Count == 0 || Total > static_cast<std::size_t>(MAX_PAGE_CONTENT_BYTES)) {
                break;
            }
        }
    }
    fz_always(Ctx) {
        fz_drop_stream(Ctx, Stream);
    }
    fz_catch(Ctx) {}
    return Total > static_cast<std::size_t>(MAX_PAGE_CONTENT_BYTES);
}

struct DocumentHandle {
    fz_context* Ctx;
    pdf_document* Document = nullptr;
    ~DocumentHandle() { pdf_drop_document(Ctx, Document); }
};

struct PageHandle {
    fz_context* Ctx;
    pdf_page* Page = nullptr;
    ResourceIndex Index;
    ~PageHandle() {
        release_index(Ctx, Index);
        fz_drop_page(Ctx, Page != nullptr ? &Page->super : nullptr);
    }
};

// Throws when the opened file is not to be read: damaged, locked, a page tree that repeats
// itself, or more than MAX_PDF_PAGES pages among the PagesToRead a reading would take.
void refuse_unreadable(const Opening& Opened, int PagesToRead) {
    if (Opened.Failure[0] != 0) {
        throw PdfLayoutError(QString::fromUtf8(Opened.Failure));
    }
    if (Opened.IsLocked) {
        throw PdfLayoutError(ENCRYPTED_MESSAGE);
    }
    if (Opened.IsTreeRepeated) {
        throw PdfRefusedError(PAGE_TREE_DAMAGED_MESSAGE);
    }
    if (Opened.IsParentLooping) {
        throw PdfRefusedError(PAGE_PARENTS_LOOP_MESSAGE);
    }
    if (PagesToRead > MAX_PDF_PAGES) {
        throw PdfRefusedError(too_many_pages_message(Opened.PageCount));
    }
}

// The plain text of Page, its drawing aborted through Cookie; false when it could not be read.
bool page_plain_text(fz_context* Ctx, pdf_page* Page, fz_cookie* Cookie, QString* Text) {
    fz_stext_page* TextPage = nullptr;
    fz_device* Device = nullptr;
    PlainWordsDevice* Words = nullptr;
    PlainTextWords MarkedWords;
    fz_buffer* Buffer = nullptr;
    int Ok = 1;
    fz_var(TextPage);
    fz_var(Device);
    fz_var(Words);
    fz_var(Buffer);
    fz_var(Ok);
    // Taken before the drawing: the list is ours, made outside MuPDF's error handling.
    const std::vector<pdf_annot*> Annotations = annotations_with_words(Ctx, Page);
    fz_try(Ctx) {
        TextPage = fz_new_stext_page(Ctx, fz_bound_page(Ctx, &Page->super));
        Device = fz_new_stext_device(Ctx, TextPage, nullptr);
        // The page's contents through the words of its marked spans, on the page as
        // pdf_run_page sets it, then the words its annotations show, as the layout reads them.
        Words = reinterpret_cast<PlainWordsDevice*>(fz_new_device_of_size(Ctx, sizeof(PlainWordsDevice)));
        set_text_calls(Words->Super, {on_plain_fill_text, on_plain_stroke_text, on_plain_clip_text,
                                      on_plain_clip_stroke_text, on_plain_ignore_text});
        Words->Target = Device;
        Words->Words = &MarkedWords;
        fz_rect MediaBox;
        fz_matrix PageCtm;
        pdf_page_transform(Ctx, Page, &MediaBox, &PageCtm);
        run_page_contents(Ctx, Page, &Words->Super, PageCtm, &MarkedWords, Cookie);
        for (pdf_annot* Annotation : Annotations) {
            run_annotation(Ctx, Annotation, Device, fz_identity, Cookie);
        }
        fz_close_device(Ctx, Device);
        Buffer = fz_new_buffer_from_stext_page(Ctx, TextPage);
        unsigned char* Data = nullptr;
        const std::size_t Size = fz_buffer_storage(Ctx, Buffer, &Data);
        Ok = guarded([&] {
            *Text = QString::fromUtf8(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size))
                        .remove(QChar(SPAN_GLYPH_MARK));
        });
    }
    fz_always(Ctx) {
        fz_drop_buffer(Ctx, Buffer);
        if (Words != nullptr) {
            fz_drop_device(Ctx, &Words->Super);
        }
        fz_drop_device(Ctx, Device);
        fz_drop_stext_page(Ctx, TextPage);
    }
    fz_catch(Ctx) {
        Ok = 0;
    }
    return Ok != 0 && (Cookie == nullptr || Cookie->abort == 0);
}

// A MuPDF context whose every allocation counts against the reader's memory budget, and
// whose warnings and errors are kept rather than printed.
class BudgetedContext {
public:
    BudgetedContext() : _mu(&_allocator) {
        fz_set_warning_callback(_mu.Ctx, keep_message, &_messages);
        fz_set_error_callback(_mu.Ctx, keep_message, &_messages);
    }
    fz_context* ctx() const { return _mu.Ctx; }

private:
    MemoryBudget _budget{0, static_cast<std::size_t>(pdf_read_limits().MemoryBytes)};
    const fz_alloc_context _allocator = {&_budget, budget_malloc, budget_realloc, budget_free};
    QList<QString> _messages;
    MuContext _mu;
};

// One reading of a PDF's pages: the document is opened and refused when it cannot be
// read, then each page is begun only within the total read time and while no stop was asked.
class PageReading {
public:
    PageReading(fz_context* Ctx, const QByteArray& Bytes, int MaxPages)
        : _document{Ctx, nullptr}, _limits(pdf_read_limits()), _watchdog(_limits.PageTimeMs) {
        open_document(Ctx, Bytes, &_opened);
        _document.Document = _opened.Document;
        _count = std::min(_opened.PageCount, std::max(0, MaxPages));
        refuse_unreadable(_opened, _count);
    }
    int count() const { return _count; }
    pdf_document* document() const { return _document.Document; }
    PageWatchdog& watchdog() { return _watchdog; }
    // Throws when the reading is to end before the page: out of time, stopped, or the page
    // (from 0) too large to be drawn.
    void begin_page(pdf_page* Page, int PageIndex) const {
        check_pdf_reading();
        if (Page != nullptr && contents_too_long(_document.Ctx, _document.Document, Page, nullptr)) {
            throw PdfRefusedError(page_too_large_message(PageIndex + 1));
        }
    }

private:
    const PdfReadingClock _clock;
    Opening _opened;
    DocumentHandle _document;
    const PdfReadLimits _limits;
    int _count = 0;
    PageWatchdog _watchdog;
};

// Whether the file is tagged: its catalog holds a structure tree or marks its content.
bool is_tagged(fz_context* Ctx, pdf_document* Document) {
    int Tagged = 0;
    fz_var(Tagged);
    fz_try(Ctx) {
        pdf_obj* Catalog = pdf_dict_get(Ctx, pdf_trailer(Ctx, Document), PDF_NAME(Root));
        Tagged = pdf_dict_gets(Ctx, Catalog, "StructTreeRoot") != nullptr ||
                 pdf_to_bool(Ctx, pdf_dict_gets(Ctx, pdf_dict_gets(Ctx, Catalog, "MarkInfo"), "Marked"));
    }
    fz_catch(Ctx) {
        Tagged = 0;
    }
    return Tagged != 0;
}

// A file's outline is read up to this many bookmarks and this depth.
constexpr qsizetype MAX_OUTLINE_ENTRIES = 5000;
constexpr int MAX_OUTLINE_DEPTH = 32;

// The document's bookmarks in reading order, each with its depth and page; none when the
// file has none or they cannot be read.
QList<PdfOutlineEntry> read_outline(fz_context* Ctx, pdf_document* Document) {
    fz_outline* Outline = nullptr;
    fz_var(Outline);
    fz_try(Ctx) {
        Outline = fz_load_outline(Ctx, &Document->super);
    }
    fz_catch(Ctx) {
        Outline = nullptr;
    }
    QList<PdfOutlineEntry> Entries;
    std::vector<std::pair<fz_outline*, int>> Left{{Outline, 1}};
    while (!Left.empty() && Entries.size() < MAX_OUTLINE_ENTRIES) {
        const auto [Node, Level] = Left.back();
        Left.pop_back();
        if (Node == nullptr) {
            continue;
        }
        Left.emplace_back(Node->next, Level);
        if (Level < MAX_OUTLINE_DEPTH) {
            Left.emplace_back(Node->down, Level + 1);
        }
        int Page = -1;
        fz_var(Page);
        fz_try(Ctx) {
            Page = fz_page_number_from_location(Ctx, &Document->super, Node->page);
        }
        fz_catch(Ctx) {
            Page = -1;
        }
        Entries.append({QString::fromUtf8(Node->title != nullptr ? Node->title : ""), Level, Page});
    }
    fz_drop_outline(Ctx, Outline);
    return Entries;
}

PdfLayoutResult read_bytes(const QByteArray& Bytes, qint64 TotalImageBudget, int MaxPages) {
    PdfLayoutResult Result;
    {
        const BudgetedContext Mu;
        fz_context* Ctx = Mu.ctx();

        PageReading Reading(Ctx, Bytes, MaxPages);
        qint64 ImageBytesUsed = 0;
        qsizetype KeptDrawing = 0;
        qsizetype Characters = 0;
        for (int PageIndex = 0; PageIndex < Reading.count(); ++PageIndex) {
            check_pdf_reading();
            PdfPageLayout Layout;
            Layout.Index = PageIndex;
            PageHandle Page{Ctx, load_page(Ctx, Reading.document(), PageIndex), {}};
            if (Page.Page == nullptr) {
                Layout.Width = 595.0;
                Layout.Height = 842.0;
                _warn(Result.Warnings, PAGE_SKIPPED_WARNING);
                Result.Pages.append(Layout);
                continue;
            }
            // Counted before the page's fonts are loaded: a drawn font's glyphs are prepared
            // as it loads.
            if (const std::optional<QString> LeftOut = page_out_of_bounds(Ctx, Page.Page, PageIndex + 1)) {
                _warn(Result.Warnings, *LeftOut);
                Result.Pages.append(Layout);
                continue;
            }
            Reading.begin_page(Page.Page, PageIndex);
            index_page(Ctx, Reading.document(), Page.Page, &Page.Index);
            if (Page.Index.HasOversizeForm) {
                throw PdfRefusedError(page_too_large_message(PageIndex + 1));
            }
            fz_cookie Cookie = {};
            Reading.watchdog().arm(&Cookie);
            // A turned page is read as a viewer shows it, where its text then runs left to right,
            // and so is a page cut to its crop box.
            const fz_matrix Turn = shown_space(Ctx, Page.Page, pdf_page_reading(Ctx, Page.Page, &Cookie), Layout);
            PdfPageWalk Walk(Layout);
            PageSink Sink(Ctx, Walk, Page.Index);
            bool Walked = run_page(Ctx, Page.Page, Turn, &Sink, &Cookie);
            Reading.watchdog().disarm();
            // A page whose drawing was stopped ends the reading.
            throw_if_interrupted();
            if (Sink.Refusal) {
                throw PdfRefusedError(*Sink.Refusal);
            }
            if (Sink.IsDrawingLeftOut) {
                _warn(Result.Warnings, drawing_left_out_message(PageIndex + 1));
            }
            // What the pages keep of their drawing stays with the result to the end.
            KeptDrawing += Layout.Rects.size() + Layout.Rules.size() + Walk.RuledLines.size();
            if (KeptDrawing > MAX_KEPT_DRAWING_PER_READING) {
                throw PdfRefusedError(too_much_drawing_message(PageIndex + 1));
            }
            Characters += Sink.characters();
            if (Characters > MAX_CHARACTERS_PER_READING) {
                throw PdfRefusedError(too_much_text_message(PageIndex + 1));
            }
            if (Walked) {
                Sink.flush();
                if (Sink.has_vertical_text()) {
                    _warn(Result.Warnings, VERTICAL_TEXT_WARNING);
                }
            } else {
                _warn(Result.Warnings, PAGE_SKIPPED_WARNING);
                Result.Pages.append(Layout);
                continue;
            }
            const bool PlacesPictures = std::any_of(Walk.Events.cbegin(), Walk.Events.cend(), [](const auto& Event) {
                return std::holds_alternative<PdfImageEvent>(Event);
            });
            const PdfPageImageData ImageData =
                PlacesPictures ? page_image_data(Ctx, Page.Index, Result.Warnings) : PdfPageImageData();
            ImageBytesUsed = _collect_events(Walk.Events, Layout, PageIndex, ImageData, Result.Warnings, ImageBytesUsed,
                                             TotalImageBudget);
            // The words each annotation of the page shows (a filled field's answer, text typed
            // onto the page) are lines of their own: each stands in its own box, never run into
            // a line of the page's own text or of another annotation.
            const std::vector<pdf_annot*> Annotations = annotations_with_words(Ctx, Page.Page);
            for (std::size_t Index = 0; Index < Annotations.size(); ++Index) {
                PdfPageLayout Shown;
                Shown.Index = PageIndex;
                PdfPageWalk ShownWalk(Shown);
                PageSink ShownSink(Ctx, ShownWalk, Page.Index);
                Reading.watchdog().arm(&Cookie);
                const bool IsShownWalked =
                    run_annotation_words(Ctx, Page.Page, Turn, Annotations[Index], &ShownSink, &Cookie);
                Reading.watchdog().disarm();
                // A page of very many fields is held to the reading's time as its drawing is.
                check_pdf_reading();
                // What a field or note showed counts to the reading's bound, also when it is left
                // out.
                Characters += ShownSink.characters();
                if (Characters > MAX_CHARACTERS_PER_READING) {
                    throw PdfRefusedError(too_much_text_message(PageIndex + 1));
                }
                // A field or note that shows more text than a page may (a scrolling field's whole
                // text, most of it clipped away) is left out, and said so.
                if (ShownSink.Refusal) {
                    _warn(Result.Warnings, field_text_left_out_message(PageIndex + 1));
                    continue;
                }
                if (!IsShownWalked) {
                    _warn(Result.Warnings, PAGE_SKIPPED_WARNING);
                    continue;
                }
                ShownSink.flush();
                _collect_events(ShownWalk.Events, Shown, PageIndex, PdfPageImageData(), Result.Warnings, 0, 0);
                // A read-only field's words are the form's own, read as the page's text is.
                const bool IsFormsOwn = is_read_only(Ctx, Annotations[Index]);
                for (const PdfLinePtr& Line : std::as_const(Shown.Lines)) {
                    Line->AnnotationIndex = IsFormsOwn ? -1 : static_cast<int>(Index);
                    Layout.Lines.append(Line);
                }
            }
            Layout.RuledTables = _cells_from_ruled_lines(Walk.RuledLines, Layout);
            _split_runs_at_cell_edges(Layout);
            Result.Pages.append(Layout);
        }
        for (int PageIndex = 0; PageIndex < Reading.count(); ++PageIndex) {
            extract_page_fonts(Ctx, Reading.document(), PageIndex, &Result.FontPrograms);
        }
        Result.Outline = read_outline(Ctx, Reading.document());
        Result.IsTagged = is_tagged(Ctx, Reading.document());
    }
    return Result;
}

}  // namespace

QString too_many_pages_message(int PageCount) {
    return QStringLiteral("it has %1 pages, and at most %2 can be read")
        .arg(QLocale(QLocale::English).toString(PageCount), QLocale(QLocale::English).toString(MAX_PDF_PAGES));
}

QString drawing_left_out_message(int PageNumber) {
    return QStringLiteral(
               "Page %1 draws more than %2 lines and shapes (a detailed chart or map): its text is read, its "
               "drawing is left out.")
        .arg(QLocale(QLocale::English).toString(PageNumber),
             QLocale(QLocale::English).toString(MAX_DRAWN_PIECES_PER_PAGE));
}

QString field_text_left_out_message(int PageNumber) {
    return QStringLiteral(
               "A form field or note on page %1 shows more text than a page holds: it is left out. Check it against "
               "the original (\U0001F552 History).")
        .arg(QLocale(QLocale::English).toString(PageNumber));
}

QString page_too_large_message(int PageNumber) {
    return QStringLiteral("page %1 is too large to read: it holds more text or drawing than a page can")
        .arg(QLocale(QLocale::English).toString(PageNumber));
}

QString too_much_drawing_message(int PageNumber) {
    return QStringLiteral("there are too many drawn lines and boxes on its pages: more than %1 by page %2")
        .arg(QLocale(QLocale::English).toString(MAX_KEPT_DRAWING_PER_READING),
             QLocale(QLocale::English).toString(PageNumber));
}

QString too_much_text_message(int PageNumber) {
    return QStringLiteral(
               "there is more text on its pages than a proposal can hold: more than %1 characters by page %2")
        .arg(QLocale(QLocale::English).toString(MAX_CHARACTERS_PER_READING),
             QLocale(QLocale::English).toString(PageNumber));
}

QStringList read_pdf_page_texts(const QByteArray& Bytes, int MaxPages, qsizetype MaxCharacters) {
    QStringList Pages;
    const BudgetedContext Mu;
    fz_context* Ctx = Mu.ctx();
    PageReading Reading(Ctx, Bytes, MaxPages);
    qsizetype Characters = 0;
    for (int PageIndex = 0; PageIndex < Reading.count() && Characters <= MaxCharacters; ++PageIndex) {
        check_pdf_reading();
        PageHandle Page{Ctx, load_page(Ctx, Reading.document(), PageIndex), {}};
        // A page past the bounds is left out before anything of it is drawn.
        const bool IsLeftOut = page_out_of_bounds(Ctx, Page.Page, PageIndex + 1).has_value();
        if (!IsLeftOut) {
            Reading.begin_page(Page.Page, PageIndex);
        }
        QString Text;
        if (Page.Page != nullptr && !IsLeftOut) {
            fz_cookie Cookie = {};
            Reading.watchdog().arm(&Cookie);
            page_plain_text(Ctx, Page.Page, &Cookie, &Text);
            Reading.watchdog().disarm();
            throw_if_interrupted();
        }
        Characters += Text.size();
        Pages.append(Text);
    }
    return Pages;
}

PdfLayoutResult read_pdf_layout(const QString& FilePath, qint64 TotalImageBudget) {
    QFile File(FilePath);
    if (!File.open(QIODevice::ReadOnly)) {
        throw PdfLayoutError(File.errorString());
    }
    return read_bytes(File.readAll(), TotalImageBudget, std::numeric_limits<int>::max());
}

PdfLayoutResult read_pdf_layout_from_bytes(const QByteArray& Bytes, qint64 TotalImageBudget, int MaxPages) {
    return read_bytes(Bytes, TotalImageBudget, MaxPages);
}

namespace {

// Whether the /Parent chain above a page climbs back to an object it met: MuPDF then
// cannot load the page (its inherited attributes are looked up along that chain).
bool parent_chain_loops(fz_context* Ctx, pdf_obj* Page) {
    QSet<int> Met;
    pdf_obj* Node = Page;
    for (int Step = 0; Node != nullptr && Step <= 64; ++Step) {
        const int Number = pdf_to_num(Ctx, Node);
        if (Number > 0 && Met.contains(Number)) {
            return true;
        }
        Met.insert(Number);
        Node = pdf_dict_get(Ctx, Node, PDF_NAME(Parent));
    }
    return Node != nullptr;
}

// The leaves under Node; cycles and deep trees end at the visit budget. The first pages
// a reading takes have their parent chains checked.
int count_page_leaves(fz_context* Ctx, pdf_obj* Node, int Depth, int* Visits, QSet<int>* Seen, PdfPageLeaves* Tree) {
    if (Node == nullptr || Depth > 64 || *Visits <= 0 || Tree->IsRepeated) {
        return 0;
    }
    --*Visits;
    // A tree meets each of its nodes once: a node met again is a loop, or a page listed
    // over and over, and either would be read again and again.
    const int Number = pdf_to_num(Ctx, Node);
    if (Number > 0 && !Seen->contains(Number)) {
        Seen->insert(Number);
    } else if (Number > 0) {
        Tree->IsRepeated = true;
        return 0;
    }
    pdf_obj* Kids = pdf_dict_get(Ctx, Node, PDF_NAME(Kids));
    if (!pdf_is_array(Ctx, Kids)) {
        if (!pdf_is_dict(Ctx, Node)) {
            return 0;
        }
        if (Seen->size() <= MAX_PDF_PAGES + 64 && parent_chain_loops(Ctx, Node)) {
            Tree->IsParentLooping = true;
        }
        return 1;
    }
    int Leaves = 0;
    const int Count = pdf_array_len(Ctx, Kids);
    for (int Position = 0; Position<Count&& * Visits> 0; ++Position) {
        Leaves += count_page_leaves(Ctx, pdf_array_get(Ctx, Kids, Position), Depth + 1, Visits, Seen, Tree);
    }
    return Leaves;
}

}  // namespace

void set_pdf_first_path_hook_for_tests(std::function<void()> Hook) {
    const std::lock_guard Lock(LIMITS_MUTEX);
    FIRST_PATH_HOOK = std::move(Hook);
}

PdfPageLeaves pdf_page_leaves(fz_context* Ctx, pdf_document* Document) {
    PdfPageLeaves Result;
    int Visits = 1000000;
    QSet<int> Seen;
    const int Leaves = count_page_leaves(Ctx, pdf_dict_getp(Ctx, pdf_trailer(Ctx, Document), "Root/Pages"), 0, &Visits,
                                         &Seen, &Result);
    Result.Count = std::min(pdf_count_pages(Ctx, Document), Leaves);
    return Result;
}

fz_matrix pdf_page_upright(fz_context* Ctx, pdf_obj* Page, double* Width, double* Height) {
    const fz_rect Box = pdf_to_rect(Ctx, pdf_dict_get_inheritable(Ctx, Page, PDF_NAME(MediaBox)));
    // As viewers take it: any multiple of a quarter turn, negative or past a whole turn,
    // another angle to the nearest quarter.
    int Degrees = pdf_to_int(Ctx, pdf_dict_get_inheritable(Ctx, Page, PDF_NAME(Rotate))) % 360;
    if (Degrees < 0) {
        Degrees += 360;
    }
    Degrees = (90 * ((Degrees + 45) / 90)) % 360;
    const bool IsQuarter = Degrees == 90 || Degrees == 270;
    if (Width != nullptr) {
        *Width = IsQuarter ? Box.y1 - Box.y0 : Box.x1 - Box.x0;
    }
    if (Height != nullptr) {
        *Height = IsQuarter ? Box.x1 - Box.x0 : Box.y1 - Box.y0;
    }
    switch (Degrees) {
        case 90:  // turned clockwise: the page's left side is the shown page's top
            return {0, -1, 1, 0, -Box.y0, Box.x1};
        case 180:
            return {-1, 0, 0, -1, Box.x1, Box.y1};
        case 270:
            return {0, 1, -1, 0, Box.y1, -Box.x0};
        default:
            return fz_identity;
    }
}

// A crop box frames the page's text when it keeps at least this share of the media box's
// width and of its height ...
constexpr float SHOWN_SHARE_OF_MEDIA = 0.5f;
// ... or is itself of a printed page's size, this wide and high at least (a page on a print
// sheet far larger, with room for a second page and the printer's marks).
constexpr float PAGE_SIZED_CROP_PT = 288.0f;

fz_matrix pdf_page_shown_space(fz_context* Ctx, pdf_obj* Page, fz_matrix Turn, double* Width, double* Height) {
    const fz_rect Media = pdf_to_rect(Ctx, pdf_dict_get_inheritable(Ctx, Page, PDF_NAME(MediaBox)));
    fz_rect Shown = Media;
    pdf_obj* Crop = pdf_dict_get_inheritable(Ctx, Page, PDF_NAME(CropBox));
    if (pdf_is_array(Ctx, Crop) && pdf_array_len(Ctx, Crop) == 4) {
        const fz_rect Within = fz_intersect_rect(pdf_to_rect(Ctx, Crop), Media);
        // A print crop cuts away the margins' bleed and marks; a box that shows only a piece of
        // the page (a word, a figure) is no frame of its text, which is read on the whole page.
        const auto is_most_of = [](float Part, float Whole) { return Part >= SHOWN_SHARE_OF_MEDIA * Whole; };
        const float ShownWidth = Within.x1 - Within.x0;
        const float ShownHeight = Within.y1 - Within.y0;
        if (!fz_is_empty_rect(Within) && std::isfinite(Within.x0) && std::isfinite(Within.y0) &&
            std::isfinite(Within.x1) && std::isfinite(Within.y1) &&
            ((is_most_of(ShownWidth, Media.x1 - Media.x0) && is_most_of(ShownHeight, Media.y1 - Media.y0)) ||
             (ShownWidth >= PAGE_SIZED_CROP_PT && ShownHeight >= PAGE_SIZED_CROP_PT))) {
            Shown = Within;
        }
    }
    // A turned page's Turn sets the media box's corner at the origin; an upright page is read
    // in its own space, as it stands.
    const fz_rect ShownInSpace = fz_transform_rect(Shown, Turn);
    if (Width != nullptr && Height != nullptr) {
        *Width = ShownInSpace.x1 - ShownInSpace.x0;
        *Height = ShownInSpace.y1 - ShownInSpace.y0;
    }
    if (Shown.x0 == Media.x0 && Shown.y0 == Media.y0 && Shown.x1 == Media.x1 && Shown.y1 == Media.y1) {
        return Turn;
    }
    return fz_concat(Turn, fz_translate(-ShownInSpace.x0, -ShownInSpace.y0));
}

fz_matrix pdf_page_reading(fz_context* Ctx, pdf_page* Page, fz_cookie* Cookie) {
    fz_matrix Upright = fz_identity;
    DirectionDevice* Device = nullptr;
    int IsTurned = 1;
    fz_var(Upright);
    fz_var(Device);
    fz_var(IsTurned);
    fz_try(Ctx) {
        Upright = pdf_page_upright(Ctx, Page->obj);
        if (!fz_is_identity(Upright)) {
            Device = reinterpret_cast<DirectionDevice*>(fz_new_device_of_size(Ctx, sizeof(DirectionDevice)));
            set_text_calls(Device->Super, {on_direction_fill_text, on_direction_stroke_text, on_direction_clip_text,
                                           on_direction_clip_stroke_text, on_direction_ignore_text});
            Device->Upright = Upright;
            Device->AsDrawn = 0;
            Device->AsShown = 0;
            // pdf_run_page_contents sets the page as a viewer shows it: undone, the glyphs
            // come in the page's own space.
            fz_rect MediaBox;
            fz_matrix PageCtm;
            pdf_page_transform(Ctx, Page, &MediaBox, &PageCtm);
            pdf_run_page_contents(Ctx, Page, &Device->Super, fz_invert_matrix(PageCtm), Cookie);
            fz_close_device(Ctx, &Device->Super);
            IsTurned = Device->AsShown >= Device->AsDrawn ? 1 : 0;
        }
    }
    fz_always(Ctx) {
        fz_drop_device(Ctx, reinterpret_cast<fz_device*>(Device));
    }
    fz_catch(Ctx) {
        IsTurned = 1;
    }
    return IsTurned != 0 ? Upright : fz_identity;
}
