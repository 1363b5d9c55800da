#pragma once

#include <QObject>

class MakerContext;

// The ribbon's "Preview": the open proposal shown as its printed pages in a modal preview
// over the screen, on a copy of the document, so nothing the preview does reaches the
// writer's document or its undo history. GUI thread only.
class PreviewCommand : public QObject {
    Q_OBJECT

public:
    explicit PreviewCommand(MakerContext& Document, QObject* Parent = nullptr);

    // Opens the preview of the open proposal; with none open, says so instead.
    void on_preview_clicked();

private:
    MakerContext& _document;
};
