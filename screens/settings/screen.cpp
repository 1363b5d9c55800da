// The settings screen's frame, its about cards and its font card.
#include "screens/settings/screen.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFont>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

#include "desktop/look/font_manager.h"
#include "desktop/registry/screen_factory.h"
#include "platform/app_paths.h"
#include "platform/config.h"
#include "platform/locale/locale_service.h"
#include "platform/thread_keeper.h"
#include "screens/settings/card_body.h"
#include "storage/context/app_context.h"
#include "utils/constants.h"
#include "views/permission_wizard.h"
#include "widgets/accessibility.h"
#include "widgets/choice_field.h"
#include "widgets/dialogs.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/wrap_flow_layout.h"

// These three are used by the region card in another source file. A const at namespace scope is
// private to its file unless it was declared extern first, so including screen.h, which does that,
// is what lets the region card link to them.
const QString PAPER_SIZE_UNAVAILABLE_TOOLTIP = QStringLiteral("Not available yet");
const QString PAPER_SIZE_NOTE =
    QStringLiteral("Not used for printing yet: the page view, PDF and Word files are always A4.");
const QString MEASUREMENT_UNIT_NOTE =
    QStringLiteral("Not used yet: page margins are always set and shown in centimeters.");

namespace {

// Whether Family draws in its own face or in a face made to stand in for it with the same
// metrics (Liberation for Arial, Times New Roman and Courier New).
bool is_font_family_drawable(const QString& Family) {
    // QFontInfo reports the face the system really matched, not the one requested. Asking for
    // "Arial" may give "Liberation Sans", which passes by its prefix, while a request answered
    // with an unrelated fallback face fails both tests.
    const QString Drawn = QFontInfo(QFont(Family)).family();
    return Drawn.compare(Family, Qt::CaseInsensitive) == 0 || Drawn.startsWith(QStringLiteral("Liberation"));
}

// (tier, pixel number) of the size options; the numbers only label them.
const QList<QPair<QString, int>>& FONT_TIERS() {
    static const QList<QPair<QString, int>> Tiers{
        {QStringLiteral("small"), 12}, {QStringLiteral("medium"), 16}, {QStringLiteral("large"), 18}};
    return Tiers;
}

// A running worker must never be destroyed with the screen: it leaves the screen's
// children and the keeper deletes it when it ends.
void release_worker(QThread* Thread) {
    // Null is accepted, which covers a worker that was never started or has already been deleted,
    // as the QPointer members then read as null. A worker that has ended stays where it is.
    if (Thread != nullptr && Thread->isRunning()) {
        // Cuts the connections first, so no late signal reaches a screen being destroyed. It has
        // to precede the hand-over, because a bare disconnect would also drop any connection the
        // keeper makes to the thread.
        Thread->disconnect();
        // Without this the screen's base destructor would delete the thread with its other
        // children, and Qt aborts the process when a running QThread is destroyed.
        Thread->setParent(nullptr);
        keep_thread_until_finished(Thread);
    }
}

}  // namespace

const QString& APP_DATA_DIR() {
    static const QString Path = data_dir_path();
    return Path;
}

// Gives each card an empty, parentless body and returns its layout through Layout, which must not
// be null. The caller fills the layout and passes the body to set_body. Margins are zero, so the
// body adds no inset of its own.
QWidget* new_card_body(QVBoxLayout** Layout) {
    auto* Body = new QWidget;
    auto* BodyLayout = new QVBoxLayout(Body);
    BodyLayout->setContentsMargins(0, 0, 0, 0);
    BodyLayout->setSpacing(6);
    *Layout = BodyLayout;
    return Body;
}

// The palette and font size are looked up on every call, so a card rebuilt after a change takes
// the new values, while labels already made keep their old sheet. With a small size of 12 the
// result ends in "font-size:12px;".
QString muted_text_style() {
    return QStringLiteral("color:") + PALETTE["muted"] + QStringLiteral("; font-size:") +
           QString::number(FONTS["small"]) + QStringLiteral("px;");
}

