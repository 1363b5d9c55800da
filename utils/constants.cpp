#include "utils/constants.h"
