#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "screens/proposal_maker/import/display/import_report_dialog.h"
#include "tests/screens/proposal_maker/import/import_screen_test.h"
#include "tests/support/proposal_maker_probe.h"
#include "widgets/feedback.h"

namespace {

const QString SUMMARY_START = QStringLiteral("Imported Kestrel proposal.docx as an existing proposal \u2014 ");

class ImportSummaryToastTest : public ImportScreenTest {
protected:
    // The landing's summary toast, once a Word file has been imported on a shown screen.
    Toast* land_and_find_summary() {
        make_screen();
        _screen->resize(1280, 800);
        _screen->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(_screen.get()));
        _chosen = source_file(QStringLiteral("Kestrel proposal.docx"));
        EXPECT_TRUE(import_part().import_existing_proposal());
        EXPECT_TRUE(wait_for_read());
        for (Toast* Each : _screen->findChildren<Toast*>()) {
            for (const QLabel* Label : Each->findChildren<QLabel*>()) {
                if (Label->text().startsWith(SUMMARY_START)) {
                    return Each;
                }
            }
        }
        return nullptr;
    }

    static ImportReportDialog* shown_report() {
        for (QWidget* Each : QApplication::topLevelWidgets()) {
            auto* Report = qobject_cast<ImportReportDialog*>(Each);
            if (Report != nullptr && Report->isVisible()) {
                return Report;
            }
        }
        return nullptr;
    }
};

}  // namespace

// "View report" on the summary of a landing, pressed and released at its centre as a user
// clicks it, opens the report, which stays once the toast has gone; a second click a moment
// later where the button stood reaches nothing beneath.
TEST_F(ImportSummaryToastTest, ViewReportOnTheLandingsSummaryOpensTheReport) {
    QPointer<Toast> Summary = land_and_find_summary();
    ASSERT_FALSE(Summary.isNull());
    QPushButton* View = nullptr;
    for (QPushButton* Each : Summary->findChildren<QPushButton*>()) {
        if (Each->text() == QStringLiteral("View report")) {
            View = Each;
        }
    }
    ASSERT_NE(View, nullptr);
    ASSERT_TRUE(View->isVisible());
    const QPoint Centre = View->rect().center();
    QWidget* Screen = _screen.get();
    const QPoint OnScreen = View->mapTo(Screen, Centre);
    QTest::mouseMove(View, Centre);
    QTest::mouseClick(View, Qt::LeftButton, {}, Centre);
    EXPECT_TRUE(is_click_guarded_after_toast(Screen->mapToGlobal(OnScreen)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown_report() != nullptr; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Summary.isNull(); }, 10000));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(shown_report(), nullptr);
}
