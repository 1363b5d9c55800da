/*
 * Fills the gallery's list with sheets that show document visuals, either as rendered pictures on
 * white or inside the VisualEditorDialog. For a picture, a small maker function fills a
 * VisualSpec, a theme is taken from THEMES or theme_for, and render_image draws the two together
 * before the result is scaled into a label. add_visuals_sheets stores only names and functions, so
 * no spec is rendered until a sheet's function is called. The sheets that show a photo share one
 * temporary folder, which outlives each of them.
 */
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "models/proposal.h"
#include "screens/proposal_maker/page_layout/visual_editor_dialog.h"
#include "services/visuals/document_visuals.h"
#include "tests/gallery/gallery_sheet.h"
#include "tests/support/visual_specs.h"

namespace {

// Shown at half its stored size: 870 px wide, as sharp as a page at 150 %.
constexpr int SHOWN_WIDTH_PX = 870;

std::unique_ptr<QWidget> picture_sheet(const VisualSpec& Spec, const ThemeDefinition& Theme) {
    auto Sheet = std::make_unique<QWidget>();
    Sheet->setStyleSheet(QStringLiteral("QWidget { background: #ffffff; }"));
    auto* Layout = new QVBoxLayout(Sheet.get());
    Layout->setContentsMargins(16, 16, 16, 16);
    auto* Picture = new QLabel(Sheet.get());
    // Scaling by width alone lets the height follow the aspect ratio, so visuals of different
    // shapes come out equally wide. The label keeps the finished pixmap, so Spec and Theme are
    // needed only during this call.
    Picture->setPixmap(
        QPixmap::fromImage(render_image(Spec, Theme).scaledToWidth(SHOWN_WIDTH_PX, Qt::SmoothTransformation)));
    Picture->setStyleSheet(QStringLiteral("QLabel { border: 1px dashed #c0c6d0; }"));
    Layout->addWidget(Picture);
    return Sheet;
}

// Searches THEMES in order and returns a reference to the stored entry, so where two themes share
// an art style the earlier one is used.
const ThemeDefinition& theme_of_style(const QString& ArtStyle) {
    for (const auto& [Name, Theme] : THEMES) {
        if (Theme.ArtStyle == ArtStyle) {
            return Theme;
        }
    }
    // A style that no theme has falls back to the first theme, which means THEMES must not be
    // empty.
    return THEMES.first().second;
}

// Both KPI sheets use these same rows, so any difference between their pictures comes from
// IsSample alone.
VisualSpec key_figures(bool IsSample) {
    VisualSpec Spec;
    Spec.Kind = VISUAL_KPI;
    Spec.Title = QStringLiteral("What three years of work changed");
    Spec.Rows = {{QStringLiteral("4,800"), QStringLiteral("households with safe drinking water")},
                 {QStringLiteral("+35%"), QStringLiteral("more girls finishing secondary school")},
                 {QStringLiteral("86"), QStringLiteral("check dams restored after the monsoon")},
                 {QStringLiteral("\u20b9 1.2 crore"), QStringLiteral("raised from local donors since 2019")}};
    Spec.IsSample = IsSample;
    return Spec;
}

// Sets kind and seed only; the title, rows and other fields keep the defaults of VisualSpec.
VisualSpec art(const QString& Kind, qint64 Seed) {
    VisualSpec Spec;
    Spec.Kind = Kind;
    Spec.Seed = Seed;
    return Spec;
}

std::unique_ptr<QWidget> cover_art_sheet(const QString& ArtStyle) {
    return picture_sheet(art(VISUAL_COVER_ART, 2026), theme_of_style(ArtStyle));
}

std::unique_ptr<QWidget> editor_chart_sheet() {
    VisualSpec Spec;
    Spec.Kind = VISUAL_BAR;
    Spec.Title = QStringLiteral("Children enrolled");
    Spec.Series = {QStringLiteral("Project area"), QStringLiteral("State average")};
    Spec.Rows = {{QStringLiteral("2022"), QStringLiteral("1,240"), QStringLiteral("980")},
                 {QStringLiteral("2023"), QStringLiteral("1,610"), QStringLiteral("1,010")},
                 {QStringLiteral("2024"), QStringLiteral("2,050"), QStringLiteral("1,045")}};
    Spec.IsSample = true;
    return opened(std::make_unique<VisualEditorDialog>(Spec));
}

std::unique_ptr<QWidget> editor_picture_sheet() {
    VisualSpec Spec = art(VISUAL_COVER_ART, 7919);
    return opened(std::make_unique<VisualEditorDialog>(Spec));
}

// The kind's typical record; a photo visual shows a photo of its own.
VisualSpec gallery_spec(const QString& Kind) {
    VisualSpec Spec = visual_specs::typical(Kind);
    if (Kind == VISUAL_PHOTO) {
        // Static, so the folder and the photo in it last until the program ends. A local folder
        // would be deleted on return, before the caller renders the spec that names the file. Each
        // call writes the same path again, and if writing fails the spec keeps the PhotoPath it
        // got from typical.
        static QTemporaryDir Photos;
        const QString Path = Photos.filePath(QStringLiteral("field-visit.jpg"));
        if (visual_specs::write_test_photo(Path, QSize(1600, 1200))) {
            Spec.PhotoPath = Path;
        }
    }
    return Spec;
}

// Every kind stacked in one theme, at the size the page shows them.
std::unique_ptr<QWidget> all_kinds_sheet(const QString& ThemeName) {
    const ThemeDefinition& Theme = theme_for(ThemeName);
    auto Sheet = std::make_unique<QWidget>();
    Sheet->setStyleSheet(QStringLiteral("QWidget { background: #ffffff; }"));
    auto* Layout = new QVBoxLayout(Sheet.get());
    Layout->setContentsMargins(16, 16, 16, 16);
    Layout->setSpacing(12);
    for (const QString& Kind : VisualRendererFactory::kinds()) {
        // Each label is added below the one before, so the order of the pictures is the order of
        // kinds().
        auto* Picture = new QLabel(Sheet.get());
        Picture->setPixmap(QPixmap::fromImage(
            render_image(gallery_spec(Kind), Theme).scaledToWidth(VISUAL_WIDTH_PX, Qt::SmoothTransformation)));
        Layout->addWidget(Picture);
    }
    return Sheet;
}

}  // namespace

