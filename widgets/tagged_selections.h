#pragma once

#include <QList>
#include <QTextEdit>
#include <QVariant>

// Several features decorate one editor with extra selections (a heading flash, review tints
// ...). Each tags its own selections with a format property and replaces only those, so
// no feature wipes out another's.

// Replaces the editor's extra selections whose Property equals Tag by Added, each given
// Property = Tag; the other selections stay in their order before the added ones.
void replace_tagged_selections(QTextEdit& Editor, int Property, const QVariant& Tag,
                               QList<QTextEdit::ExtraSelection> Added = {});

// The editor's extra selections whose Property equals Tag.
QList<QTextEdit::ExtraSelection> tagged_selections(const QTextEdit& Editor, int Property, const QVariant& Tag);
