// The screen factory and the view and view-model registries: what is built for a name,
// what a missing name says, the designer-file map and the console lines.
#include <gtest/gtest.h>
#include <QLabel>
#include <QWidget>

#include "desktop/registry/registry.h"
#include "desktop/registry/screen_factory.h"
#include "viewmodels/main_viewmodel.h"

namespace {

// Screens are told apart by type, not by text: the dynamic_cast further down can only succeed on
// the class whose registration won.
class FirstScreen : public QLabel {
public:
    FirstScreen() : QLabel(QStringLiteral("first")) {}
};

class SecondScreen : public QLabel {
public:
    SecondScreen() : QLabel(QStringLiteral("second")) {}
};

// Built counts constructions for the whole run and is never set back, so a test must compare it
// with a value read beforehand instead of expecting a fixed number.
struct CountingViewModel {
    static inline int Built = 0;
    CountingViewModel() { ++Built; }
};

class CountingView : public QWidget {
public:
    static inline int Built = 0;
    // Keeps the shared pointer it is handed, so a test can check that the view holds the very
    // object that was built for it, not an equal one.
    explicit CountingView(std::shared_ptr<CountingViewModel> Model) : ViewModel(std::move(Model)) { ++Built; }
    std::shared_ptr<CountingViewModel> ViewModel;
};

// Only RegistryLookupError is turned into text; any other exception passes through and fails the
// test. When nothing is thrown the marker text comes back, so a missing error shows up as an
// ordinary mismatch.
QString error_text(const std::function<void()>& Call) {
    try {
        Call();
    } catch (const RegistryLookupError& Error) {
        return Error.message();
    }
    return QStringLiteral("<no error>");
}

TEST(ScreenFactory, LaterRegistrationWinsAndEachOneIsAnnounced) {
    // The capture spans both registrations and ends before create(), so the expected text holds
    // one line per registration, the replaced one included.
    testing::internal::CaptureStdout();
    register_screen<FirstScreen>(QStringLiteral("TwiceScreen"));
    register_screen<SecondScreen>(QStringLiteral("TwiceScreen"));
    const std::string Output = testing::internal::GetCapturedStdout();

    EXPECT_EQ(Output, "\u2705 Screen registered: TwiceScreen\n\u2705 Screen registered: TwiceScreen\n");
    const auto Screen = ScreenFactory::create(QStringLiteral("TwiceScreen"));
    // An ASSERT, because the next line dereferences Screen. Having no parent matters for
    // ownership: a parent widget would delete the screen as well as the smart pointer that holds
    // it.
    ASSERT_NE(dynamic_cast<SecondScreen*>(Screen.get()), nullptr);
    EXPECT_EQ(Screen->parent(), nullptr);
}

TEST(ScreenFactory, UnregisteredKeyIsRefusedByName) {
    // The registered key differs from the requested one only in the case of its first letter, so
    // this also pins down that lookup is case-sensitive and that the message repeats the name as
    // it was asked for.
    register_screen<FirstScreen>(QStringLiteral("Dashboard-like"));
    EXPECT_EQ(error_text([] { ScreenFactory::create(QStringLiteral("dashboard-like")); }),
              QStringLiteral("Screen 'dashboard-like' not registered!"));
}

TEST(ViewRegistry, DesignerFileMapAndConsoleLines) {
    testing::internal::CaptureStdout();
    // The three forms of registration: no file, a file alone, and a file with a view-model name. A
    // file without a name is mapped to the view's own name, so FileView.ui gives FileView, while
    // Paired.ui gives PairedModel.
    register_view<CountingView, CountingViewModel>(QStringLiteral("PlainView"));
    register_view<CountingView, CountingViewModel>(QStringLiteral("FileView"), QStringLiteral("FileView.ui"));
    register_view<CountingView, CountingViewModel>(QStringLiteral("PairedView"), QStringLiteral("Paired.ui"),
                                                   QStringLiteral("PairedModel"));
    const std::string Output = testing::internal::GetCapturedStdout();

    EXPECT_EQ(Output,
              "\u2705 View registered: PlainView (UI: None)\n"
              "\u2705 View registered: FileView (UI: FileView.ui)\n"
              "\u2705 View registered: PairedView (UI: Paired.ui)\n");
    EXPECT_EQ(UI_TO_VIEWMODEL_MAP().value(QStringLiteral("FileView.ui")), QStringLiteral("FileView"));
    EXPECT_EQ(UI_TO_VIEWMODEL_MAP().value(QStringLiteral("Paired.ui")), QStringLiteral("PairedModel"));
    // Looks through the values because a view without a file has no key to ask for; a stray entry
    // would carry the view's name as its value.
    EXPECT_FALSE(UI_TO_VIEWMODEL_MAP().values().contains(QStringLiteral("PlainView")));
}

TEST(ViewRegistry, ViewModelNameRule) {
    register_view<CountingView, CountingViewModel>(QStringLiteral("MappedWindow"), QStringLiteral("MappedWindow.ui"),
                                                   QStringLiteral("SpecialModel"));
    // An empty entry counts as none.
    register_view<CountingView, CountingViewModel>(QStringLiteral("Blank"), QStringLiteral("EmptyWindow.ui"),
                                                   QStringLiteral(""));
    const struct {
        const char* ViewName;
        const char* Expected;
    } Cases[] = {
        {"MappedWindow", "SpecialModel"},            // the map decides for MappedWindow.ui
        {"MappedWindow.ui", "SpecialModel"},         // a name ending in ".ui" is the file name
        {"MainWindow", "MainViewModel"},             // MainWindow.ui is not mapped: the name rule
        {"WindowInWindow", "ViewModelInViewModel"},  // every occurrence
        {"Sidebar", "Sidebar"},                      // no "Window": unchanged
    };
    // The map is shared by the tests of this process, so the MainWindow row holds only while
    // nothing registers MainWindow.ui. A test that needs a mapping should pick file names of its
    // own.
    for (const auto& Case : Cases) {
        EXPECT_EQ(viewmodel_name_for_view(QString::fromLatin1(Case.ViewName)), QString::fromLatin1(Case.Expected))
            << Case.ViewName;
    }
    EXPECT_EQ(UI_TO_VIEWMODEL_MAP().value(QStringLiteral("EmptyWindow.ui")), QStringLiteral("Blank"));
}

TEST(ViewRegistry, CreatesViewModelThenViewAndHandsItOver) {
    register_viewmodel<CountingViewModel>(QStringLiteral("CountingViewModel"));
    // The file is Counting.ui, so looking up CountingWindow.ui finds no entry and the name rule
    // applies: CountingWindow becomes CountingViewModel, the name registered just above.
    register_view<CountingView, CountingViewModel>(QStringLiteral("CountingWindow"), QStringLiteral("Counting.ui"),
                                                   QStringLiteral("CountingViewModel"));
    const int ModelsBefore = CountingViewModel::Built;
    const int ViewsBefore = CountingView::Built;

    ViewWithViewModel Pair = create_view_with_viewmodel(QStringLiteral("CountingWindow"));

    auto* View = dynamic_cast<CountingView*>(Pair.View.get());
    ASSERT_NE(View, nullptr);
    // any_cast needs the exact stored type, the shared pointer itself, and throws on any other.
    // Equal pointers show that the view and the pair share one view-model; the counts below show
    // that no spare was built.
    EXPECT_EQ(View->ViewModel, std::any_cast<std::shared_ptr<CountingViewModel>>(Pair.ViewModel));
    EXPECT_EQ(CountingViewModel::Built, ModelsBefore + 1);
    EXPECT_EQ(CountingView::Built, ViewsBefore + 1);
}

TEST(ViewRegistry, MissingNamesFailBeforeAnythingIsBuilt) {
    // Registered with neither file nor view-model name, so the name rule asks for OrphanViewModel,
    // which no test here registers.
    register_view<CountingView, CountingViewModel>(QStringLiteral("OrphanWindow"));
    const int ModelsBefore = CountingViewModel::Built;
    const int ViewsBefore = CountingView::Built;

    EXPECT_EQ(error_text([] { create_view_with_viewmodel(QStringLiteral("NoSuchWindow")); }),
              QStringLiteral("View 'NoSuchWindow' not registered!"));
    // The view is known here and only its view-model is missing, so the unchanged view count below
    // proves that both names are resolved before either object is constructed.
    EXPECT_EQ(error_text([] { create_view_with_viewmodel(QStringLiteral("OrphanWindow")); }),
              QStringLiteral("ViewModel 'OrphanViewModel' not registered!"));
    EXPECT_EQ(CountingViewModel::Built, ModelsBefore);
    EXPECT_EQ(CountingView::Built, ViewsBefore);
}

TEST(ViewRegistry, MainViewModelRegistersUnderItsName) {
    testing::internal::CaptureStdout();
    register_main_viewmodel();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\u2705 ViewModel registered: MainViewModel\n");
    // get_viewmodel returns a factory, and the second pair of parentheses calls it. The cast then
    // proves that what it builds is a shared MainViewModel, since another type would throw.
    EXPECT_NO_THROW(std::any_cast<std::shared_ptr<MainViewModel>>(get_viewmodel(QStringLiteral("MainViewModel"))()));
}

}  // namespace
