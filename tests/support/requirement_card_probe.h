#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QStringList>

#include "screens/grant_call_intake/requirement_card.h"

// A requirement card's parts, found by their object names.
class RequirementCardProbe {
public:
    static QLabel* category_label(const RequirementCard& Card) {
        return Card.findChild<QLabel*>(QStringLiteral("RequirementCategory"));
    }
    static QLabel* status_label(const RequirementCard& Card) {
        return Card.findChild<QLabel*>(QStringLiteral("RequirementStatus"));
    }
    static QLabel* text_label(const RequirementCard& Card) {
        return Card.findChild<QLabel*>(QStringLiteral("RequirementText"));
    }
    static QLabel* reason_label(const RequirementCard& Card) {
        return Card.findChild<QLabel*>(QStringLiteral("RequirementReason"));
    }
    // Null on a card without the box.
    static QCheckBox* confirm_checkbox(const RequirementCard& Card) {
        return Card.findChild<QCheckBox*>(QStringLiteral("RequirementConfirm"));
    }
    // The goal tags' texts, in order.
    static QStringList sdg_tags(const RequirementCard& Card) {
        QStringList Tags;
        for (const QLabel* Tag : Card.findChildren<QLabel*>(QStringLiteral("RequirementSdgTag"))) {
            Tags.append(Tag->text());
        }
        return Tags;
    }
};
