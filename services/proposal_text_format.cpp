#include "services/proposal_text_format.h"

const QString TEMPLATE_GUIDE_PREFIX = QStringLiteral("\U0001F4CB Guide");
