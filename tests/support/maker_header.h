#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

// The proposal maker's header bar and empty-state controls, found in a screen by the names
// they carry, as a test reaches what a person sees.
inline QLineEdit* maker_title_field(const QWidget* Screen) {
    return Screen->findChild<QLineEdit*>(QStringLiteral("ProposalTitleField"));
}
inline QComboBox* maker_grant_call_chooser(const QWidget* Screen) {
    return Screen->findChild<QComboBox*>(QStringLiteral("GrantCallChooser"));
}
inline QComboBox* maker_profile_chooser(const QWidget* Screen) {
    return Screen->findChild<QComboBox*>(QStringLiteral("ProfileChooser"));
}
inline QComboBox* maker_open_chooser(const QWidget* Screen) {
    return Screen->findChild<QComboBox*>(QStringLiteral("OpenProposalChooser"));
}
// "NewBlankButton", "TemplatesButton", "ImportButton" in the header;
// "EmptyStateNewBlankButton", "EmptyStateTemplatesButton", "EmptyStateImportButton" on
// the card shown while nothing is open.
inline QPushButton* maker_button(const QWidget* Screen, const char* Name) {
    return Screen->findChild<QPushButton*>(QString::fromLatin1(Name));
}
inline QWidget* maker_header_bar(const QWidget* Screen) {
    return Screen->findChild<QWidget*>(QStringLiteral("ProposalHeaderBar"));
}
inline QWidget* maker_empty_state(const QWidget* Screen) {
    return Screen->findChild<QWidget*>(QStringLiteral("ProposalEmptyState"));
}
