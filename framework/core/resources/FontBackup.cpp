// Registers the component kind, so that templates can name it.
#include "framework/core/resources/FontBackup.h"
