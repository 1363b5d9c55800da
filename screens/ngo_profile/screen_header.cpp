// The identity header of the profile screen: logo, name, facts, completeness and the
// certificates about to expire.
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "screens/ngo_profile/screen.h"
#include "services/profile/ngo_profile_completeness.h"
#include "widgets/flow_layout.h"
#include "widgets/kit/widgets_common.h"

namespace {

// Side of the square logo, used for the label's fixed size as well as for both scaling steps of
// the picture.
constexpr int LOGO_PX = 54;
// Missing items beyond this number are counted instead of named.
constexpr int NAMED_MISSING_ITEMS = 3;
constexpr int MISSING_LABEL_MAX_WIDTH_PX = 150;
constexpr int COMMAND_SPACING_PX = 8;
constexpr int INFO_SPACING_PX = 2;

// Shown in place of an empty name. It points to the card by title and position, so it has to
// follow if that card is renamed or moved.
const QString UNNAMED =
    QStringLiteral("Unnamed Organization \u2014 click \u270F\uFE0F Edit on Contact & Identity (the last card)");

QString small_style(const QString& Colour) {
    return QStringLiteral("color:") + Colour + QStringLiteral("; font-size:") + QString::number(FONTS["small"]) +
           QStringLiteral("px;");
}

QLabel* plain_label(const QString& Text) {
    auto* Label = new QLabel(Text);
    Label->setTextFormat(Qt::PlainText);
    return Label;
}

// Empty facts are skipped, but the proposal count is added in every case, so the line is never
// empty. With the year "1998", the state "Kerala" and 4 proposals it reads "Est. 1998 · Kerala · 4
// proposals generated from this profile".
QString facts_line(const NGOProfile& Profile) {
    QStringList Bits;
    if (!Profile.Tagline.isEmpty()) {
        Bits.append(QLatin1Char('"') + Profile.Tagline + QLatin1Char('"'));
    }
    if (!Profile.EstablishedYear.isEmpty()) {
        Bits.append(QStringLiteral("Est. ") + Profile.EstablishedYear);
    }
    // Districts replace the state instead of following it; the state is used when no district is
    // stored.
    const QString Location = Profile.Districts.isEmpty() ? Profile.State : Profile.Districts.join(QStringLiteral(", "));
    if (!Location.isEmpty()) {
        Bits.append(Location);
    }
    Bits.append(QString::number(Profile.ProposalsGeneratedCount) +
                QStringLiteral(" proposals generated from this profile"));
    return Bits.join(QStringLiteral(" \u00B7 "));
}

// Five items A to E give "Missing: A, B, C +2 more", and three or fewer are named without a tail.
// An empty list would leave a bare "Missing: ", so the caller checks for that first.
QString missing_text(const QStringList& MissingItems) {
    QString Text = QStringLiteral("Missing: ") + MissingItems.mid(0, NAMED_MISSING_ITEMS).join(QStringLiteral(", "));
    if (MissingItems.size() > NAMED_MISSING_ITEMS) {
        Text +=
            QStringLiteral(" +") + QString::number(MissingItems.size() - NAMED_MISSING_ITEMS) + QStringLiteral(" more");
    }
    return Text;
}

}  // namespace