void gallery::add_visuals_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.insert(
        Sheets.end(),
        {
            {"visual_editor_chart", &editor_chart_sheet, QSize()},
            {"visual_editor_picture", &editor_picture_sheet, QSize()},
            {"visual_kpi", [] { return picture_sheet(key_figures(false), THEMES.first().second); }, QSize()},
            {"visual_kpi_sample", [] { return picture_sheet(key_figures(true), THEMES.first().second); }, QSize()},
            {"visual_art_cover_orbits", [] { return cover_art_sheet(QStringLiteral("orbits")); }, QSize()},
            {"visual_art_cover_waves", [] { return cover_art_sheet(QStringLiteral("waves")); }, QSize()},
            {"visual_art_cover_strata", [] { return cover_art_sheet(QStringLiteral("strata")); }, QSize()},
            {"visual_art_band", [] { return picture_sheet(art(VISUAL_BAND_ART, 2026), THEMES.first().second); },
             QSize()},
        });
    // Every other kind in the Classic theme, from the records the program fills.
    for (const QString& Kind : VisualRendererFactory::kinds()) {
        if (Kind == VISUAL_KPI || Kind == VISUAL_BAND_ART) {
            continue;  // shown above with figures of their own
        }
        // Kind is captured by value because the function runs after this loop has ended, when a
        // reference to the loop variable would no longer be valid. The sheet's name is the prefix
        // plus the kind's own text, so a new kind gets a sheet without a change here.
        Sheets.push_back({"visual_" + Kind.toStdString(),
                          [Kind] { return picture_sheet(gallery_spec(Kind), THEMES.first().second); }, QSize()});
    }
    Sheets.insert(
        Sheets.end(),
        {
            {"visuals_classic", [] { return all_kinds_sheet(QStringLiteral("Classic")); }, QSize()},
            {"visuals_modern_blue", [] { return all_kinds_sheet(QStringLiteral("Modern Blue")); }, QSize()},
            {"visuals_formal_tender", [] { return all_kinds_sheet(QStringLiteral("Formal Tender")); }, QSize()},
        });
}
