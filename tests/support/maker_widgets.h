#pragma once

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

#include "screens/proposal_maker/panel/panel_pages.h"
#include "screens/proposal_maker/panel/right_panel_rail.h"
#include "widgets/feedback.h"

class ProposalEditor;
class QTextEdit;

// The proposal maker's widgets, found in a screen by the names they carry or by their
// type, as a person finds them on screen; null when there is none.

// The widget of that object name and type: the header's "NewBlankButton",
// "TemplatesButton", "ImportButton"; the empty card's "EmptyStateNewBlankButton",
// "EmptyStateTemplatesButton", "EmptyStateImportButton"; the ribbon's "Ribbon..." commands;
// the panel's "ProposalEditorArea", "CollapsePanelButton", "RightRailColumn",
// "ExpandPanelButton"; the status band's "ProposalAutosaveLabel" and the like.
template <class WidgetType = QPushButton>
WidgetType* maker_widget(const QWidget* Screen, const char* ObjectName) {
    return Screen->findChild<WidgetType*>(QString::fromLatin1(ObjectName));
}

// The page editor (the screen has one, kept while proposals come and go), for a test of what
// only the editor tells (its sheets, its page count); the page view as a text view otherwise.
ProposalEditor* maker_editor(const QWidget* Screen);
QTextEdit* maker_text_view(const QWidget* Screen);

// The header bar: the title field and the three choosers.
inline QLineEdit* maker_title_field(const QWidget* Screen) {
    return maker_widget<QLineEdit>(Screen, "ProposalTitleField");
}
inline QComboBox* maker_grant_call_chooser(const QWidget* Screen) {
    return maker_widget<QComboBox>(Screen, "GrantCallChooser");
}
inline QComboBox* maker_profile_chooser(const QWidget* Screen) {
    return maker_widget<QComboBox>(Screen, "ProfileChooser");
}
inline QComboBox* maker_open_chooser(const QWidget* Screen) {
    return maker_widget<QComboBox>(Screen, "OpenProposalChooser");
}
inline QWidget* maker_header_bar(const QWidget* Screen) {
    return maker_widget<QWidget>(Screen, "ProposalHeaderBar");
}
// The card shown while nothing is open.
inline QWidget* maker_empty_state(const QWidget* Screen) {
    return maker_widget<QWidget>(Screen, "ProposalEmptyState");
}

// The editor beside the right panel, the panel, its tabs and its first two pages, and the
// rail that stands for the panel while it is collapsed.
inline QSplitter* maker_splitter(const QWidget* Screen) {
    return maker_widget<QSplitter>(Screen, "ProposalEditorSplitter");
}
inline QFrame* maker_side_panel(const QWidget* Screen) {
    return maker_widget<QFrame>(Screen, "ProposalSidePanel");
}
inline QTabWidget* maker_right_tabs(const QWidget* Screen) {
    return maker_widget<QTabWidget>(Screen, "ProposalRightTabs");
}
inline SectionsPanel* maker_sections_panel(const QWidget* Screen) {
    return maker_widget<SectionsPanel>(Screen, "SectionsPanel");
}
inline DonorReqsPanel* maker_donor_reqs_panel(const QWidget* Screen) {
    return maker_widget<DonorReqsPanel>(Screen, "DonorReqsPanel");
}
inline RightPanelRail* maker_rail(const QWidget* Screen) {
    return Screen->findChild<RightPanelRail*>();
}

// The messages of the toasts shown over the screen, the earliest first (their glyphs left out).
inline QStringList maker_toast_texts(const QWidget* Screen) {
    QStringList Texts;
    for (const Toast* Item : Screen->findChildren<Toast*>()) {
        for (const QLabel* Label : Item->findChildren<QLabel*>()) {
            if (Label->text().size() > 2) {
                Texts.append(Label->text());
            }
        }
    }
    return Texts;
}
