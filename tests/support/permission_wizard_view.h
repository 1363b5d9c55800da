#pragma once

// The setup wizard as a person sees it: its pages, its two buttons at the bottom, and on a
// permission page the request button and the sentence that tells the outcome.
#include <QDialog>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QStackedWidget>

#include "views/permission_wizard.h"

inline QStackedWidget* wizard_pages(const QDialog& Wizard) {
    return Wizard.findChild<QStackedWidget*>();
}

// "Skip Setup" on the left, "Next" or "Finish" on the right.
inline QPushButton* wizard_skip_button(const QDialog& Wizard) {
    const QList<QPushButton*> Buttons = Wizard.findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
    return Buttons.isEmpty() ? nullptr : Buttons.first();
}
inline QPushButton* wizard_next_button(const QDialog& Wizard) {
    const QList<QPushButton*> Buttons = Wizard.findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
    return Buttons.isEmpty() ? nullptr : Buttons.last();
}

inline PermissionPage* wizard_permission_page(const QDialog& Wizard, int Index) {
    QStackedWidget* Pages = wizard_pages(Wizard);
    return Pages == nullptr ? nullptr : qobject_cast<PermissionPage*>(Pages->widget(Index));
}
inline QPushButton* request_button(const PermissionPage& Page) {
    return Page.findChild<QPushButton*>();
}
inline QLabel* outcome_label(const PermissionPage& Page) {
    return Page.findChild<QLabel*>(QStringLiteral("permission_outcome"));
}
