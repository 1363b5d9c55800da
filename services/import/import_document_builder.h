#pragma once

// Names the imported document builder gives its anchors: a section heading carries
// SECTION_ANCHOR_PREFIX + its source id, an answer slot SLOT_ANCHOR_PREFIX + source id +
// "-" + index, a rebuilt Contents row TOC_ANCHOR_PREFIX + source id. An empty slot holds
// one ZERO_WIDTH character (utils/text_utils) for its anchor to sit on.

#include <QString>

#include "utils/text_utils.h"

inline const QString SECTION_ANCHOR_PREFIX = QStringLiteral("tm-sec-");
inline const QString SLOT_ANCHOR_PREFIX = QStringLiteral("tm-slot-");
inline const QString TOC_ANCHOR_PREFIX = QStringLiteral("tm-toc-");
