#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class ProposalMakerScreen;
class QAction;
class QMenu;
class QPushButton;
class QWidget;
class SectionsPanel;

// Ends a proposal maker screen of a test: its readiness check is let finish first, so no
// thread of the screen outlives the test. Does nothing for an empty pointer.
void close_maker_screen(std::unique_ptr<ProposalMakerScreen>& Screen);
// The same for a screen whose import may still be at work: first waits, up to WaitMs, until
// its import neither reads nor writes, the runs it retired have ended and its output check's
// thread is gone.
void close_importing_maker_screen(std::unique_ptr<ProposalMakerScreen>& Screen, int WaitMs);

// Names the profile of the organisation Screen has chosen NGOName, as the writer would have,
// and opens a blank proposal for it.
void open_blank_for_named_profile(ProposalMakerScreen& Screen, const QString& NGOName);
// Stores a version of the proposal Id as the store holds it now, under Label, and restores it
// in Screen as Version History does.
void restore_a_stored_version(ProposalMakerScreen& Screen, qint64 Id, const QString& Label);

// What the sections checklist shows: its rows' names in order, the badge beside a row
// ("" for a name without a row), and the rows that may be dragged.
QStringList checklist_row_names(const SectionsPanel& Panel);
QString checklist_badge(const SectionsPanel& Panel, const QString& Name);
QSet<QString> checklist_draggable_names(const SectionsPanel& Panel);

// The push button inside Screen that reads Text, as a person finds it; null when none does.
QPushButton* button_labelled(const QWidget* Screen, const QString& Text);

// The row of an export menu that writes FormatKey, triggered as a click on it would; null
// (and nothing triggered) when the menu has no such row.
QAction* trigger_export_row(QMenu& Menu, const QString& FormatKey);
