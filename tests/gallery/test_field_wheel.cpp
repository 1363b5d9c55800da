// The wheel over every screen and dialog: each sheet of the gallery is built as the program
// builds it, every field that steps its value (drop-downs, font boxes, spin boxes, date
// fields, sliders, tab bars) on every page of the sheet gets wheel notches both ways without the
// keyboard focus, and neither the field nor what the program keeps (settings, proposals and
// their grant calls, the proposal open) may change.
#include <gtest/gtest.h>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <cctype>
#include <ostream>

#include "desktop/look/application_look.h"
#include "platform/config.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/screen.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/gallery/gallery_sheet.h"
#include "tests/gallery/sheet_walk.h"
#include "tests/support/proposal_maker_probe.h"
#include "widgets/accessibility.h"
#include "widgets/field_wheel_guard.h"
#include "widgets/interaction_polish.h"
#include "widgets/motion.h"

// The window system's own door for input, as Qt's test library uses it: a wheel event given
// here reaches the widgets as one from the pointer does, spontaneous and propagated.
class QWindowSystemInterface {
public:
    static bool handleWheelEvent(QWindow* Window, const QPointF& Local, const QPointF& Global, QPoint PixelDelta,
                                 QPoint AngleDelta, Qt::KeyboardModifiers Modifiers = Qt::NoModifier,
                                 Qt::ScrollPhase Phase = Qt::NoScrollPhase,
                                 Qt::MouseEventSource Source = Qt::MouseEventNotSynthesized);
    static bool flushWindowSystemEvents(QEventLoop::ProcessEventsFlags Flags = QEventLoop::AllEvents);
};

namespace {

// What a person reads off a field.
QString field_value(const QWidget* Field) {
    if (const auto* Combo = qobject_cast<const QComboBox*>(Field)) {
        return QString::number(Combo->currentIndex()) + QStringLiteral(":") + Combo->currentText();
    }
    if (const auto* Spin = qobject_cast<const QAbstractSpinBox*>(Field)) {
        return Spin->text();
    }
    if (const auto* Tabs = qobject_cast<const QTabBar*>(Field)) {
        return QString::number(Tabs->currentIndex()) + QStringLiteral(":") + Tabs->tabText(Tabs->currentIndex());
    }
    return QString::number(qobject_cast<const QAbstractSlider*>(Field)->value());
}

QString field_name(const QWidget* Field) {
    QString Name = QString::fromLatin1(Field->metaObject()->className());
    if (!Field->objectName().isEmpty()) {
        Name += QStringLiteral(" ") + Field->objectName();
    }
    if (!Field->accessibleName().isEmpty()) {
        Name += QStringLiteral(" \"") + Field->accessibleName() + QStringLiteral("\"");
    }
    return Name;
}

// What the program keeps that a field's change would alter: every settings file under the
// test's home (config.json, the settings store) by a digest of its bytes; every stored
// proposal's title, grant call and template; and which proposal each maker has open. The
// database file itself is left out: a screen's own autosave rewrites it at any moment.
QMap<QString, QByteArray> stored_state(QWidget* Sheet) {
    QMap<QString, QByteArray> State;
    QDirIterator It(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Path = It.next();
        if (Path.contains(QStringLiteral(".db"))) {
            continue;
        }
        QFile File(Path);
        if (File.open(QIODevice::ReadOnly)) {
            State.insert(Path, QCryptographicHash::hash(File.readAll(), QCryptographicHash::Sha1));
        }
    }
    for (const Proposal& Stored : ProposalRepository().list_all_without_content()) {
        State.insert(QStringLiteral("proposal ") + QString::number(Stored.Id.value_or(-1)),
                     (Stored.Title + QStringLiteral(" | call ") +
                      (Stored.GrantCallId ? QString::number(*Stored.GrantCallId) : QStringLiteral("none")) +
                      QStringLiteral(" | template ") + Stored.TemplateId)
                         .toUtf8());
    }
    QList<ProposalMakerScreen*> Makers = Sheet->findChildren<ProposalMakerScreen*>();
    if (auto* Maker = qobject_cast<ProposalMakerScreen*>(Sheet)) {
        Makers.append(Maker);
    }
    for (int Index = 0; Index < Makers.size(); ++Index) {
        const std::optional<Proposal>& Open = ProposalMakerProbe::open(*Makers.at(Index)).record();
        State.insert(QStringLiteral("maker ") + QString::number(Index) + QStringLiteral(" open"),
                     Open && Open->Id ? QByteArray::number(*Open->Id) : QByteArray("none"));
    }
    return State;
}

// One notch at the middle of Field as the window system gives it: to the widget under the
// pointer (the line edit inside a spin box or an editable drop-down), then on to the widgets
// around it that leave it.
void wheel_over(QWidget* Field, int AngleDelta) {
    QWidget* Window = Field->window();
    const QPoint Middle = Field->rect().center();
    const QPoint InWindow = Field->mapTo(Window, Middle);
    QWindow* Handle = Window->windowHandle();
    ASSERT_NE(Handle, nullptr);
    QWindowSystemInterface::handleWheelEvent(Handle, QPointF(InWindow), QPointF(Field->mapToGlobal(Middle)), QPoint(),
                                             QPoint(0, AngleDelta));
    QWindowSystemInterface::flushWindowSystemEvents();
    QApplication::processEvents();
}

// The scroll areas around Field with the place each shows.
QList<std::pair<QPointer<QAbstractScrollArea>, int>> scroll_places(QWidget* Field) {
    QList<std::pair<QPointer<QAbstractScrollArea>, int>> Places;
    for (QWidget* Up = Field->parentWidget(); Up != nullptr; Up = Up->parentWidget()) {
        if (auto* Area = qobject_cast<QAbstractScrollArea*>(Up)) {
            Places.append({Area, Area->verticalScrollBar()->value()});
        }
    }
    return Places;
}

// The maker's font and paragraph controls show the caret's format a moment after the caret
// moves: a value they take then is the caret's, not the wheel's. Waits for that moment.
void settle_format_controls(QWidget* Sheet) {
    QList<ProposalMakerScreen*> Makers = Sheet->findChildren<ProposalMakerScreen*>();
    if (auto* Own = qobject_cast<ProposalMakerScreen*>(Sheet)) {
        Makers.append(Own);
    }
    for (ProposalMakerScreen* Maker : Makers) {
        QTimer* Refresh = ProposalMakerProbe::format_state_timer(*Maker);
        static_cast<void>(QTest::qWaitFor([Refresh] { return !Refresh->isActive(); }, 5000));
    }
}

class FieldWheelWalk : public ::testing::TestWithParam<GallerySheet> {
protected:
    static void SetUpTestSuite() {
        apply_application_look(*qApp, AppConfig::load());
        install_interaction_polish(qApp);
        install_accessibility(qApp);
        install_field_wheel_guard(qApp);
        MotionFactory::set_reduced_motion(true);
    }
    static void TearDownTestSuite() { qApp->setStyleSheet(QString()); }

