#pragma once

#include <QObject>

#include "models/proposal.h"

class MakerContext;
class MakerFirstPages;
class MakerNavigation;
class MakerSaving;

// The ribbon's "Save version" (a labelled manual snapshot of the open proposal) and
// "History" (the version history dialog over the screen), and the reload of a proposal that
// the history restored. Store errors reach the caller; the success notice follows only a
// stored version. GUI thread only.
class VersionCommands : public QObject {
    Q_OBJECT

public:
    VersionCommands(MakerContext& Document, MakerSaving& Saving, MakerNavigation& Navigation,
                    MakerFirstPages& FirstPages, QObject* Parent = nullptr);

    // Asks a label and stores a manual version of the text on screen.
    void on_save_version_clicked();
    // Saves the proposal, then runs the history dialog modally; each restore made in it
    // reaches on_proposal_restored while it is open.
    void on_history_clicked();
    // Puts the restored proposal, already stored, on the page: the editor reloads with an
    // empty undo history, and nothing of the load is taken for the writer's edit.
    void on_proposal_restored(const Proposal& RestoredProposal);

private:
    MakerContext& _document;
    MakerSaving& _saving;
    MakerNavigation& _navigation;
    MakerFirstPages& _first_pages;
};
