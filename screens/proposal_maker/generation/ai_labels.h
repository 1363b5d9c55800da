#pragma once

// Whole-document writing aids of the proposal maker: Clear AI Labels (every AI banner line
// out in one undo step, with Undo on its toast) and AI Polish All (the wording pass over
// every paragraph, keeping each paragraph's formatting, links, anchors and pictures).
// GUI thread only.

#include <QObject>

class MakerContext;
class MakerImport;
class MakerSaving;
class QPushButton;

class AiLabels : public QObject {
    Q_OBJECT

public:
    // ClearButton and PolishButton are the ribbon's; they are enabled here once connected.
    AiLabels(MakerContext& Document, MakerSaving& Saving, MakerImport& Import, QPushButton* ClearButton,
             QPushButton* PolishButton, QObject* Parent);

private:
    void _on_clear_ai_labels_clicked();
    void _on_ai_polish_all_clicked();
    // The Undo of the "Removed n AI labels" toast.
    void _undo_if_alive();

    MakerContext& _document;
    MakerSaving& _saving;
    MakerImport& _import;
};
