#include "screens/placeholder_screen.h"

#include "screens/proposal_maker/screen.h"

#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include "core/font_manager.h"
#include "core/screen_factory.h"
#include "core/theme.h"

PlaceholderScreen::PlaceholderScreen(const QString& Heading, QWidget* Parent) : QWidget(Parent) {
    setObjectName(QStringLiteral("PlaceholderScreen"));
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(24, 24, 24, 24);
    Label = new QLabel(Heading + QStringLiteral(": not built yet"), this);
    Label->setObjectName(QStringLiteral("PlaceholderLabel"));
    Label->setAlignment(Qt::AlignCenter);
    Label->setWordWrap(true);
    Label->setFont(FontManager::create_font(QStringLiteral("large")));
    QPalette Muted = Label->palette();
    Muted.setColor(QPalette::WindowText, QColor(COLORS["text_muted"]));
    Label->setPalette(Muted);
    Layout->addWidget(Label);
}

QString PlaceholderScreen::text() const {
    return Label->text();
}

namespace {

void register_placeholder(const QString& Key, const QString& Heading) {
    register_screen(Key, [Heading] { return std::unique_ptr<QWidget>(new PlaceholderScreen(Heading)); });
}

}  // namespace

void register_content_screens() {
    register_placeholder(QStringLiteral("Dashboard"), QStringLiteral("Dashboard"));
    register_placeholder(QStringLiteral("GrantCallIntake"), QStringLiteral("Call Intake"));
    register_placeholder(QStringLiteral("NGOProfile"), QStringLiteral("Profile"));
    register_proposal_maker_screen();
    register_placeholder(QStringLiteral("BudgetTemplates"), QStringLiteral("Budget"));
    register_placeholder(QStringLiteral("FunderFinder"), QStringLiteral("Funders"));
    register_placeholder(QStringLiteral("Settings"), QStringLiteral("Settings"));
}
