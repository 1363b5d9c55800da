// The gallery: every registered sheet (tests/gallery/sheets_*.cpp) is built in the
// application's own dress, rendered offscreen and written to gallery/<name>.png in the
// build folder, for a person to look at. A sheet fails when its image is empty or Qt
// complains while building or drawing it (a stylesheet Qt cannot parse, a layout
// conflict, a bad property).
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <ostream>
#include <vector>

#include "desktop/look/application_look.h"
#include "desktop/look/theme.h"
#include "platform/config.h"
#include "screens/proposal_maker/chrome/font_group.h"
#include "screens/proposal_maker/screen.h"
#include "tests/gallery/gallery_sheet.h"
#include "tests/gallery/sheet_walk.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/qt_message_capture.h"
#include "widgets/accessibility.h"
#include "widgets/field_wheel_guard.h"
#include "widgets/interaction_polish.h"
#include "widgets/motion.h"

namespace gallery {

void PrintTo(const GallerySheet& Sheet, std::ostream* Out) {
    *Out << Sheet.Name;
}

}  // namespace gallery

namespace {

QString gallery_dir() {
    return QStringLiteral(TALLOWMERE_BUILD_DIR "/gallery");
}

bool is_uniform(const QImage& Image) {
    const QRgb First = Image.pixel(0, 0);
    for (int Y = 0; Y < Image.height(); ++Y) {
        for (int X = 0; X < Image.width(); ++X) {
            if (Image.pixel(X, Y) != First) {
                return false;
            }
        }
    }
    return true;
}

class GalleryTest : public ::testing::TestWithParam<GallerySheet> {
protected:
    // Dressed as the program dresses itself at start-up: fonts, the stylesheet, then the
    // application-wide filters. No motion, so every sheet shows end states.
    static void SetUpTestSuite() {
        apply_application_look(*qApp, AppConfig::load());
        install_interaction_polish(qApp);
        install_accessibility(qApp);
        install_field_wheel_guard(qApp);
        MotionFactory::set_reduced_motion(true);
    }
    static void TearDownTestSuite() { qApp->setStyleSheet(QString()); }
};

}  // namespace

TEST_P(GalleryTest, RendersWithoutWarnings) {
    const GallerySheet& Sheet = GetParam();
    QtMessageCapture Capture;
    std::unique_ptr<QWidget> Widget = Sheet.Build();
    if (Sheet.Size.isValid()) {
        Widget->resize(Sheet.Size);
    } else {
        // Its own size hint, taller where wrapped text asks for it (adjustSize would cap
        // a window at two thirds of the small offscreen screen).
        QSize Size = Widget->sizeHint();
        if (Widget->hasHeightForWidth()) {
            Size.setHeight(qMax(Size.height(), Widget->heightForWidth(Size.width())));
        }
        Widget->resize(Size);
    }
    Widget->show();
    QApplication::setActiveWindow(Widget.get());
    if (auto* Focused = Widget->findChild<QWidget*>(QStringLiteral("FocusedButton"))) {
        Focused->setFocus(Qt::TabFocusReason);
    }
    // Layouts settle and queued shows run over a few passes.
    for (int Pass = 0; Pass < 3; ++Pass) {
        QApplication::processEvents();
    }
    // The maker's font controls follow the caret after a short pause; a sheet shows them
    // settled however soon it is drawn.
    std::vector<ProposalMakerScreen*> Makers;
    if (auto* Maker = qobject_cast<ProposalMakerScreen*>(Widget.get())) {
        Makers.push_back(Maker);
    }
    for (ProposalMakerScreen* Maker : Widget->findChildren<ProposalMakerScreen*>()) {
        Makers.push_back(Maker);
    }
    for (ProposalMakerScreen* Maker : Makers) {
        ProposalMakerProbe::fonts(*Maker).refresh_format_controls();
    }
    QApplication::processEvents();
    const QImage Image = Widget->grab().toImage();
    ASSERT_FALSE(Image.isNull());
    ASSERT_GT(Image.width(), 0);
    ASSERT_GT(Image.height(), 0);
    EXPECT_FALSE(is_uniform(Image)) << "the sheet rendered nothing";
    ASSERT_TRUE(QDir().mkpath(gallery_dir()));
    const QString Path =
        gallery_dir() + QStringLiteral("/") + QString::fromStdString(Sheet.Name) + QStringLiteral(".png");
    EXPECT_TRUE(Image.save(Path)) << Path.toStdString();
    Widget.reset();
    QApplication::processEvents();
    EXPECT_TRUE(Capture.messages().isEmpty()) << Capture.text().toStdString();
}

// Top laid over Bottom, as a painter blends a translucent colour.
static QColor over(const QColor& Top, const QColor& Bottom) {
    const double Alpha = Top.alphaF();
    const double Under = Bottom.alphaF() * (1 - Alpha);
    const double Sum = std::max(Alpha + Under, 1e-9);
    return QColor::fromRgbF(float((Top.redF() * Alpha + Bottom.redF() * Under) / Sum),
                            float((Top.greenF() * Alpha + Bottom.greenF() * Under) / Sum),
                            float((Top.blueF() * Alpha + Bottom.blueF() * Under) / Sum), float(Alpha + Under));
}

// Every placeholder a field shows reads at 4.5:1 at least against the field: its colour as
// the field paints it (a translucent one laid over the field's own fill).
TEST_P(GalleryTest, PlaceholdersReadAtFourAndAHalfToOne) {
    std::unique_ptr<QWidget> Widget = gallery::shown_sheet(GetParam());
    ASSERT_NE(Widget, nullptr);
    QStringList Faults;
    auto check = [&Faults](QWidget* Field, const QString& Placeholder) {
        // A field that cannot be used now is drawn faint on purpose.
        if (Placeholder.isEmpty() || !Field->isVisible() || !Field->isEnabled()) {
            return;
        }
        // A field with a see-through fill shows what lies behind it.
        QColor Base = Field->palette().color(QPalette::Base);
        for (QWidget* Behind = Field->parentWidget(); Base.alphaF() < 1.0 && Behind != nullptr;
             Behind = Behind->parentWidget()) {
            Base = over(Base, Behind->palette().color(Behind->backgroundRole()));
        }
        const QColor Seen = over(Field->palette().color(QPalette::PlaceholderText), Base);
        const double Ratio = contrast_ratio(Seen.name(), Base.name());
        if (Ratio < 4.5) {
            Faults.append(Placeholder + QStringLiteral(" at ") + QString::number(Ratio, 'f', 2));
        }
    };
    for (const QPointer<QLineEdit>& Field : gallery::held_children<QLineEdit>(Widget.get())) {
        check(Field, Field->placeholderText());
    }
    for (const QPointer<QTextEdit>& Field : gallery::held_children<QTextEdit>(Widget.get())) {
        check(Field, Field->placeholderText());
    }
    for (const QPointer<QPlainTextEdit>& Field : gallery::held_children<QPlainTextEdit>(Widget.get())) {
        check(Field, Field->placeholderText());
    }
    EXPECT_TRUE(Faults.isEmpty()) << Faults.join(QStringLiteral("; ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sheets, GalleryTest, ::testing::ValuesIn(gallery::gallery_sheets()),
                         [](const ::testing::TestParamInfo<GallerySheet>& Info) {
                             return gallery::sheet_test_name(Info.param);
                         });