// Differs from the muted style in its colour alone, and is used for information rows where the
// muted one is for notes.
QString body_text_style() {
    return QStringLiteral("color:") + PALETTE["text"] + QStringLiteral("; font-size:") +
           QString::number(FONTS["small"]) + QStringLiteral("px;");
}

// ---- Shell ------------------------------------------------------------------------------

SettingsScreen::SettingsScreen(LocaleService& Locale, AiModelManager& AiRuntime, QWidget* Parent)
    : SettingsScreenBase(Parent), _ai_manager(&AiRuntime), _locale_service(&Locale) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Called for its effect: the first call fixes the path, so it is settled before any card shows
    // it.
    APP_DATA_DIR();
    // The record is loaded once here and then kept. Later refreshes and changes work on this
    // object, so it must not be swapped for another without sharing the new one with the service.
    _config = std::make_shared<AppConfig>(AppConfig::load());
    // One record for the screen and the service: every screen formats with it from now on,
    // and every write goes through the service's lock.
    _locale_service->reload(_config);
    connect(_ai_manager, &AiModelManager::StateChanged, this, &SettingsScreen::_on_ai_state_changed);
    connect(_ai_manager, &AiModelManager::DownloadProgressChanged, this, &SettingsScreen::_on_ai_download_progress);
    // Must come before refresh, which puts bodies into the cards created here.
    _build_ui();
    refresh();
}

SettingsScreen::~SettingsScreen() {
    // The destructor's body runs before the base class deletes the children, which is the last
    // moment a running worker can still be taken out of them.
    release_worker(_ai_readiness_thread);
    release_worker(_ai_remove_model_thread);
}

// Builds the fixed frame: title, scroll area and five empty cards. It runs once, from the
// constructor, and the contents of the cards are left to refresh, which can then replace them
// without disturbing the frame.
void SettingsScreen::_build_ui() {
    auto* OuterLayout = new QVBoxLayout(this);
    OuterLayout->setContentsMargins(16, 16, 16, 16);
    auto* ScrollArea = new QScrollArea;
    // Lets the content follow the width of the viewport, so the flow layout has a real width to
    // wrap the cards in.
    ScrollArea->setWidgetResizable(true);
    ScrollArea->setFrameShape(QFrame::NoFrame);
    auto* ScrollContent = new QWidget;
    auto* ScrollLayout = new QVBoxLayout(ScrollContent);
    ScrollLayout->setSpacing(12);

    auto* TitleLabel = new QLabel(QStringLiteral("Settings"));
    TitleLabel->setStyleSheet(QStringLiteral("font-size:") + QString::number(FONTS["large"]) +
                              QStringLiteral("px; font-weight:700;"));
    ScrollLayout->addWidget(TitleLabel);

    _cards_container = new QWidget;
    _cards_container->setObjectName(QStringLiteral("CardsContainer"));
    _cards_flow_layout = new WrapFlowLayout(_cards_container, 0, 10);
    ScrollLayout->addWidget(_cards_container, 1);
    ScrollLayout->addStretch(1);

    // Cards appear in the flow in the order of these calls. Each gets the shared minimum width, so
    // a narrow window wraps the cards and does not squeeze them below 360 pixels.
    const auto MakeCard = [this](const QString& Title) {
        auto* Card = new ProfileCard(Title);
        Card->setMinimumWidth(SETTINGS_CARD_MIN_WIDTH);
        _cards_flow_layout->addWidget(Card);
        return Card;
    };
    _ai_card = MakeCard(QStringLiteral("AI writing assistant"));
    _ai_card->setObjectName(QStringLiteral("AiCard"));
    _font_card = MakeCard(QStringLiteral("Font"));
    _font_card->setObjectName(QStringLiteral("FontCard"));
    _region_card = MakeCard(QStringLiteral("Region and currency"));
    _region_card->setObjectName(QStringLiteral("RegionCard"));
    _about_card = MakeCard(QStringLiteral("About and data"));
    _about_card->setObjectName(QStringLiteral("AboutCard"));
    _about_us_card = MakeCard(QStringLiteral("About us"));
    _about_us_card->setObjectName(QStringLiteral("AboutUsCard"));

    // The scroll area takes ownership of the content. The content's layout is already installed at
    // this point, which QScrollArea needs in order to size and show it.
    ScrollArea->setWidget(ScrollContent);
    OuterLayout->addWidget(ScrollArea);
}

