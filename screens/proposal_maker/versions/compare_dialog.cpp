#include "screens/proposal_maker/versions/compare_dialog.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <tuple>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "widgets/flow_layout.h"
#include "widgets/kit/widgets_common.h"

QString version_name(const ProposalVersion& Version) {
    return QStringLiteral("v") + QString::number(Version.VersionNumber);
}

QString version_caption(const ProposalVersion& Version) {
    return Version.Label.isEmpty() ? Version.Trigger : Version.Label;
}

namespace {

QString muted_small_style() {
    return QStringLiteral("color:") + PALETTE["muted"] + QStringLiteral("; font-size:") +
           QString::number(FONTS["small"]) + QStringLiteral("px;");
}

}  // namespace

CompareDialog::CompareDialog(const ProposalVersion& VersionA, const ProposalVersion& VersionB, QWidget* parent)
    : QDialog(parent), _version_a(VersionA), _version_b(VersionB) {
    const QString Names = version_name(VersionA) + QStringLiteral(" \u2194 ") + version_name(VersionB);
    setWindowTitle(QStringLiteral("Compare ") + Names);
    resize(820, 560);
    auto* RootLayout = new QVBoxLayout(this);

    _summary_bar = new QWidget;
    _summary_bar->setObjectName(QStringLiteral("CompareSummaryBar"));
    // The chips of the changed sections wrap onto further rows, so that many of them never
    // hold the dialog wider than the screen.
    const QStyle* Style = _summary_bar->style();
    const QMargins BarMargins(Style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, _summary_bar),
                              Style->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, _summary_bar),
                              Style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, _summary_bar),
                              Style->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, _summary_bar));
    auto* SummaryLayout = new FlowLayout(_summary_bar, BarMargins, RootLayout->spacing(), RootLayout->spacing());
    apply_flow_size_policy(_summary_bar);
    SummaryLayout->addWidget(new QLabel(QStringLiteral("<b>Changed sections:</b>")));
    _summary_status = new QLabel(QStringLiteral("comparing the two versions\u2026"));
    _summary_status->setObjectName(QStringLiteral("CompareStatus"));
    SummaryLayout->addWidget(_summary_status);
    RootLayout->addWidget(_summary_bar);

    auto* PanesRow = new QHBoxLayout;
    QWidget* LeftContainer = nullptr;
    QWidget* RightContainer = nullptr;
    std::tie(LeftContainer, _left_pane) = _build_pane(VersionA);
    std::tie(RightContainer, _right_pane) = _build_pane(VersionB);
    PanesRow->addWidget(LeftContainer);
    PanesRow->addWidget(RightContainer);
    RootLayout->addLayout(PanesRow, 1);

    _syncing_scroll = false;
    connect(_left_pane->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int Value) { _sync_scroll(_left_pane, _right_pane, Value); });
    connect(_right_pane->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int Value) { _sync_scroll(_right_pane, _left_pane, Value); });

    auto* FooterLabel =
        new QLabel(QStringLiteral("\u21C4 Comparing ") + Names + QStringLiteral(" \u00B7 scroll synchronized"));
    FooterLabel->setObjectName(QStringLiteral("CompareFooter"));
    FooterLabel->setStyleSheet(muted_small_style());
    // Long version names wrap rather than hold the dialog wider than the screen.
    FooterLabel->setWordWrap(true);
    RootLayout->addWidget(FooterLabel);
    // The dialog opens reading: the focus on the earlier version's text, which a person
    // scrolls with the keys; a restore is only ever a deliberate press.
    _left_pane->setFocus(Qt::OtherFocusReason);
    _start_readings();
}

