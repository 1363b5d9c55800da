#pragma once

#include <QString>

// The beginning of the editor-only guidance line a template writes under a section
// heading: U+1F4CB, a space, "Guide".
extern const QString TEMPLATE_GUIDE_PREFIX;