void SettingsScreen::showEvent(QShowEvent* Event) {
    SettingsScreenBase::showEvent(Event);
    // Repeated on every show, since the record or the runtime's state may have changed while the
    // screen was hidden. It also comes before the check below, so the card is up to date when that
    // check starts.
    refresh();
    // The check may start the model server, so it runs only once the screen is seen and
    // only with AI drafting switched on; until then the card shows the state known so far
    // (a check another screen ran, or none). Later checks are the writer's (Retry).
    if (_config->use_slm && _ai_manager->state() == AiModelState::NOT_CHECKED) {
        _start_ai_readiness_check();
    }
}

// Replaces all five bodies, not just the outdated ones. What a control shows but has not saved is
// lost, which is why the handlers save at once.
void SettingsScreen::refresh() {
    _refresh_ai_card();
    _refresh_font_card();
    _refresh_region_card();
    _refresh_about_card();
    _refresh_about_us_card();
}

// The font handlers and the region handlers save through here, apart from the currency picker,
// which goes through choose_region. They read their control first and pass a function that only
// assigns fields, which keeps the work done under the service's lock short.
void SettingsScreen::_change_config(const std::function<void(AppConfig&)>& Change) {
    // Shared again first: another screen may have handed the service a record of its own.
    _locale_service->reload(_config);
    _locale_service->change_settings(Change);
}

// ---- About and data, About us -----------------------------------------------------------

QLabel* SettingsScreen::_info_label(const QString& Label, const QString& Value) {
    // Both parts are escaped because the row is shown as rich text. A folder named "A&B" or "<x>"
    // then appears as written and is not taken for markup.
    auto* Row =
        new QLabel(QStringLiteral("<b>") + Label.toHtmlEscaped() + QStringLiteral(":</b> ") + Value.toHtmlEscaped());
    Row->setWordWrap(true);
    Row->setStyleSheet(body_text_style());
    // Lets the user select and copy a value such as the folder path.
    Row->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return Row;
}

QLabel* SettingsScreen::_link_label(const QString& Label, const QString& Href, const QString& Text,
                                    const QString& AccessibleName) {
    // The target is escaped as well as the text. A double quote in it would otherwise close the
    // href attribute early.
    auto* Row = new QLabel(QStringLiteral("<b>") + Label.toHtmlEscaped() + QStringLiteral(":</b> <a href=\"") +
                           Href.toHtmlEscaped() + QStringLiteral("\" style=\"color:") + PALETTE["accent"] +
                           QStringLiteral(";\">") + Text.toHtmlEscaped() + QStringLiteral("</a>"));
    Row->setWordWrap(true);
    Row->setStyleSheet(link_label_sheet(body_text_style()));
    Row->setTextFormat(Qt::RichText);
    // The label opens the link itself through the desktop's handler, so no linkActivated slot is
    // needed.
    Row->setOpenExternalLinks(true);
    // TextBrowserInteraction brings keyboard access to the link, so it can be reached and followed
    // without a mouse.
    Row->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByMouse);
    // The visible text may be a shortened form, so the tooltip gives the full target. The
    // accessible name puts the action in front of the text, as in "Call: " followed by the number.
    Row->setToolTip(Href);
    Row->setAccessibleName(AccessibleName + QStringLiteral(": ") + Text);
    return Row;
}

