#pragma once
// Builds a control tree from a skin XML file: the Window element's attributes, fonts and
// default attribute lists go to the paint manager, every other element becomes a control of
// that class name (class names the toolkit does not know are offered to the callback).
// Problems (a missing file, malformed XML, an unknown class or attribute) are reported on
// standard error; whatever could be built is kept.
#include <string>

#include "dui/controls/ui_events.h"

class CControlUI;
class CPaintManagerUI;

class CDialogBuilder {
public:
    // xml is a file name in the skin resources, or the XML text itself when it starts with
    // '<'. Returns the first control under the root element (the root itself when it is a
    // control), not yet attached to any window; null when nothing could be built.
    CControlUI* Create(const std::u16string& xml, const std::u16string& type = std::u16string(),
                       IDialogBuilderCallback* callback = nullptr,
                       CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);

    // The control for a class name of the toolkit, or null.
    static CControlUI* CreateStandardControl(const std::u16string& className);
};
