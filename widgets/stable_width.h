#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <concepts>

#include "desktop/look/font_manager.h"

// A widget whose size hint follows a text it can read and set: a label or a button.
template <typename Widget>
concept TextWidget = std::derived_from<Widget, QWidget> && requires(Widget* Target, const QString& Text) {
    { Target->text() } -> std::convertible_to<QString>;
    Target->setText(Text);
};

// Raises the widget's minimum width to the widest of its own size hints with each sample
// as its text, so a changing value never pushes its neighbours. Every sample passes
// through setText once, in order, and the text shown before is set back. The minimum
// width never goes down (the current one is the floor) and is written only at the end,
// so a call that throws leaves it as it was. Answers the width it set.
template <TextWidget Widget>
int reserve_width_for(Widget* Target, const QStringList& Samples) {
    // Polished with its own text first: whatever names a widget on its polish names it by
    // what it shows, never by a sample.
    Target->ensurePolished();
    const QString Shown = Target->text();
    int Widest = Target->minimumWidth();
    for (const QString& Sample : Samples) {
        Target->setText(Sample);
        Target->adjustSize();
        Widest = qMax(Widest, Target->sizeHint().width());
    }
    Target->setText(Shown);
    Target->setMinimumWidth(Widest);
    return Widest;
}

// Tabular figures (where this Qt can ask for them), then reserve_width_for measured in
// that font. Answers the widget itself.
template <TextWidget Widget>
Widget* make_stable_number_widget(Widget* Target, const QStringList& Samples) {
    FontManager::apply_tabular_figures(Target);
    reserve_width_for(Target, Samples);
    return Target;
}