void SettingsScreen::_refresh_about_card() {
    QVBoxLayout* Layout = nullptr;
    QWidget* Body = new_card_body(&Layout);
    Layout->addWidget(_info_label(QStringLiteral("Application"),
                                  QString::fromUtf8(APP_NAME) + QStringLiteral(" v") + QString::fromUtf8(APP_VERSION)));
    // Shows the path fixed at start, which creates no folder. The button below goes through
    // data_dir() instead, which does.
    Layout->addWidget(_info_label(QStringLiteral("Data folder"), APP_DATA_DIR()));
    QPushButton* OpenButton = make_button(QStringLiteral("Open Data Folder"), QStringLiteral("ghost"));
    connect(OpenButton, &QPushButton::clicked, this, &SettingsScreen::_on_open_data_folder_clicked);
    Layout->addWidget(OpenButton);
    // The permission button exists only where the wizard applies, and the test is made again on
    // each rebuild.
    if (is_wizard_applicable()) {
        QPushButton* WizardButton = make_button(QStringLiteral("Run Permission Setup Again"), QStringLiteral("ghost"));
        connect(WizardButton, &QPushButton::clicked, this, &SettingsScreen::_on_rerun_permission_wizard_clicked);
        Layout->addWidget(WizardButton);
    }
    _about_card->set_body({Body});
}

void SettingsScreen::_refresh_about_us_card() {
    QVBoxLayout* Layout = nullptr;
    QWidget* Body = new_card_body(&Layout);
    auto* Intro = new QLabel(QString::fromUtf8(APP_NAME) + QStringLiteral(" is made by ") +
                             QString::fromUtf8(VENDOR_NAME) + QStringLiteral("."));
    // Forces plain text, so that a name containing markup characters is shown literally and not
    // guessed to be rich text.
    Intro->setTextFormat(Qt::PlainText);
    Intro->setWordWrap(true);
    Intro->setStyleSheet(body_text_style());
    Layout->addWidget(Intro);

    const QString Phone = QString::fromUtf8(SUPPORT_PHONE);
    // The tel: target keeps digits and plus signs only, while the label shows the number as it was
    // written. "+00 (12) 34-56" would be dialled as "+00123456".
    QString PhoneDigits;
    for (const QChar Character : Phone) {
        if (Character.isDigit() || Character == QLatin1Char('+')) {
            PhoneDigits.append(Character);
        }
    }
    const QString ContactPage = QString::fromUtf8(CONTACT_PAGE_URL);
    // A display copy: it loses the scheme and all trailing slashes, while ContactPage stays whole
    // as the link's target. The loop ends even if nothing is left, because an empty string does
    // not end with a slash.
    QString ShownPage = ContactPage;
    ShownPage.remove(QStringLiteral("https://"));
    while (ShownPage.endsWith(QLatin1Char('/'))) {
        ShownPage.chop(1);
    }
    const QString Email = QString::fromUtf8(SUPPORT_EMAIL);
    Layout->addWidget(
        _link_label(QStringLiteral("Website"), ContactPage, ShownPage, QStringLiteral("Open the contact page")));
    Layout->addWidget(_link_label(QStringLiteral("Email"), QStringLiteral("mailto:") + Email, Email,
                                  QStringLiteral("Write an email")));
    Layout->addWidget(
        _link_label(QStringLiteral("Phone"), QStringLiteral("tel:") + PhoneDigits, Phone, QStringLiteral("Call")));
    _about_us_card->set_body({Body});
}

void SettingsScreen::_on_open_data_folder_clicked() {
    // data_dir() makes a missing folder owner-only, as at start-up; its error reaches the
    // application's handler and nothing is opened.
    const QString Folder = data_dir();
    // fromLocalFile builds a proper file URL from the path, so spaces or a "#" in a folder name
    // are not read as URL syntax.
    QDesktopServices::openUrl(QUrl::fromLocalFile(Folder));
}

void SettingsScreen::_on_rerun_permission_wizard_clicked() {
    // The dialog lives in this function's frame and is destroyed when it returns, so nothing may
    // keep a pointer to it beyond exec_dialog.
    PermissionWizardDialog Wizard(this);
    exec_dialog(Wizard);
}

// ---- Font -------------------------------------------------------------------------------

