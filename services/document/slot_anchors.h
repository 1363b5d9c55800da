#pragma once

// The names an imported proposal's anchors carry: a section heading carries
// SECTION_ANCHOR_PREFIX + its source id, an answer slot SLOT_ANCHOR_PREFIX + source id +
// "-" + index, a rebuilt Contents row TOC_ANCHOR_PREFIX + source id, the table a chart of the
// source landed as CHART_ANCHOR_PREFIX + the chart's number in its file. An empty slot holds
// one ZERO_WIDTH character (utils/text_utils) for its anchor to sit on. Each anchor is
// written <a name="…">, with no space in the tag, because readers search for name="…".
// The import's document builder writes them; the document services find them.

#include <QString>

inline const QString SECTION_ANCHOR_PREFIX = QStringLiteral("tm-sec-");
extern const QString SLOT_ANCHOR_PREFIX;
extern const QString TOC_ANCHOR_PREFIX;
extern const QString CHART_ANCHOR_PREFIX;

// One answer slot: the block that holds only its anchor around a ZERO_WIDTH mark.
struct SlotInfo {
    QString Anchor{};  // slot_anchor(SourceId, SlotIndex)
    QString SourceId{};
    // Within the section: the source body block's position (0, 1, … with gaps), -1 for the
    // section's single slot, 100 to 102 for the cover letter's paragraphs.
    int SlotIndex = 0;
    QString Kind{};  // "paragraph", "bullet" or "number"

    bool operator==(const SlotInfo& Other) const = default;
};
