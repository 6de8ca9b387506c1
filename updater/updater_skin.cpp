#include "updater_skin.h"

#include "paint_manager_ui.h"
#include "resource_manager.h"
#include "resources.h"

namespace {

constexpr int kSkinResource = 105;

}  // namespace

void LoadUpdaterSkin() {
    CPaintManagerUI::SetResourceType(UILIB_ZIPRESOURCE);
    CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath());
    ResourceData skin;
    if (!FindResource(CPaintManagerUI::GetResourceDll(), kSkinResource, u"ZIPRES", &skin) ||
        skin.size == 0) {
        return;
    }
    CPaintManagerUI::SetResourceZip(skin.data, skin.size);
    // The archive holds no resource index; asking for one changes nothing.
    CResourceManager::GetInstance()->LoadResource(u"res.xml");
}
