/*
 * Defines, once for the whole program, the role names the header declares.
 */
#include "models/user_account.h"

const QString ROLE_OWNER = QStringLiteral("Owner");
const QString ROLE_STAFF = QStringLiteral("Staff");
