/*
 * Switches the toolkit to zip resources, then loads res.xml from resource 103 when that exists and
 * is not empty.
 */
#include "browser_skin.h"

#include "paint_manager_ui.h"
#include "resource_manager.h"
#include "resources.h"

void LoadBrowserSkin() {
    CPaintManagerUI::SetResourceType(UILIB_ZIPRESOURCE);
    ResourceData zip;
    if (FindResource(CPaintManagerUI::GetResourceDll(), 103, u"ZIPRES", &zip) && zip.size != 0) {
        CPaintManagerUI::SetResourceZip(zip.data, zip.size);
        CResourceManager::GetInstance()->LoadResource(u"res.xml", nullptr);
    }
}
