#include "widgets/tagged_selections.h"

void replace_tagged_selections(QTextEdit& Editor, int Property, const QVariant& Tag,
                               QList<QTextEdit::ExtraSelection> Added) {
    QList<QTextEdit::ExtraSelection> Kept = Editor.extraSelections();
    Kept.removeIf([&](const QTextEdit::ExtraSelection& Each) { return Each.format.property(Property) == Tag; });
    for (QTextEdit::ExtraSelection& Each : Added) {
        Each.format.setProperty(Property, Tag);
        Kept.append(Each);
    }
    Editor.setExtraSelections(Kept);
}

QList<QTextEdit::ExtraSelection> tagged_selections(const QTextEdit& Editor, int Property, const QVariant& Tag) {
    QList<QTextEdit::ExtraSelection> Found = Editor.extraSelections();
    Found.removeIf([&](const QTextEdit::ExtraSelection& Each) { return Each.format.property(Property) != Tag; });
    return Found;
}
