#pragma once
// The program-wide half of the toolkit: the process's application object, the module that holds
// the embedded resources, and where skin files come from. One per process, set up during
// start-up on the UI thread; CPaintManagerUI's static functions forward here.
#include <cstddef>
#include <string>

#include "dui/core/resources.h"

class CApplicationUI {
public:
    // Linux: no module handle to hand over; creates the process's QApplication instead, unless
    // one exists already. argc and argv must outlive it, as main's do.
    static void SetInstance(int& argc, char** argv);
    // Ends the application object at the program's end, after the last window has closed: Qt's
    // own teardown runs, in which the web engine writes what it still holds (cookies, local
    // storage) to disk. Windows and controls are left as they are.
    static void Term();
    static HINSTANCE GetInstance();
    // The directory of the running program, ending with "/".
    static std::u16string GetInstancePath();
    static void SetResourcePath(const std::u16string& path);
    static std::u16string GetResourcePath();
    static void SetResourceType(int type);
    static bool SetResourceZip(const void* data, size_t size,
                               const std::u16string& password = std::u16string());
    static HINSTANCE GetResourceDll();
};
