#pragma once

#include <QApplication>
#include <QString>
#include <memory>

#include "screens/proposal_maker/editor/editor.h"

// What the editor's own tests build on: a page view of their own, shown and laid out, and a
// body of a given number of words.

inline std::unique_ptr<ProposalEditor> shown_editor(int Width = 1000, int Height = 800) {
    auto Editor = std::make_unique<ProposalEditor>();
    Editor->resize(Width, Height);
    Editor->show();
    QApplication::processEvents();
    return Editor;
}

// "word word … word", Count times.
inline QString words(int Count) {
    return QStringLiteral("word ").repeated(Count).trimmed();
}
