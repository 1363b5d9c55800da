#pragma once

#include <QList>
#include <QString>

// One span of the original text to replace: Length characters from Start (positions in the
// original) by Replacement.
struct SpanEdit {
    int Start = 0;
    int Length = 0;
    QString Replacement;

    bool operator==(const SpanEdit& Other) const = default;
};

// The spans in which Changed differs from Original, in text order. Texts are compared by
// tokens (a run of letters and digits, or any other single character) along their longest
// common token sequence, so a changed word is replaced whole. Applying the spans from the
// last to the first turns Original into Changed.
QList<SpanEdit> differing_spans(const QString& Original, const QString& Changed);