void CompareDialog::_start_readings() {
    // Each version is loaded once, for its section map and its plain text. Loading is the
    // slow part and the two loads share nothing (each builds a document of its own and hands
    // back plain values), so each runs on a thread of its own.
    const std::array<QString, 2> Htmls{_version_a.ContentHtml, _version_b.ContentHtml};
    for (int Side = 0; Side < 2; ++Side) {
        run_in_background(
            this, BackgroundOptions{_comparison_epoch.current_check(), {}},
            [](const QString& Html) { return read_version(Html); },
            [this, Side](const std::optional<VersionReading>& Reading) { _on_reading(Side, Reading); }, Htmls[Side]);
    }
}

void CompareDialog::_on_reading(int Side, const std::optional<VersionReading>& Reading) {
    if (!Reading) {
        _show_comparison(std::nullopt);
        return;
    }
    _readings[Side] = *Reading;
    if (!_readings[0] || !_readings[1]) {
        return;
    }
    // The word diff, the other slow step, takes the theme's colours read here.
    run_in_background(
        this, BackgroundOptions{_comparison_epoch.current_check(), {}},
        [](const VersionReading& ReadA, const VersionReading& ReadB, const QString& RemovedColour,
           const QString& AddedColour) {
            auto [LeftHtml, RightHtml] =
                version_dialogs::_word_diff_html(ReadA.PlainText, ReadB.PlainText, RemovedColour, AddedColour);
            return Comparison{compute_section_changes(ReadA.Sections, ReadB.Sections), std::move(LeftHtml),
                              std::move(RightHtml)};
        },
        [this](const std::optional<Comparison>& Result) { _show_comparison(Result); }, *_readings[0], *_readings[1],
        QString(COLORS["danger_soft"]), QString(COLORS["success_soft"]));
}

void CompareDialog::_show_comparison(const std::optional<Comparison>& Result) {
    // A failed step makes every other run of this dialog stale: the message stays.
    _comparison_epoch.advance();
    if (!Result) {
        _summary_status->setText(QStringLiteral("the two versions could not be compared"));
    } else {
        delete _summary_status;
        _summary_status = nullptr;
        _fill_change_summary_bar(Result->Changes);
        _left_pane->setHtml(QStringLiteral("<div>") + Result->LeftHtml + QStringLiteral("</div>"));
        _right_pane->setHtml(QStringLiteral("<div>") + Result->RightHtml + QStringLiteral("</div>"));
    }
    _comparison_shown = true;
    emit ComparisonShown();
}

void CompareDialog::_fill_change_summary_bar(const QList<SectionChange>& Changes) {
    const QHash<QString, QString> SymbolByKind{
        {QStringLiteral("added"), QStringLiteral("\uFF0B")},
        {QStringLiteral("changed"), QStringLiteral("\u270E")},
        {QStringLiteral("removed"), QStringLiteral("\uFF0D")},
    };
    const QHash<QString, QString> ChipKindByKind{
        {QStringLiteral("added"), QStringLiteral("sdg")},
        {QStringLiteral("changed"), QStringLiteral("on")},
        {QStringLiteral("removed"), QStringLiteral("danger")},
    };
    QLayout* Layout = _summary_bar->layout();
    if (Changes.isEmpty()) {
        Layout->addWidget(new QLabel(QStringLiteral("no section-level changes")));
    }
    for (const SectionChange& Change : Changes) {
        QLabel* Chip = make_chip_label(SymbolByKind.value(Change.Kind) + u' ' + Change.Name + u' ' + Change.Kind,
                                       ChipKindByKind.value(Change.Kind));
        // A heading is the writer's text: it is shown as it is, never read as markup.
        Chip->setTextFormat(Qt::PlainText);
        Chip->setProperty("ChipKind", ChipKindByKind.value(Change.Kind));
        // A click shows that section: in the later version, or in the earlier one for a
        // section it lost.
        Chip->setProperty("SectionName", Change.Name);
        Chip->setProperty("IsInEarlier", Change.Kind == QStringLiteral("removed"));
        Chip->setCursor(Qt::PointingHandCursor);
        Chip->setToolTip(QStringLiteral("Show \u201C") + Change.Name + QStringLiteral("\u201D"));
        Chip->installEventFilter(this);
        Layout->addWidget(Chip);
    }
}