void SettingsScreen::_refresh_font_card() {
    QVBoxLayout* Layout = nullptr;
    QWidget* Body = new_card_body(&Layout);

    auto* SizeRow = new QHBoxLayout;
    SizeRow->addWidget(new QLabel(QStringLiteral("Font Size")));
    QStringList Tiers;
    QMap<QString, QString> Labels;
    for (const auto& [Tier, Pixels] : FONT_TIERS()) {
        Tiers.append(Tier);
        // Builds the label from the tier's key: "small" with 12 becomes "Small (12px)". The key
        // alone is stored, so the label can change freely.
        Labels.insert(Tier, Tier.left(1).toUpper() + Tier.mid(1).toLower() + QStringLiteral(" (") +
                                QString::number(Pixels) + QStringLiteral("px)"));
    }
    _font_size_combo = make_choice_field(Tiers, _config->base_font_tier, Labels);
    _font_size_combo->setObjectName(QStringLiteral("FontSizeCombo"));
    connect(_font_size_combo, &ChoiceField::Changed, this, &SettingsScreen::_on_font_size_changed);
    SizeRow->addWidget(_font_size_combo, 1);
    Layout->addLayout(SizeRow);

    auto* StyleRow = new QHBoxLayout;
    auto* StyleCaption = new QLabel(QStringLiteral("Font Style"));
    StyleRow->addWidget(StyleCaption);
    _font_style_combo = new QComboBox;
    label_field(StyleCaption, _font_style_combo);
    _font_style_combo->setObjectName(QStringLiteral("FontStyleCombo"));
    for (const QString& Family : AVAILABLE_FONT_FAMILIES()) {
        // A face that is neither installed nor stood in for by a metric-compatible one would
        // draw in whatever the system picks: it is not offered, unless it is the one chosen.
        if (!Family.isEmpty() && Family != _config->font_family.value() && !is_font_family_drawable(Family)) {
            continue;
        }
        // An empty family stands for the application's own style and takes its name from
        // FontManager. Other families use their display name, or the family name itself where the
        // table has none.
        const QString Shown =
            Family.isEmpty() ? FontManager::modern_style_name() : FONT_FAMILY_DISPLAY_NAMES().value(Family, Family);
        _font_style_combo->addItem(Shown, Family);
    }
    // Searches the item data, so the match is on the stored family and not the shown name. A
    // stored family missing from the available list gives -1, which leaves the box without a
    // selection.
    _font_style_combo->setCurrentIndex(_font_style_combo->findData(_config->font_family.value(), Qt::UserRole,
                                                                   Qt::MatchExactly | Qt::MatchCaseSensitive));
    // Connected after the items and the selection are in place. The first addItem already makes
    // index 0 current, and an earlier connection would save that family over the user's choice.
    connect(_font_style_combo, &QComboBox::currentIndexChanged, this, &SettingsScreen::_on_font_style_changed);
    StyleRow->addWidget(_font_style_combo, 1);
    Layout->addLayout(StyleRow);

    auto* Note = new QLabel(QStringLiteral("Restart Tallowmere for font changes to fully apply."));
    Note->setWordWrap(true);
    Note->setStyleSheet(muted_text_style());
    Layout->addWidget(Note);
    _font_card->set_body({Body});
}

// Saves first and reloads second, because FontManager is given the record itself and would
// otherwise still read the old tier.
void SettingsScreen::_on_font_size_changed() {
    const QString Tier = _font_size_combo->currentData();
    _change_config([&Tier](AppConfig& Config) { Config.base_font_tier = Tier; });
    FontManager::reload(*_config);
}

void SettingsScreen::_on_font_style_changed(int /*Index*/) {
    // Takes the family from the item data. For the application's own style this is an empty
    // string, even though the box shows a name.
    const QString Family = _font_style_combo->currentData().toString();
    _change_config([&Family](AppConfig& Config) { Config.font_family = Family; });
    FontManager::reload(*_config);
}

// ---- Registration -----------------------------------------------------------------------

void register_settings_screen(const AppContext& Context) {
    // The context is captured by value because the factory runs later, when the caller's reference
    // may be gone.
    register_screen(QStringLiteral("Settings"), [Context] {
        // The screen, and with it the loading of the settings, comes into being when the factory
        // is called, not at registration. It keeps pointers to the locale service and the AI
        // runtime, so both must outlive it.
        return std::unique_ptr<QWidget>(new SettingsScreen(Context.locale(), Context.ai_runtime()));
    });
}
