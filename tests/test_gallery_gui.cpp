// The gallery: every registered sheet is built in the application's own dress, rendered
// offscreen and written to gallery/<name>.png in the build folder, for a person to look
// at. A sheet fails when its image is empty or Qt complains while building or drawing it
// (a stylesheet Qt cannot parse, a layout conflict, a bad property).
//
// Add a sheet: write one function that builds it and list it in gallery_sheets().
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cctype>
#include <functional>
#include <memory>
#include <ostream>

#include "config.h"
#include "core/application_look.h"
#include "core/font_manager.h"
#include "core/registry.h"
#include "core/theme.h"
#include "resources/resources_rc.h"
#include "screens/ngo_profile/widgets_common.h"
#include "tests/support/qt_message_capture.h"
#include "viewmodels/main_viewmodel.h"
#include "views/main_window.h"
#include "widgets/motion.h"

namespace {

struct GallerySheet {
    std::string Name;
    std::function<std::unique_ptr<QWidget>()> Build;
    // Screens render at 1280 × 800, dialogs and kits at their own size (an empty size).
    QSize Size;
};

void PrintTo(const GallerySheet& Sheet, std::ostream* Out) {
    *Out << Sheet.Name;
}

// ---------------------------------------------------------------------------------------
// Sheet: widget-kit

QLabel* heading(const QString& Text) {
    auto* Label = new QLabel(Text);
    Label->setStyleSheet(QStringLiteral("color:") + COLORS["text"] + QStringLiteral("; font-weight:600;"));
    return Label;
}

QWidget* row_of(const QList<QWidget*>& Widgets) {
    auto* Row = new QWidget;
    auto* Layout = new QHBoxLayout(Row);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(8);
    for (QWidget* Widget : Widgets) {
        Layout->addWidget(Widget);
    }
    Layout->addStretch(1);
    return Row;
}

QLabel* body_text(const QString& Text) {
    auto* Label = new QLabel(Text);
    Label->setWordWrap(true);
    return Label;
}

ProfileCard* sample_card(const QString& Title, const QString& Body) {
    auto* Card = new ProfileCard(Title);
    Card->set_body({body_text(Body)});
    Card->set_header_actions({make_button(QStringLiteral("Edit"), QStringLiteral("ghost"))});
    return Card;
}

std::unique_ptr<QWidget> build_widget_kit_sheet() {
    auto Sheet = std::make_unique<QWidget>();
    Sheet->setObjectName(QStringLiteral("WidgetKitSheet"));
    // The window canvas the screens stand on.
    Sheet->setAttribute(Qt::WA_StyledBackground, true);
    Sheet->setStyleSheet(QStringLiteral("#WidgetKitSheet{background-color:") + COLORS["window"] + QStringLiteral(";}"));
    auto* Layout = new QVBoxLayout(Sheet.get());
    Layout->setContentsMargins(20, 20, 20, 20);
    Layout->setSpacing(10);

    Layout->addWidget(heading(QStringLiteral("Buttons")));
    QPushButton* Focused = make_button(QStringLiteral("Import document…"), QStringLiteral("secondary"));
    Focused->setObjectName(QStringLiteral("FocusedButton"));
    Layout->addWidget(row_of({make_button(QStringLiteral("Save answer")),
                              make_button(QStringLiteral("Save draft"), QStringLiteral("secondary")), Focused,
                              make_button(QStringLiteral("Cancel"), QStringLiteral("ghost")),
                              make_button(QStringLiteral("Not available"), QStringLiteral("disabled")),
                              make_button(QStringLiteral("Delete"), QStringLiteral("danger")),
                              make_button(QStringLiteral("Forgot password?"), QStringLiteral("link")),
                              make_button(QStringLiteral("Default look"), QStringLiteral("other"))}));

    Layout->addWidget(heading(QStringLiteral("Chips")));
    Layout->addWidget(row_of({make_chip_label(QStringLiteral("Registered trust")),
                              make_chip_label(QStringLiteral("Education"), QStringLiteral("on")),
                              make_chip_label(QStringLiteral("Added"), QStringLiteral("sdg")),
                              make_chip_label(QStringLiteral("Removed"), QStringLiteral("danger"))}));

    Layout->addWidget(heading(QStringLiteral("Cards")));
    auto* Cards = new QGridLayout;
    Cards->setSpacing(10);
    ProfileCard* Plain = sample_card(QStringLiteral("Identity"), QStringLiteral("Asha Foundation, Pune"));
    Plain->set_completeness_gain(12, {QStringLiteral("Logo"), QStringLiteral("Email")});
    Plain->set_footer(QStringLiteral("Used in the cover page and every proposal header."));
    ProfileCard* Editing = new ProfileCard(QStringLiteral("Mission"));
    Editing->set_body({body_text(QStringLiteral("Every child in school, every school with a library."))});
    Editing->set_header_actions(
        {make_button(QStringLiteral("Save")), make_button(QStringLiteral("Cancel"), QStringLiteral("ghost"))});
    Editing->set_editing_style(true);
    ProfileCard* Complete =
        sample_card(QStringLiteral("Contact"), QStringLiteral("info@asha.example · +91 20 5550 0100"));
    Complete->set_complete(true);
    ProfileCard* Warning = sample_card(QStringLiteral("Legal & Compliance"), QStringLiteral("12A, 80G registered"));
    Warning->set_completeness_gain(8);
    Warning->set_footer(QStringLiteral("The FCRA certificate expires in 20 days."), true);
    ProfileCard* Highlight = sample_card(QStringLiteral("AI Writing Preferences"), QStringLiteral("Tone: warm, plain"));
    Highlight->set_highlight_border();
    Highlight->set_complete_badge(true);
    ProfileCard* Collapsed = sample_card(QStringLiteral("Team"), QStringLiteral("Hidden while collapsed"));
    Collapsed->set_collapsed(true);
    const QList<ProfileCard*> CardStates{Plain, Editing, Complete, Warning, Highlight, Collapsed};
    for (int Index = 0; Index < CardStates.size(); ++Index) {
        Cards->addWidget(CardStates.at(Index), Index / 3, Index % 3,
                         CardStates.at(Index)->is_collapsed() ? Qt::AlignTop : Qt::Alignment());
    }
    Layout->addLayout(Cards);

    Layout->addWidget(heading(QStringLiteral("Card grid at 1000 px")));
    auto* Grid = new ResponsiveCardGrid;
    Grid->setFixedWidth(1000);
    QList<QWidget*> GridCards;
    for (const QString& Title : {QStringLiteral("Geography"), QStringLiteral("Financials"), QStringLiteral("Impact"),
                                 QStringLiteral("Gallery")}) {
        GridCards.append(sample_card(Title, QStringLiteral("Details of ") + Title.toLower()));
    }
    Grid->set_cards(GridCards);
    static_cast<ProfileCard*>(GridCards.at(1))->set_collapsed(true);
    Layout->addWidget(Grid);

    Layout->addWidget(heading(QStringLiteral("SDG picker")));
    auto* Picker = new SdgPickerWidget;
    Picker->setFixedWidth(1000);
    Picker->set_values({QStringLiteral("3 Good Health & Well-being"), QStringLiteral("4 Quality Education"),
                        QStringLiteral("6 Clean Water & Sanitation")});
    Layout->addWidget(Picker);

    Layout->addWidget(heading(QStringLiteral("Reason chips")));
    Layout->addWidget(
        row_of({new SdgReasonChip(
                    QStringLiteral("4 Quality Education"),
                    QStringLiteral("Suggested because your focus areas mention “Girls' education” (education).")),
                new SdgReasonChip(QStringLiteral("10 Reduced Inequalities"), QStringLiteral("You picked it yourself.")),
                new SdgReasonChip(QStringLiteral("Climate"), QStringLiteral("You picked Climate yourself."))}));

    Layout->addWidget(heading(QStringLiteral("Removable rows")));
    auto* Rows = new DynamicRowsTable;
    Rows->setFixedWidth(600);
    for (const QString& Name : {QStringLiteral("Meera Joshi, Director"), QStringLiteral("Ravi Kulkarni, Treasurer"),
                                QStringLiteral("Anita Desai, Programme lead")}) {
        Rows->add_row(new QLineEdit(Name));
    }
    Layout->addWidget(Rows);
    Layout->addStretch(1);
    return Sheet;
}

// ---------------------------------------------------------------------------------------
// Sheets: the main window, expanded, collapsed and with the update banner; the "Close?" box

std::unique_ptr<MainWindow> build_main_window() {
    // The window's connectivity probe and update check go to a closed loopback port, never
    // out to the network.
    qputenv("TALLOWMERE_SERVICE_BASE_URL", "http://127.0.0.1:9");
    MotionFactory::set_reduced_motion(true);
    register_image_resources();
    static const bool Registered = [] {
        register_main_viewmodel();
        register_main_window();
        return true;
    }();
    (void)Registered;
    ViewWithViewModel Pair = create_view_with_viewmodel(QStringLiteral("MainWindow"));
    return std::unique_ptr<MainWindow>(static_cast<MainWindow*>(Pair.View.release()));
}

std::unique_ptr<QWidget> build_main_window_sheet() {
    return build_main_window();
}

std::unique_ptr<QWidget> build_main_window_collapsed_sheet() {
    std::unique_ptr<MainWindow> Window = build_main_window();
    Window->toolButtonMenuBread->setChecked(true);
    return Window;
}

std::unique_ptr<QWidget> build_main_window_update_sheet() {
    std::unique_ptr<MainWindow> Window = build_main_window();
    JsonValue Reply = JsonValue::object();
    Reply.insert(QStringLiteral("update_available"), true);
    Reply.insert(QStringLiteral("latest_version"), QStringLiteral("1.1.0"));
    Reply.insert(QStringLiteral("download_url"), QStringLiteral("https://tallowmere.org/download"));
    Window->_on_update_check_result(Reply);
    return Window;
}

std::unique_ptr<QWidget> build_close_question_sheet() {
    ExitQuestion Question = make_exit_question(
        nullptr, QStringLiteral("Close"),
        {QStringLiteral("grant call \u201cClean Water for Schools\u201d"), QStringLiteral("changes in ProposalMaker")});
    return std::move(Question.Box);
}

// ---------------------------------------------------------------------------------------
// The list of sheets: one line per sheet.

const std::vector<GallerySheet>& gallery_sheets() {
    static const std::vector<GallerySheet> Sheets{
        {"widget-kit", &build_widget_kit_sheet, QSize()},
        {"main-window", &build_main_window_sheet, QSize(1280, 800)},
        {"main-window-collapsed", &build_main_window_collapsed_sheet, QSize(1280, 800)},
        {"main-window-update", &build_main_window_update_sheet, QSize(1280, 800)},
        {"close-question", &build_close_question_sheet, QSize()},
    };
    return Sheets;
}

// ---------------------------------------------------------------------------------------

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
    // Dressed as the program dresses itself at start-up: fonts, then the stylesheet.
    static void SetUpTestSuite() { apply_application_look(*qApp, AppConfig::load()); }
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

INSTANTIATE_TEST_SUITE_P(Sheets, GalleryTest, ::testing::ValuesIn(gallery_sheets()),
                         [](const ::testing::TestParamInfo<GallerySheet>& Info) {
                             std::string Name = Info.param.Name;
                             for (char& Char : Name) {
                                 if (!std::isalnum(static_cast<unsigned char>(Char))) {
                                     Char = '_';
                                 }
                             }
                             return Name;
                         });