    // Walks the fields shown now that were not walked before.
    void walk_shown_fields(QWidget* Sheet) {
        // Events run between the notches: a field deleted meanwhile is passed over.
        for (const QPointer<QWidget>& Held : gallery::held_children<QWidget>(Sheet)) {
            QWidget* Field = Held.data();
            if (Field == nullptr || !is_wheel_stepped_field(Field) || !Field->isVisible() || !Field->isEnabled() ||
                _walked.contains(Field)) {
                continue;
            }
            _walked.append(Field);
            // A field below the fold is scrolled to, as a person scrolls to reach it.
            for (QWidget* Up = Field->parentWidget(); Up != nullptr; Up = Up->parentWidget()) {
                if (auto* Scroll = qobject_cast<QScrollArea*>(Up)) {
                    Scroll->ensureWidgetVisible(Field);
                }
            }
            if (QWidget* Focused = QApplication::focusWidget()) {
                Focused->clearFocus();
            }
            QApplication::processEvents();
            settle_format_controls(Sheet);
            const QString Before = field_value(Field);
            const QPointer<QWidget> Watched(Field);
            for (const int Delta : {120, 120, -120, -120, -120}) {
                if (Watched.isNull()) {
                    break;
                }
                const QList<std::pair<QPointer<QAbstractScrollArea>, int>> Places = scroll_places(Field);
                wheel_over(Field, Delta);
                EXPECT_EQ(field_value(Field), Before) << field_name(Field).toStdString() << " stepped by the wheel";
                // A notch over a field scrolls the page around it as far as one anywhere else.
                for (const auto& [Area, Place] : Places) {
                    if (Area.isNull()) {
                        continue;
                    }
                    const QScrollBar* Bar = Area->verticalScrollBar();
                    const int Notch = std::min(QApplication::wheelScrollLines() * Bar->singleStep(), Bar->pageStep());
                    EXPECT_LE(std::abs(Bar->value() - Place), Notch) << field_name(Field).toStdString() << " scrolled "
                                                                     << Bar->value() - Place << " px for one notch";
                }
            }
            if (Watched.isNull()) {
                ADD_FAILURE() << "a wheel notch took a field away";
                return;
            }
        }
    }

    QList<QPointer<QWidget>> _walked;
};

}  // namespace

namespace gallery {
void PrintTo(const GallerySheet& Sheet, std::ostream* Out);
}  // namespace gallery

TEST_P(FieldWheelWalk, NoFieldStepsWithoutTheFocus) {
    std::unique_ptr<QWidget> Widget = gallery::shown_sheet(GetParam());
    const QMap<QString, QByteArray> StoredBefore = stored_state(Widget.get());
    gallery::for_each_page(Widget.get(), [this, &Widget] { walk_shown_fields(Widget.get()); });
    QApplication::processEvents();
    const QMap<QString, QByteArray> StoredAfter = stored_state(Widget.get());
    QStringList Changed;
    for (auto It = StoredAfter.cbegin(); It != StoredAfter.cend(); ++It) {
        // A screen built on its first showing has nothing to compare.
        if (StoredBefore.contains(It.key()) && StoredBefore.value(It.key()) != It.value()) {
            Changed.append(It.key() + QStringLiteral(": ") + QString::fromUtf8(StoredBefore.value(It.key())) +
                           QStringLiteral(" -> ") + QString::fromUtf8(It.value()));
        }
    }
    EXPECT_TRUE(Changed.isEmpty()) << "a wheel notch changed what is stored: "
                                   << Changed.join(QStringLiteral(", ")).toStdString();
    Widget.reset();
    QApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(Sheets, FieldWheelWalk, ::testing::ValuesIn(gallery::gallery_sheets()),
                         [](const ::testing::TestParamInfo<GallerySheet>& Info) {
                             return gallery::sheet_test_name(Info.param);
                         });
