#include "services/document/slot_anchors.h"

const QString SLOT_ANCHOR_PREFIX = QStringLiteral("tm-slot-");
const QString TOC_ANCHOR_PREFIX = QStringLiteral("tm-toc-");
const QString CHART_ANCHOR_PREFIX = QStringLiteral("tm-chart-");
