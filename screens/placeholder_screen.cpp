#include "screens/placeholder_screen.h"

#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include "core/look/font_manager.h"
#include "core/look/theme.h"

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
