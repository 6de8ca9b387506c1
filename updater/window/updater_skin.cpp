/*
 * Passes resource 105 to the resource manager's skin loader.
 */
#include "updater/window/updater_skin.h"

#include "dui/resources/resource_manager.h"

void LoadUpdaterSkin() { LoadSkinResource(105); }
