/*
 * Loads skin resource 105 through the resource manager.
 */
#include "updater_skin.h"

#include "resource_manager.h"

void LoadUpdaterSkin() { LoadSkinResource(105); }
