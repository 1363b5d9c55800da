/*
 * Gives the picture folder's name, declared extern in the header, its one definition.
 */
#include "screens/proposal_maker/maker_constants.h"

const QString PICTURES_DIR_NAME = QStringLiteral("imported_images");
