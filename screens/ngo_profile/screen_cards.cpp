// The fourteen card builders of the profile screen.
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "platform/ai/ai_model_manager.h"
#include "platform/locale/locale_service.h"
#include "screens/ngo_profile/ai_preferences_dialog.h"
#include "screens/ngo_profile/identity_dialogs.h"
#include "screens/ngo_profile/record_dialogs.h"
#include "screens/ngo_profile/screen.h"
#include "services/profile/certificate_rule.h"
#include "services/profile/ngo_profile_ai.h"
#include "services/profile/sdg_mapping.h"
#include "utils/clock.h"
#include "utils/code_points.h"
#include "utils/text_utils.h"
#include "widgets/accessibility.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/wrap_flow_layout.h"

using dialog_base::count_of;
using dialog_base::with_indefinite_article;

namespace {

// Joins the parts of a one-line summary in the plain-text labels. The legal card builds rich text
// and uses its own HTML form of the same dot.
const QString SEPARATOR = QStringLiteral(" \u00B7 ");
const QString NOT_SET = QStringLiteral("Not set.");
const QString TICK = QStringLiteral("\u2714");
const QString CROSS = QStringLiteral("\u2716");
// A team larger than this shows the rest as a number: 5 members give three avatars and "+2".
constexpr int MAX_AVATARS = 3;
// The avatar style in _build_team_card() rounds its corners by 12px, half of this size, which
// makes a circle. Change the two together.
constexpr int AVATAR_PX = 24;
// Counted in code points, not in QString's UTF-16 units, so the cut cannot split a character that
// takes two units.
constexpr int APPROACH_EXCERPT_CODE_POINTS = 60;

// Profile text shows as typed, never as markup.
QLabel* plain_label(const QString& Text, bool WordWrap = true) {
    // The label is made without a parent, so the caller has to hand it to a card or a layout,
    // which then places and owns it.
    auto* Label = new QLabel(Text);
    Label->setTextFormat(Qt::PlainText);
    Label->setWordWrap(WordWrap);
    return Label;
}

// The completeness marks use this test for free text, so a field holding spaces alone does not
// count as filled in. Many bodies and footers use isEmpty() instead and react to stored text of
// whatever kind.
bool is_blank(const QString& Text) {
    return trim_unicode(Text).isEmpty();
}

// A function and not a constant, so the colour and the font size are looked up when a card is
// built, not while the constants above are being set up.
QString small_muted_style() {
    return QStringLiteral("color:") + PALETTE["muted"] + QStringLiteral("; font-size:") +
           QString::number(FONTS["small"]) + QStringLiteral("px;");
}

// "AB" for "alpha beta gamma", "?" for a name without words.
QString initials_of(const QString& Name) {
    // Two words at most are used, and a single word gives a single letter: "alpha" becomes "A".
    // Taking a code point rather than a QChar keeps a first character outside the basic plane
    // whole.
    const QStringList Words = split_whitespace(Name);
    QString Initials;
    for (const QString& Word : Words.mid(0, 2)) {
        Initials += left_code_points(Word, 1).toUpper();
    }
    return Initials.isEmpty() ? QStringLiteral("?") : Initials;
}

// Both arguments go into the markup as they are. Text that comes from the profile must be escaped
// by the caller first, as _build_legal_card() does with the certificate type.
QString coloured_span(const QString& Colour, const QString& Text) {
    return QStringLiteral("<span style=\"color:") + Colour + QStringLiteral("\">") + Text + QStringLiteral("</span>");
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Mission and Vision & Values, edited on the card

ProfileCard* NGOProfileScreen::_build_mission_card() {
    // Passes pointers to members, so the shared builder can read and write this card's own field,
    // editing flag, editor and held text. A mix-up here would make one card edit the other's
    // state. The count in the footer is the one at build time, so it changes with the next
    // rebuild. The last value turns on the polish button.
    return _build_in_place_card({QStringLiteral("Mission"), &NGOProfile::Mission,
                                 &NGOProfileScreen::_is_editing_mission, &NGOProfileScreen::_mission_editor,
                                 &NGOProfileScreen::_held_mission_text,
                                 QStringLiteral("\u2728 auto-used in ") +
                                     QString::number(_profile.ProposalsGeneratedCount) + QStringLiteral(" proposals"),
                                 true});
}

// Same arrangement as the mission card, with its own set of members and without the polish button.
ProfileCard* NGOProfileScreen::_build_vision_card() {
    return _build_in_place_card({QStringLiteral("Vision & Values"), &NGOProfile::VisionValues,
                                 &NGOProfileScreen::_is_editing_vision, &NGOProfileScreen::_vision_editor,
                                 &NGOProfileScreen::_held_vision_text,
                                 QStringLiteral("\u2728 used in About the Organization"), false});
}

// Builds one of two forms, chosen by the editing flag: an editor with Save and Cancel, or the
// stored text with an Edit link. The buttons do not alter the card in place; they change the
// screen's state and have the cards built again. The handlers capture Spec by copy, because the
// caller's temporary is gone by the time a click arrives.
ProfileCard* NGOProfileScreen::_build_in_place_card(const InPlaceCard& Spec) {
    auto* Card = new ProfileCard(Spec.Title);
    // A copy taken at build time. The footer and the completeness mark at the end depend on it in
    // both forms of the card.
    const QString Stored = _profile.*Spec.Field;
    if (this->*Spec.IsEditing) {
        Card->set_editing_style(true);
        auto* Editor = new QTextEdit;
        // Pasted formatting is dropped, since the field keeps plain text.
        Editor->setAcceptRichText(false);
        Editor->setMinimumHeight(PARAGRAPH_MIN_HEIGHT);
        Editor->setAccessibleName(Spec.Title);
        // A rebuild of the grid brings back what was typed, not the stored text.
        const std::optional<QString>& Held = this->*Spec.HeldText;
        // An empty held text still wins over the stored one: somebody who cleared the editor gets
        // it back empty after a rebuild. The text is set before textChanged is connected, so
        // filling the editor does not count as typing and leaves the held text unset.
        Editor->setPlainText(Held ? *Held : Stored);
        // Recorded before the signal is connected, because the handler below compares against it.
        // The Edit handler also finds the new editor through this member.
        this->*Spec.Editor = Editor;
        connect(Editor, &QTextEdit::textChanged, this, [this, Spec, Editor] {
            // Once a rebuild has put another editor in this member, a late signal from the old one
            // must not overwrite the text held for the new one.
            if (this->*Spec.Editor == Editor) {
                this->*Spec.HeldText = Editor->toPlainText();
            }
        });
        if (Spec.HasPolish) {
            QPushButton* PolishButton =
                make_button(QStringLiteral("\u2728 Polish wording (offline AI)"), QStringLiteral("secondary"));
            // Setting the polished text fires textChanged, so it becomes the held text just as
            // typing would. The stored field stays as it was until Save, and Cancel still drops
            // the result.
            connect(PolishButton, &QPushButton::clicked, this, [this, Editor] {
                Editor->setPlainText(polish_wording(Editor->toPlainText(), _profile.AIPreferences));
            });
            Card->set_body({Editor, PolishButton});
        } else {
            Card->set_body({Editor});
        }
        QPushButton* SaveButton = make_button(QStringLiteral("\U0001F4BE Save"), QStringLiteral("primary"));
        connect(SaveButton, &QPushButton::clicked, this, [this, Spec, Editor] {
            // The field is filled before _persist_and_refresh(), which has to find the new text in
            // the profile. Trimming turns an entry of blanks into an empty field, and the card
            // then reads "Not set.".
            _profile.*Spec.Field = trim_unicode(Editor->toPlainText());
            _persist_and_refresh();
            // The button that was clicked belongs to the card before the refresh. Focus is
            // therefore asked for by card title and action text, which also fit the newly built
            // card.
            _focus_card_action(Spec.Title, profile_screen::EDIT_ACTION_TEXT);
        });
        QPushButton* CancelButton = make_button(QStringLiteral("\u2716 Cancel"), QStringLiteral("ghost"));
        connect(CancelButton, &QPushButton::clicked, this, [this, Spec] {
            // The flag and the held text are both cleared before the rebuild. With the flag still
            // set the editor would come back, and with the held text left over the next Edit would
            // open on the abandoned wording instead of the stored one.
            this->*Spec.IsEditing = false;
            (this->*Spec.HeldText).reset();
            _rebuild_cards();
            _focus_card_action(Spec.Title, profile_screen::EDIT_ACTION_TEXT);
        });
        Card->set_header_actions({SaveButton, CancelButton});
        // The keys are tied to the same two buttons, so keyboard and mouse run the same handlers.
        bind_in_place_editor_keys(Editor, SaveButton, CancelButton);
    } else {
        // As tall as the text it shows: the room to write in belongs to the editor.
        QLabel* BodyLabel = plain_label(Stored.isEmpty() ? NOT_SET : Stored);
        BodyLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        Card->set_body({BodyLabel});
        QPushButton* EditButton = make_button(profile_screen::EDIT_ACTION_TEXT, QStringLiteral("link"));
        // In Qt control text a single & marks a shortcut letter and a doubled one stands for
        // itself, so "Vision & Values" is passed on as "Vision && Values". The title is copied
        // first because replace() changes the string it is called on.
        name_control(EditButton, QStringLiteral("Edit ") +
                                     strip_decoration(QString(Spec.Title).replace(u'&', QStringLiteral("&&"))));
        connect(EditButton, &QPushButton::clicked, this, [this, Spec] {
            // The flag must be set before the rebuild, since the builder reads it to choose the
            // editor form and then stores the new editor in the member used below.
            this->*Spec.IsEditing = true;
            _rebuild_cards();
            // The person clicked Edit to write: the new editor takes the keys, at the end
            // of the text.
            if (QTextEdit* Editor = this->*Spec.Editor) {
                Editor->moveCursor(QTextCursor::End);
                Editor->setFocus(Qt::OtherFocusReason);
                // The editor and its Save show whole, with the page moved no more than that.
                for (QWidget* Up = Editor; Up != nullptr; Up = Up->parentWidget()) {
                    // The handler has no pointer to the rebuilt card, so it climbs from the editor
                    // through its parents and stops at the first ProfileCard, the one that holds
                    // it.
                    if (auto* Shown = qobject_cast<ProfileCard*>(Up)) {
                        _scroll_into_view(Shown);
                        break;
                    }
                }
            }
        });
        Card->set_header_actions({EditButton});
    }
    // The footer and the mark follow the stored text, not what is being typed.
    if (!Stored.isEmpty()) {
        Card->set_footer(Spec.FooterText);
    }
    // While editing, the mark keeps the state of the last saved text; clearing the editor does not
    // remove it before Save.
    Card->set_complete(!is_blank(Stored));
    return Card;
}

// ---------------------------------------------------------------------------------------
// Who the organisation is and where it works

ProfileCard* NGOProfileScreen::_build_focus_sdgs_card() {
    auto* Card = new ProfileCard(QStringLiteral("Focus & SDGs"));
    auto* Body = new QWidget;
    auto* BodyLayout = new QVBoxLayout(Body);
    BodyLayout->setContentsMargins(0, 0, 0, 0);
    BodyLayout->addWidget(profile_screen::_chips_row(_profile.FocusAreas, QStringLiteral("on")));
    // The reasons are worked out once from the focus areas, and each goal's chip below picks its
    // own text from the list.
    const QList<SdgReason> Reasons = explain_sdgs(_profile.FocusAreas);
    // A copy is sorted, so showing the card does not reorder the goals in the profile. The stable
    // sort keeps goals with equal keys in their stored order.
    QStringList Goals = _profile.Sdgs;
    std::stable_sort(Goals.begin(), Goals.end(), [](const QString& Left, const QString& Right) {
        return sdg_sort_key(Left) < sdg_sort_key(Right);
    });
    auto* SdgRow = new QWidget;
    auto* SdgFlow = new WrapFlowLayout(SdgRow, 0, profile_screen::CHIP_SPACING_PX);
    for (const QString& Goal : Goals) {
        auto* Chip = new SdgReasonChip(Goal, sdg_reason_text(Goal, Reasons));
        // A stored goal without a number shows its label, which is profile text.
        Chip->code_label->setTextFormat(Qt::PlainText);
        SdgFlow->addWidget(Chip);
    }
    BodyLayout->addWidget(SdgRow);
    Card->set_body({Body});
    _add_dialog_edit_button(Card, profile_dialog_factory<FocusSdgsDialog>());
    // Either list is enough for the footer, while the mark below needs both. A profile with focus
    // areas but no goals shows the footer and stays incomplete.
    if (!_profile.FocusAreas.isEmpty() || !_profile.Sdgs.isEmpty()) {
        Card->set_footer(QStringLiteral("\u2728 used in: About the Organization, AI drafts"));
    }
    Card->set_complete(!_profile.FocusAreas.isEmpty() && !_profile.Sdgs.isEmpty());
    return Card;
}

// Makes one entry for each expected certificate type and joins them into a coloured line. Along
// the way two flags are kept: HasWarning styles the footer and AllValid sets the completeness
// mark.
ProfileCard* NGOProfileScreen::_build_legal_card() {
    auto* Card = new ProfileCard(QStringLiteral("Legal & Compliance"));
    // The region's preset types decide what is looked for. With presets present, a stored
    // certificate of another type gets no entry on this card.
    QStringList ExpectedTypes = LocaleService::instance().region().CertificateTypes;
    if (ExpectedTypes.isEmpty()) {
        // Without presets the profile's own certificates serve as the list. Those with a blank
        // type are left out, as there would be no name to show.
        for (const LegalCertificate& Certificate : _profile.LegalCertificates) {
            if (!is_blank(Certificate.CertType)) {
                ExpectedTypes.append(Certificate.CertType);
            }
        }
    }
    // Taken once before the loop, so the types are judged against the same day even if midnight
    // passes meanwhile.
    const QDate Today = local_today();
    bool HasWarning = false;
    // Starts true and is cleared by a missing or an expired certificate. With nothing to loop over
    // it would stay true, which is why the empty case after the loop clears it as well.
    bool AllValid = true;
    QStringList Items;
    for (const QString& CertType : ExpectedTypes) {
        // The type is free text outside the presets; the line is rich text.
        const QString Shown = CertType.toHtmlEscaped();
        // The lookup is by type, and a type without a stored certificate comes out as Missing in
        // the switch below.
        const CertificateState State = certificate_state(certificate_for_type(_profile.LegalCertificates, CertType),
                                                         Today, dialog_base::EXPIRY_WARNING_DAYS);
        switch (State.Status) {
            case CertificateStatus::Missing:
                Items.append(
                    coloured_span(PALETTE["danger"], CROSS + QLatin1Char(' ') + Shown + QStringLiteral(" not added")));
                HasWarning = true;
                AllValid = false;
                break;
            case CertificateStatus::Expired:
                Items.append(
                    coloured_span(PALETTE["danger"], QStringLiteral("\u26A0 ") + Shown + QStringLiteral(" expired")));
                HasWarning = true;
                AllValid = false;
                break;
            case CertificateStatus::Expiring:
                // With 12 days left the entry ends in "(12d)". The value_or(0) guards the
                // optional, so an absent number reads as 0 instead of being dereferenced.
                Items.append(coloured_span(PALETTE["warn"], QStringLiteral("\u26A0 ") + Shown + QStringLiteral(" (") +
                                                                QString::number(State.DaysLeft.value_or(0)) +
                                                                QStringLiteral("d)")));
                // AllValid is left alone here: a certificate close to its end is still in force.
                // Such a card carries the warning footer and the completeness mark together.
                HasWarning = true;
                break;
            case CertificateStatus::Valid:
                Items.append(TICK + QLatin1Char(' ') + Shown);
                break;
        }
    }
    // No preset types and nothing stored: nothing is valid, so the card is not complete.
    if (ExpectedTypes.isEmpty()) {
        Items.append(coloured_span(PALETTE["danger"], CROSS + QStringLiteral(" No registrations added")));
        HasWarning = true;
        AllValid = false;
    }
    // The colours and the &nbsp; need rich text, so whatever joins Items has to be escaped or
    // fixed text. A certificate type added unescaped would be read as markup.
    auto* BodyLabel = new QLabel(Items.join(QStringLiteral(" &nbsp;\u00B7&nbsp; ")));
    BodyLabel->setTextFormat(Qt::RichText);
    BodyLabel->setWordWrap(true);
    Card->set_body({BodyLabel});
    _add_dialog_edit_button(Card, profile_dialog_factory<LegalComplianceDialog>());
    Card->set_footer(QStringLiteral("\U0001F4CE files listed on the Annexure page (Insert page \u2192 Annexure page)"),
                     HasWarning);
    Card->set_complete(AllValid);
    return Card;
}

ProfileCard* NGOProfileScreen::_build_geography_card() {
    auto* Card = new ProfileCard(QStringLiteral("Geography"));
    QStringList LocationBits;
    if (!_profile.State.isEmpty()) {
        LocationBits.append(_profile.State);
    }
    if (!_profile.Districts.isEmpty()) {
        LocationBits.append(_profile.Districts.join(QStringLiteral(", ")));
    }
    // State and districts are joined by a colon: "Kerala" with Wayanad and Idukki gives "Kerala:
    // Wayanad, Idukki". If one part is empty the other stands alone, without the colon.
    QString Summary = LocationBits.isEmpty() ? NOT_SET : LocationBits.join(QStringLiteral(": "));
    if (!_profile.Villages.isEmpty()) {
        Summary += SEPARATOR + count_of(_profile.Villages.size(), QStringLiteral("village"));
    }
    if (_profile.IsAspirationalDistrict) {
        Summary += SEPARATOR + QStringLiteral("Aspirational District");
    }
    Card->set_body({plain_label(Summary)});
    _add_dialog_edit_button(Card, profile_dialog_factory<GeographyDialog>());
    if (!_profile.State.isEmpty()) {
        Card->set_footer(QStringLiteral("\u2728 used in proposals + donor matching"));
    }
    // State and at least one district are needed. Villages and the aspirational mark are extras
    // that do not affect completeness.
    Card->set_complete(!is_blank(_profile.State) && !_profile.Districts.isEmpty());
    return Card;
}

ProfileCard* NGOProfileScreen::_build_contact_card() {
    auto* Card = new ProfileCard(QStringLiteral("Contact & Identity"));
    QStringList Lines;
    // Empty values are skipped, so the line has no doubled separators. The order of this list is
    // the order shown.
    for (const QString& Value : {_profile.Address, _profile.Email, _profile.Phone, _profile.Website}) {
        if (!Value.isEmpty()) {
            Lines.append(Value);
        }
    }
    // The ticks say that a path is stored, not that the file can be opened. The cover photo's path
    // lives in the cover page settings, so _build_cover_page_card() depends on the same value.
    QLabel* LogoStatusLabel = plain_label(QStringLiteral("Logo ") + (_profile.LogoPath.isEmpty() ? CROSS : TICK) +
                                          QStringLiteral(" \u00B7 Cover photo ") +
                                          (_profile.CoverPage.CoverPhotoPath.isEmpty() ? CROSS : TICK) +
                                          QStringLiteral(" (used on proposal cover page)"));
    LogoStatusLabel->setStyleSheet(small_muted_style());
    Card->set_body({plain_label(Lines.isEmpty() ? NOT_SET : Lines.join(SEPARATOR)), LogoStatusLabel});
    _add_dialog_edit_button(Card, profile_dialog_factory<ContactIdentityDialog>());
    // The registration number and date count here although the body does not show them. A card
    // with its four contact lines and the logo filled in can therefore still be incomplete.
    Card->set_complete(!is_blank(_profile.Address) && !is_blank(_profile.Email) && !is_blank(_profile.Phone) &&
                       !is_blank(_profile.Website) && !_profile.LogoPath.isEmpty() &&
                       !is_blank(_profile.RegistrationNumber) && _profile.RegistrationDate.has_value());
    return Card;
}

// ---------------------------------------------------------------------------------------
// The organisation's record

ProfileCard* NGOProfileScreen::_build_team_card() {
    auto* Card = new ProfileCard(QStringLiteral("Team & Board"));
    const QList<TeamMember>& Members = _profile.TeamMembers;
    // The two counts compare MemberType with exact text. A member of another type is in neither,
    // so they need not add up to the size of the team.
    const auto StaffCount = std::count_if(Members.begin(), Members.end(), [](const TeamMember& Member) {
        return Member.MemberType == QStringLiteral("Staff");
    });
    const auto BoardCount = std::count_if(Members.begin(), Members.end(), [](const TeamMember& Member) {
        return Member.MemberType == QStringLiteral("Board");
    });
    // Bios are checked for the whole team, whatever the member type, and one blank bio is enough
    // to keep the card from being complete.
    const auto MissingBioCount =
        std::count_if(Members.begin(), Members.end(), [](const TeamMember& Member) { return is_blank(Member.Bio); });

    auto* AvatarsRow = new QWidget;
    auto* AvatarsLayout = new QHBoxLayout(AvatarsRow);
    AvatarsLayout->setContentsMargins(0, 0, 0, 0);
    // mid() accepts a length beyond the end, so a team of two gives two avatars and an empty team
    // gives none.
    for (const TeamMember& Member : Members.mid(0, MAX_AVATARS)) {
        QLabel* AvatarLabel = plain_label(initials_of(Member.Name), false);
        AvatarLabel->setFixedSize(AVATAR_PX, AVATAR_PX);
        AvatarLabel->setAlignment(Qt::AlignCenter);
        AvatarLabel->setStyleSheet(QStringLiteral("background:") + COLORS["border"] +
                                   QStringLiteral("; border-radius:12px; font-size:") +
                                   QString::number(FONTS["small"]) + QStringLiteral("px;"));
        AvatarsLayout->addWidget(AvatarLabel);
    }
    if (Members.size() > MAX_AVATARS) {
        QLabel* MoreLabel = plain_label(QStringLiteral("+") + QString::number(Members.size() - MAX_AVATARS), false);
        MoreLabel->setStyleSheet(small_muted_style());
        AvatarsLayout->addWidget(MoreLabel);
    }
    AvatarsLayout->addStretch(1);

    const QString Summary = Members.isEmpty() ? QStringLiteral("No team members added yet.")
                                              : count_of(StaffCount, QStringLiteral("staff")) + SEPARATOR +
                                                    count_of(BoardCount, QStringLiteral("board member"));
    Card->set_body({AvatarsRow, plain_label(Summary, false)});
    _add_dialog_edit_button(Card, profile_dialog_factory<TeamDialog>());
    // The warning comes first, so the usual footer appears only when no bio is missing. An empty
    // team has neither footer.
    if (MissingBioCount > 0) {
        Card->set_footer(count_of(MissingBioCount, QStringLiteral("bio")) +
                             QStringLiteral(" missing \u2014 affects Team section in proposals"),
                         true);
    } else if (!Members.isEmpty()) {
        Card->set_footer(QStringLiteral("\u2728 used in Team section"));
    }
    // An empty team has no missing bios either, so the first test is what keeps it from counting
    // as complete.
    Card->set_complete(!Members.isEmpty() && MissingBioCount == 0);
    return Card;
}

ProfileCard* NGOProfileScreen::_build_financials_card() {
    auto* Card = new ProfileCard(QStringLiteral("Financials"));
    QStringList Bits;
    if (!_profile.AuditReports.isEmpty()) {
        // The last entry is shown as the latest, so the list has to end with the newest report; no
        // sorting by year happens here. The check above matters because constLast() must not be
        // called on an empty list.
        const AuditReport& LatestAudit = _profile.AuditReports.constLast();
        Bits.append(QStringLiteral("Audit ") + LatestAudit.FinancialYear + QLatin1Char(' ') +
                    (LatestAudit.FilePath.isEmpty() ? CROSS : TICK));
    }
    if (!_profile.AnnualBudget.isEmpty()) {
        // A bare amount reads in the region's money format ("₹86,00,000"); anything with words
        // ("₹ 45 lakh (approx.)") is the writer's own phrasing and is kept as typed.
        const LocaleService& Locale = LocaleService::instance();
        // Two letters in a row, of whatever script, count as a word; a lone letter or a currency
        // sign does not. Being static, the pattern is compiled once and reused by later builds.
        static const QRegularExpression WORDS(QStringLiteral("\\p{L}{2,}"),
                                              QRegularExpression::UseUnicodePropertiesOption);
        QString Bare = _profile.AnnualBudget.trimmed();
        // A three-letter capital code at either end is taken off before the word test, or "INR
        // 8600000" would count as wording. It leaves "8600000", while "45 lakh" keeps its word.
        // Trimming first lets the pattern meet the code at the very start or end.
        Bare.remove(QRegularExpression(QStringLiteral("^[A-Z]{3}\\s*|\\s*[A-Z]{3}$")));
        // The stripped copy serves the word test alone; parsing gets the stored text with its code
        // or sign. Words skip the parsing, and a text that cannot be parsed also yields no amount,
        // so both are shown as typed.
        const std::optional<double> Amount =
            Bare.contains(WORDS) ? std::nullopt : Locale.parse_currency(_profile.AnnualBudget);
        Bits.append(QStringLiteral("Annual budget ") +
                    (Amount ? Locale.format_money(*Amount, QString()) : _profile.AnnualBudget));
    }
    // Added even when the count is zero, so the body has text for an empty profile too.
    Bits.append(QStringLiteral("Funding history: ") +
                count_of(_profile.FundingHistory.size(), QStringLiteral("grant")));
    Card->set_body({plain_label(Bits.join(SEPARATOR))});
    _add_dialog_edit_button(Card, profile_dialog_factory<FinancialsDialog>());
    if (_profile.AuditReports.isEmpty()) {
        Card->set_footer(QStringLiteral("Audit report missing"), true);
    } else {
        Card->set_footer(QStringLiteral("\u2728 used in Track Record, budget credibility"));
    }
    // The bank account number and IFSC are required but not shown in the body, and an audit report
    // counts whether or not a file is attached to it.
    Card->set_complete(!is_blank(_profile.AnnualBudget) && !_profile.AuditReports.isEmpty() &&
                       !is_blank(_profile.BankAccountNumber) && !is_blank(_profile.BankIfsc) &&
                       !_profile.FundingHistory.isEmpty());
    return Card;
}

ProfileCard* NGOProfileScreen::_build_impact_card() {
    auto* Card = new ProfileCard(QStringLiteral("Impact & Success Stories"));
    QStringList MetricTexts;
    for (const ImpactMetric& Metric : _profile.ImpactMetrics) {
        // The trim removes the joining space when one half is empty: an empty value with the label
        // "trees planted" gives "trees planted".
        MetricTexts.append(trim_unicode(Metric.Value + QLatin1Char(' ') + Metric.Label));
    }
    QStringList Bits;
    const QString MetricsText = MetricTexts.join(SEPARATOR);
    // Tests the joined text and not the list, so a single metric with neither value nor label adds
    // no empty part before the story count.
    if (!MetricsText.isEmpty()) {
        Bits.append(MetricsText);
    }
    Bits.append(count_of(_profile.SuccessStories.size(), QStringLiteral("success story")));
    Card->set_body({plain_label(Bits.join(SEPARATOR))});
    _add_dialog_edit_button(Card, profile_dialog_factory<ImpactStoriesDialog>());
    // One metric or one story brings the footer; the completeness mark further down asks for both
    // kinds.
    if (!_profile.ImpactMetrics.isEmpty() || !_profile.SuccessStories.isEmpty()) {
        Card->set_footer(QStringLiteral("\u2728 auto-inserted in Executive Summary & Track Record"));
    }
    Card->set_complete(!_profile.ImpactMetrics.isEmpty() && !_profile.SuccessStories.isEmpty());
    return Card;
}

ProfileCard* NGOProfileScreen::_build_cover_page_card() {
    auto* Card = new ProfileCard(QStringLiteral("\U0001F4D5 Proposal Cover Page"));
    const CoverPageConfig& Cover = _profile.CoverPage;
    QStringList Elements;
    if (Cover.ShowLogo) {
        Elements.append(QStringLiteral("logo"));
    }
    if (Cover.ShowCoverPhoto) {
        Elements.append(QStringLiteral("cover photo"));
    }
    if (Cover.ShowTagline) {
        Elements.append(QStringLiteral("tagline"));
    }
    // With logo and tagline switched on this reads "logo + tagline". The switches say what is to
    // be shown, not whether a file or text exists for it.
    const QString ElementText =
        Elements.isEmpty() ? QStringLiteral("no elements selected") : Elements.join(QStringLiteral(" + "));
    Card->set_body({plain_label(QStringLiteral("Layout: \"") + Cover.Layout + QLatin1Char('"') + SEPARATOR +
                                ElementText + QLatin1Char(' ') + TICK)});
    _add_dialog_edit_button(Card, profile_dialog_factory<CoverPageDialog>());
    Card->set_footer(QStringLiteral("\u2728 used as page 1 of every proposal (Insert Page \u2192 Cover page)"));
    // The stored photo path alone decides the mark. The layout and the three switches play no part
    // in it, not even the one for the photo itself.
    Card->set_complete(!Cover.CoverPhotoPath.isEmpty());
    return Card;
}

ProfileCard* NGOProfileScreen::_build_history_card() {
    auto* Card = new ProfileCard(QStringLiteral("\U0001F4DC History & Approach"));
    QStringList Bits;
    if (!_profile.EstablishedYear.isEmpty()) {
        Bits.append(QStringLiteral("Founded ") + _profile.EstablishedYear);
    }
    Bits.append(count_of(_profile.Milestones.size(), QStringLiteral("milestone")));
    if (!_profile.ApproachDescription.isEmpty()) {
        // A longer description is cut after 60 code points for this line; the stored text is not
        // changed.
        Bits.append(QStringLiteral("Approach: ") +
                    left_code_points(_profile.ApproachDescription, APPROACH_EXCERPT_CODE_POINTS));
    }
    Card->set_body({plain_label(Bits.join(SEPARATOR))});
    _add_dialog_edit_button(Card, profile_dialog_factory<HistoryApproachDialog>());
    // The footer looks at the founding story and the milestones. An approach description by itself
    // does not bring it up, though the mark below requires it.
    if (!_profile.FoundingStory.isEmpty() || !_profile.Milestones.isEmpty()) {
        Card->set_footer(QStringLiteral("\u2728 feeds About the Organization & Methodology (AI context)"));
    }
    Card->set_complete(!is_blank(_profile.FoundingStory) && !_profile.Milestones.isEmpty() &&
                       !is_blank(_profile.ApproachDescription));
    return Card;
}

ProfileCard* NGOProfileScreen::_build_recognition_card() {
    auto* Card = new ProfileCard(QStringLiteral("\U0001F3C5 Recognition & Partnerships"));
    // India's registry is asked for only of an organisation in India.
    const bool IsIndian = dialog_base::is_indian_organisation(_profile);
    // The conditional is in brackets because + binds tighter than ?:, and without them the counts
    // would belong to one branch. Outside India the first part is empty and the line begins with
    // the awards.
    const QString Summary =
        (IsIndian ? QStringLiteral("Darpan ID ") + (_profile.DarpanId.isEmpty() ? CROSS : TICK) + SEPARATOR
                  : QString()) +
        count_of(_profile.Awards.size(), QStringLiteral("award")) + SEPARATOR +
        count_of(_profile.Partnerships.size(), QStringLiteral("partnership"));
    Card->set_body({plain_label(Summary)});
    _add_dialog_edit_button(Card, profile_dialog_factory<RecognitionDialog>());
    if (!_profile.DarpanId.isEmpty() || !_profile.Awards.isEmpty() || !_profile.Partnerships.isEmpty()) {
        Card->set_footer(QStringLiteral("\u2728 credibility content in Track Record (AI context)"));
    }
    // The first part reads as "if Indian, then an ID is needed", so an organisation elsewhere can
    // complete the card without one. Awards and partnerships are required of both.
    Card->set_complete((!IsIndian || !is_blank(_profile.DarpanId)) && !_profile.Awards.isEmpty() &&
                       !_profile.Partnerships.isEmpty());
    return Card;
}

ProfileCard* NGOProfileScreen::_build_ai_preferences_card() {
    auto* Card = new ProfileCard(QStringLiteral("\U0001F916 AI Writing Preferences"));
    Card->set_highlight_border();
    const AIWritingPreferences& Preferences = _profile.AIPreferences;
    // Each bool becomes 0 or 1, so the sum runs from 0 to 5. Adding a sixth fact means changing
    // the "/5" in the text below too.
    const int GroundingCount = int(!Preferences.Programmes.isEmpty()) + int(!Preferences.ProofPoints.isEmpty()) +
                               int(!Preferences.NameablePartners.isEmpty()) + int(!is_blank(Preferences.ExtraFacts)) +
                               int(!is_blank(Preferences.StyleExemplar));
    // The line feed splits the summary in two: how the assistant writes and for whom, then the
    // counts. It works as a plain character because the label shows plain text.
    QString Text = QStringLiteral("Office assistant") + SEPARATOR + lower_case(Preferences.Tone) + QLatin1Char(' ') +
                   Preferences.Language + QStringLiteral(" \u00B7 for ") +
                   with_indefinite_article(lower_case(Preferences.Reader)) + QLatin1Char('\n') +
                   QString::number(Preferences.PreferredTerms.size()) + QStringLiteral(" preferred") + SEPARATOR +
                   QString::number(Preferences.BannedTerms.size()) + QStringLiteral(" banned") + SEPARATOR +
                   count_of(Preferences.Glossary.size(), QStringLiteral("acronym")) + SEPARATOR +
                   QString::number(GroundingCount) + QStringLiteral("/5 grounding facts");
    if (!Preferences.SectionRules.isEmpty()) {
        Text += SEPARATOR + count_of(Preferences.SectionRules.size(), QStringLiteral("section override"));
    }
    Card->set_body({plain_label(Text)});
    _add_dialog_edit_button(Card, profile_dialog_factory<AIPreferencesDialog>());
    Card->set_footer(QStringLiteral("\u2699 controls the system prompt sent to ") +
                     QString::fromUtf8(AI_ASSISTANT_PUBLIC_NAME));
    // This set differs from the five grounding facts. Nameable partners and the style exemplar do
    // not count here, while preferred and banned terms do: "5/5 grounding facts" without a banned
    // term is incomplete, and "3/5" can be complete.
    Card->set_complete_badge(!Preferences.PreferredTerms.isEmpty() && !Preferences.BannedTerms.isEmpty() &&
                             !is_blank(Preferences.ExtraFacts) && !Preferences.Programmes.isEmpty() &&
                             !Preferences.ProofPoints.isEmpty());
    return Card;
}

ProfileCard* NGOProfileScreen::_build_gallery_card() {
    auto* Card = new ProfileCard(QStringLiteral("\U0001F5BC Gallery"));
    const QList<GalleryPhoto>& Photos = _profile.GalleryPhotos;
    Card->set_body({plain_label(
        Photos.isEmpty() ? QStringLiteral("No photos added yet.") : count_of(Photos.size(), QStringLiteral("photo")),
        false)});
    _add_dialog_edit_button(Card, profile_dialog_factory<GalleryDialog>());
    if (!Photos.isEmpty()) {
        Card->set_footer(QStringLiteral("\u2728 feeds the Gallery page in Proposal Maker"));
    }
    // One photo is enough, so the footer and the mark appear together on this card.
    Card->set_complete(!Photos.isEmpty());
    return Card;
}