// Throws away the old header and builds a new one from the current profile, so a change to the
// profile shows after this has run. _header_layout must exist by then.
void NGOProfileScreen::_rebuild_header() {
    // Must come first: what follows only adds to the layout, and a second header would otherwise
    // appear under the old one.
    clear_layout(_header_layout);
    // Worked out once, so the ring and the list of missing items come from the same result.
    const CompletenessResult Completeness = compute_completeness(_profile);

    auto* TopRow = new QHBoxLayout;
    TopRow->addWidget(_build_logo_widget());

    auto* InfoColumn = new QVBoxLayout;
    InfoColumn->setSpacing(INFO_SPACING_PX);
    auto* NameRow = new QHBoxLayout;
    QLabel* NameLabel = plain_label(_profile.NGOName.isEmpty() ? UNNAMED : _profile.NGOName);
    NameLabel->setObjectName(QStringLiteral("profileNameLabel"));
    // Wraps rather than widening the page past the window for a long name.
    NameLabel->setWordWrap(true);
    NameLabel->setStyleSheet(QStringLiteral("font-size:") + QString::number(FONTS["large"]) +
                             QStringLiteral("px; font-weight:700;"));
    NameRow->addWidget(NameLabel);
    QLabel* RegistrationChip = make_chip_label(_profile.RegistrationType, QStringLiteral("on"));
    // The registration type is profile text, so it is set to plain here; the chip comes from a
    // shared helper and not from plain_label().
    RegistrationChip->setTextFormat(Qt::PlainText);
    RegistrationChip->setObjectName(QStringLiteral("profileRegistrationChip"));
    NameRow->addWidget(RegistrationChip);
    NameRow->addStretch(1);
    InfoColumn->addLayout(NameRow);
    QLabel* FactsLabel = plain_label(facts_line(_profile));
    FactsLabel->setObjectName(QStringLiteral("profileFactsLabel"));
    FactsLabel->setWordWrap(true);
    FactsLabel->setStyleSheet(small_style(PALETTE["muted"]));
    InfoColumn->addWidget(FactsLabel);
    // The stretch factor gives the spare width to the name and facts, while logo and ring keep to
    // the width they need.
    TopRow->addLayout(InfoColumn, 1);

    auto* RingColumn = new QVBoxLayout;
    auto* RingRow = new QHBoxLayout;
    auto* Ring = new CompletenessRingWidget;
    Ring->set_percent(Completeness.Percent);
    RingRow->addWidget(Ring);
    auto* MissingColumn = new QVBoxLayout;
    QLabel* RingTitle = plain_label(QStringLiteral("Profile completeness"));
    RingTitle->setStyleSheet(small_style(PALETTE["muted"]));
    MissingColumn->addWidget(RingTitle);
    if (!Completeness.MissingItems.isEmpty()) {
        QLabel* MissingLabel = plain_label(missing_text(Completeness.MissingItems));
        MissingLabel->setObjectName(QStringLiteral("profileMissingLabel"));
        MissingLabel->setStyleSheet(small_style(PALETTE["warn"]));
        MissingLabel->setWordWrap(true);
        // Keeps the list narrow beside the ring; with word wrap on, longer text grows downwards
        // and leaves the width to the name.
        MissingLabel->setMaximumWidth(MISSING_LABEL_MAX_WIDTH_PX);
        MissingColumn->addWidget(MissingLabel);
    }
    RingRow->addLayout(MissingColumn);
    RingColumn->addLayout(RingRow);
    TopRow->addLayout(RingColumn);

    _header_layout->addLayout(TopRow);

    // Uses the same day limit as the legal card this line refers to, so a change of that constant
    // reaches both places.
    const QList<LegalCertificate> Expiring = expiring_certificates(_profile, dialog_base::EXPIRY_WARNING_DAYS);
    if (!Expiring.isEmpty()) {
        QStringList Types;
        for (const LegalCertificate& Certificate : Expiring) {
            Types.append(Certificate.CertType);
        }
        QLabel* ExpiryLabel = plain_label(QStringLiteral("\u26A0 Expiring soon: ") + Types.join(QStringLiteral(", ")) +
                                          QStringLiteral(" \u2014 see Legal & Compliance"));
        ExpiryLabel->setObjectName(QStringLiteral("profileExpiryLabel"));
        ExpiryLabel->setStyleSheet(small_style(PALETTE["warn"]));
        _header_layout->addWidget(ExpiryLabel);
    }

    // The header's commands under it, Delete apart at the right; in a narrow window each
    // takes a row of its own.
    auto* Commands = new QWidget;
    // The flow layout needs a widget of its own to work in, so the buttons sit in Commands and not
    // directly in the header's layout.
    auto* BottomRow = new FlowLayout(Commands, QMargins(), COMMAND_SPACING_PX, COMMAND_SPACING_PX, true);
    apply_flow_size_policy(Commands);
    QPushButton* PreviewButton =
        make_button(QStringLiteral("\U0001F441 Preview as proposal section"), QStringLiteral("secondary"));
    connect(PreviewButton, &QPushButton::clicked, this, &NGOProfileScreen::_on_preview_clicked);
    BottomRow->addWidget(PreviewButton);
    QPushButton* DeleteButton = make_button(QStringLiteral("\U0001F5D1 Delete profile"), QStringLiteral("danger"));
    connect(DeleteButton, &QPushButton::clicked, this, &NGOProfileScreen::_on_delete_profile_clicked);
    BottomRow->addWidget(DeleteButton);
    _header_layout->addWidget(Commands);
    // The header is rebuilt after the card toolbar below it was made: Tab reads the header's
    // commands first, then the toolbar's, as the page shows them.
    QWidget* Before = DeleteButton;
    // setTabOrder() links two widgets at a time, so Before moves along the chain: Delete, collapse
    // all, unfilled only, expand unfilled. A null button is skipped and the next one is linked to
    // the last that exists.
    for (QWidget* Stop :
         std::initializer_list<QWidget*>{_collapse_all_button, _unfilled_only_button, _expand_unfilled_button}) {
        if (Stop != nullptr) {
            QWidget::setTabOrder(Before, Stop);
            Before = Stop;
        }
    }
}

// Returns the picture if it can be read and a drawn placeholder otherwise. An empty path, a
// missing file and an unreadable image all end in the placeholder, so the header has a logo area
// of the same size in each case.
QWidget* NGOProfileScreen::_build_logo_widget() {
    auto* Logo = new QLabel;
    Logo->setObjectName(QStringLiteral("profileLogo"));
    Logo->setFixedSize(LOGO_PX, LOGO_PX);
    Logo->setAlignment(Qt::AlignCenter);
    if (!_profile.LogoPath.isEmpty()) {
        // Decoded at the shown size, so a large photo costs little at each rebuild.
        QImageReader Reader(_profile.LogoPath);
        // Applies the orientation stored in a photo, which would otherwise appear lying on its
        // side.
        Reader.setAutoTransform(true);
        const QSize Original = Reader.size();
        // The size comes from the file without decoding the picture. By expanding, the shorter
        // side becomes 54 and the longer one overhangs: 1080 by 540 is read as 108 by 54. A format
        // that reports no size is decoded in full and scaled below.
        if (Original.isValid()) {
            Reader.setScaledSize(Original.scaled(LOGO_PX, LOGO_PX, Qt::KeepAspectRatioByExpanding));
        }
        const QImage Image = Reader.read();
        if (!Image.isNull()) {
            // Brings a picture to size when the reader could not do it while decoding. The
            // overhang is cut off by the label's fixed size, and the centred alignment keeps the
            // middle in view.
            Logo->setPixmap(QPixmap::fromImage(
                Image.scaled(LOGO_PX, LOGO_PX, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)));
            Logo->setStyleSheet(QStringLiteral("border-radius:8px;"));
            return Logo;
        }
    }
    Logo->setText(QStringLiteral("\U0001F331"));
    Logo->setStyleSheet(QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:1,y2:1, stop:0 ") + COLORS["success"] +
                        QStringLiteral(", stop:1 ") + COLORS["success_soft"] + QStringLiteral("); color:") +
                        COLORS["on_accent"] + QStringLiteral("; border-radius:8px; font-size:") +
                        QString::number(ICON_SIZES()["small"]) + QStringLiteral("px;"));
    return Logo;
}