bool CompareDialog::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::MouseButtonRelease && Watched->property("SectionName").isValid()) {
        if (static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
            show_section(Watched->property("SectionName").toString(), Watched->property("IsInEarlier").toBool());
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

bool CompareDialog::show_section(const QString& Name, bool IsInEarlier) {
    QTextEdit* Pane = IsInEarlier ? _left_pane : _right_pane;
    const std::optional<VersionReading>& Reading = _readings[IsInEarlier ? 0 : 1];
    // The pane shows the version's lines one for one: the heading's line, never a Contents
    // row or a sentence that happens to read the same.
    const int Line = Reading ? Reading->HeadingLines.value(Name, -1) : -1;
    const qsizetype Start = start_of_word_line(Pane->document()->toPlainText(), Line);
    if (Start < 0) {
        return false;
    }
    QTextCursor Found(Pane->document());
    Found.setPosition(static_cast<int>(Start));
    // The line may begin with blanks before the heading's first word.
    while (!Found.atEnd() && Pane->document()->characterAt(Found.position()).isSpace()) {
        Found.movePosition(QTextCursor::NextCharacter);
    }
    Pane->setTextCursor(Found);
    QScrollBar* Bar = Pane->verticalScrollBar();
    Bar->setValue(Bar->value() + Pane->cursorRect(Found).top());
    return true;
}

std::pair<QWidget*, QTextEdit*> CompareDialog::_build_pane(const ProposalVersion& Version) {
    auto* Container = new QWidget;
    auto* Layout = new QVBoxLayout(Container);
    Layout->setContentsMargins(0, 0, 0, 0);
    auto* HeaderRow = new QHBoxLayout;
    auto* HeaderLabel = new QLabel(QStringLiteral("<b>") + version_name(Version) + QStringLiteral("</b> \u00B7 ") +
                                   version_caption(Version).toHtmlEscaped() + QStringLiteral(" \u00B7 read-only"));
    HeaderLabel->setTextFormat(Qt::RichText);
    HeaderLabel->setStyleSheet(muted_small_style());
    // It takes the room beside Restore and wraps only when the pane is narrower than it.
    HeaderLabel->setWordWrap(true);
    HeaderRow->addWidget(HeaderLabel, 1);
    QPushButton* RestoreButton = make_button(QStringLiteral("Restore this \u27F2"), QStringLiteral("ghost"));
    RestoreButton->setAccessibleName(QStringLiteral("Restore ") + version_name(Version));
    // Enter in the dialog never restores: no restore button is its default.
    RestoreButton->setAutoDefault(false);
    RestoreButton->setDefault(false);
    const int VersionId = static_cast<int>(Version.Id.value_or(0));
    connect(RestoreButton, &QPushButton::clicked, this, [this, VersionId] { emit RestoreRequested(VersionId); });
    HeaderRow->addWidget(RestoreButton);
    Layout->addLayout(HeaderRow);
    auto* Pane = new QTextEdit;
    Pane->setReadOnly(true);
    Pane->setAccessibleName(version_name(Version) + QStringLiteral(", read-only"));
    Pane->setAccessibleDescription(version_caption(Version));
    Pane->document()->setUndoRedoEnabled(false);
    // Each side is one paragraph of the whole text: laid out unshaped where the script does
    // not need shaping, it shows about three times sooner.
    QFont PaneFont = Pane->font();
    PaneFont.setStyleStrategy(QFont::PreferNoShaping);
    Pane->setFont(PaneFont);
    Layout->addWidget(Pane);
    return {Container, Pane};
}

void CompareDialog::_sync_scroll(QTextEdit* /*Source*/, QTextEdit* Target, int Value) {
    if (_syncing_scroll) {
        return;
    }
    _syncing_scroll = true;
    Target->verticalScrollBar()->setValue(Value);
    _syncing_scroll = false;
}
