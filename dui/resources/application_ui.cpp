/*
 * Static front for the process's QApplication and the resource manager singleton: SetInstance and
 * Term create and delete the application object, and the resource setters and getters forward to
 * CResourceManager. Both module handles are the program's own module.
 */
#include "dui/resources/application_ui.h"

#include <QApplication>

#include "dui/resources/resource_manager.h"
#include "platform/folders.h"

void CApplicationUI::SetInstance(int& argc, char** argv) {
    if (QCoreApplication::instance()) return;
    // Lives until the process ends, like the windows it serves.
    auto* app = new QApplication(argc, argv);
    // Closing the last window does not end the event loop; the program decides when to quit.
    app->setQuitOnLastWindowClosed(false);
}

void CApplicationUI::Term() { delete QCoreApplication::instance(); }

HINSTANCE CApplicationUI::GetInstance() { return ProgramModule(); }

std::u16string CApplicationUI::GetInstancePath() { return ExecutableDirectory(); }

void CApplicationUI::SetResourcePath(const std::u16string& path) {
    CResourceManager::GetInstance()->SetResourcePath(path);
}

std::u16string CApplicationUI::GetResourcePath() {
    return CResourceManager::GetInstance()->GetResourcePath();
}

void CApplicationUI::SetResourceType(int type) {
    CResourceManager::GetInstance()->SetResourceType(type);
}

bool CApplicationUI::SetResourceZip(const void* data, size_t size, const std::u16string& password) {
    return CResourceManager::GetInstance()->SetResourceZip(data, size, password);
}

HINSTANCE CApplicationUI::GetResourceDll() { return ProgramModule(); }
