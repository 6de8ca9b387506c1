// Skin XML through the builder, then a layout pass and a paint at the skin window's own size
// (when it gives one), at 800x600 and at no size at all. Whatever the text, building ends,
// every control gets a well-formed rectangle, no sum of attribute numbers overflows and
// painting ends.
#include <QImage>
#include <QPainter>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dui/builder/dialog_builder.h"
#include "dui/controls/container_ui.h"
#include "dui/controls/control_ui.h"
#include "dui/controls/paint_manager_ui.h"
#include "platform/codepage.h"

namespace {

void Require(bool property) {
    if (!property) std::abort();
}

void CheckTree(CControlUI* control, int depth) {
    if (!control->IsVisible()) return;
    const RECT& rc = control->GetPos();
    Require(rc.right >= rc.left && rc.bottom >= rc.top);
    auto* container = static_cast<CContainerUI*>(control->GetInterface(u"Container"));
    if (!container || depth > 200) return;
    for (int i = 0; i < container->GetCount(); ++i) CheckTree(container->GetItemAt(i), depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int appArgc = 1;
    static char name[] = "SkinXmlFuzzer";
    static char* appArgv[] = {name, nullptr};
    CPaintManagerUI::SetInstance(appArgc, appArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The builder takes text that starts with "<" as the XML itself, anything else as a
    // file name.
    std::u16string xml = FromNativePath(std::string(reinterpret_cast<const char*>(data), size));
    if (xml.empty() || xml.front() != u'<') xml = u"<" + xml;
    CPaintManagerUI manager;
    CDialogBuilder builder;
    CControlUI* root = builder.Create(xml, u"", nullptr, &manager);
    if (!root) return 0;
    Require(manager.AttachDialog(root));
    const SIZE own = manager.GetInitSize();
    static QImage canvas(800, 600, QImage::Format_ARGB32_Premultiplied);
    for (const RECT& area : {RECT{0, 0, own.cx, own.cy}, RECT{0, 0, 800, 600}, RECT{}}) {
        if (area.right < 0 || area.bottom < 0) continue;
        root->SetPos(area, false);
        CheckTree(root, 0);
        QPainter painter(&canvas);
        root->DoPaint(painter, area);
    }
    return 0;
}
