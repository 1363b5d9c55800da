#include "screens/proposal_maker/versions/compare_dialog.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <future>
#include <tuple>

#include "core/look/font_manager.h"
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

    // Each version is loaded once, for its section map and its plain text. Loading is the
    // slow part and the two loads share nothing (each builds a document of its own and hands
    // back plain values), so B's runs on a thread of its own meanwhile.
    std::future<VersionReading> ReadingB =
        std::async(std::launch::async, [Html = VersionB.ContentHtml] { return read_version(Html); });
    const VersionReading ReadA = read_version(VersionA.ContentHtml);
    const VersionReading ReadB = ReadingB.get();
    RootLayout->addWidget(_build_change_summary_bar(compute_section_changes(ReadA.Sections, ReadB.Sections)));

    auto* PanesRow = new QHBoxLayout;
    const auto [LeftDiffHtml, RightDiffHtml] = version_dialogs::_word_diff_html(ReadA.PlainText, ReadB.PlainText);
    QWidget* LeftContainer = nullptr;
    QWidget* RightContainer = nullptr;
    std::tie(LeftContainer, _left_pane) = _build_pane(VersionA, LeftDiffHtml);
    std::tie(RightContainer, _right_pane) = _build_pane(VersionB, RightDiffHtml);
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
    RootLayout->addWidget(FooterLabel);
}

QWidget* CompareDialog::_build_change_summary_bar(const QList<SectionChange>& Changes) {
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
    auto* Bar = new QWidget;
    Bar->setObjectName(QStringLiteral("CompareSummaryBar"));
    auto* Layout = new QHBoxLayout(Bar);
    Layout->addWidget(new QLabel(QStringLiteral("<b>Changed sections:</b>")));
    if (Changes.isEmpty()) {
        Layout->addWidget(new QLabel(QStringLiteral("no section-level changes")));
    }
    for (const SectionChange& Change : Changes) {
        QLabel* Chip = make_chip_label(SymbolByKind.value(Change.Kind) + u' ' + Change.Name + u' ' + Change.Kind,
                                       ChipKindByKind.value(Change.Kind));
        // A heading is the writer's text: it is shown as it is, never read as markup.
        Chip->setTextFormat(Qt::PlainText);
        Chip->setProperty("ChipKind", ChipKindByKind.value(Change.Kind));
        Layout->addWidget(Chip);
    }
    Layout->addStretch(1);
    return Bar;
}

std::pair<QWidget*, QTextEdit*> CompareDialog::_build_pane(const ProposalVersion& Version, const QString& DiffHtml) {
    auto* Container = new QWidget;
    auto* Layout = new QVBoxLayout(Container);
    Layout->setContentsMargins(0, 0, 0, 0);
    auto* HeaderRow = new QHBoxLayout;
    auto* HeaderLabel = new QLabel(QStringLiteral("<b>") + version_name(Version) + QStringLiteral("</b> \u00B7 ") +
                                   version_caption(Version).toHtmlEscaped() + QStringLiteral(" \u00B7 read-only"));
    HeaderLabel->setTextFormat(Qt::RichText);
    HeaderLabel->setStyleSheet(muted_small_style());
    HeaderRow->addWidget(HeaderLabel);
    HeaderRow->addStretch(1);
    QPushButton* RestoreButton = make_button(QStringLiteral("Restore this \u27F2"), QStringLiteral("ghost"));
    const int VersionId = static_cast<int>(Version.Id.value_or(0));
    connect(RestoreButton, &QPushButton::clicked, this, [this, VersionId] { emit RestoreRequested(VersionId); });
    HeaderRow->addWidget(RestoreButton);
    Layout->addLayout(HeaderRow);
    auto* Pane = new QTextEdit;
    Pane->setReadOnly(true);
    Pane->document()->setUndoRedoEnabled(false);
    // Each side is one paragraph of the whole text: laid out unshaped where the script does
    // not need shaping, it shows about three times sooner.
    QFont PaneFont = Pane->font();
    PaneFont.setStyleStrategy(QFont::PreferNoShaping);
    Pane->setFont(PaneFont);
    Pane->setHtml(QStringLiteral("<div>") + DiffHtml + QStringLiteral("</div>"));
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
