#pragma once

#include <QList>

// How many values two sorted runs of distinct values share.
template <typename Value>
qsizetype sorted_shared_count(const Value* Left, const Value* LeftEnd, const Value* Right, const Value* RightEnd) {
    qsizetype Shared = 0;
    while (Left != LeftEnd && Right != RightEnd) {
        if (*Left == *Right) {
            ++Shared;
            ++Left;
            ++Right;
        } else if (*Left < *Right) {
            ++Left;
        } else {
            ++Right;
        }
    }
    return Shared;
}

// Shared values divided by all values of either list, for two sorted lists of distinct
// values; 0.0 when either is empty.
template <typename Value>
double sorted_overlap(const QList<Value>& A, const QList<Value>& B) {
    if (A.isEmpty() || B.isEmpty()) {
        return 0.0;
    }
    const qsizetype Shared =
        sorted_shared_count(A.constData(), A.constData() + A.size(), B.constData(), B.constData() + B.size());
    return static_cast<double>(Shared) / static_cast<double>(A.size() + B.size() - Shared);
}
