#pragma once

#include "services/visuals/document_visuals.h"
#include "services/visuals/visual_drawing.h"

// The visuals' private steps that tests check on their own: the revision a drawing writes
// next and the fills of a chain's boxes.
class VisualsProbe {
public:
    static int next_revision(const VisualStore& Store, const QString& VisualId) {
        return Store._next_revision(VisualId);
    }
    static QList<QColor> fills(const ChainRenderer& Chain, const ThemeDefinition& Theme, int Count) {
        return Chain._fills(Theme, Count);
    }
};
