// Finds a window by class from outside its process and sends it messages:
// DuiSendMessage CLASS MESSAGE LPARAM [MESSAGE...]. Prints the first result.
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dui/core/window_api.h"

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    HWND hWnd = FindWindow(QString::fromLocal8Bit(argv[1]).toStdU16String());
    if (!hWnd) {
        std::fprintf(stderr, "no window of class %s\n", argv[1]);
        return 1;
    }
    LRESULT first =
        SendMessage(hWnd, std::strtoul(argv[2], nullptr, 10), 0, std::strtol(argv[3], nullptr, 10));
    std::printf("%ld\n", static_cast<long>(first));
    for (int i = 4; i < argc; ++i) SendMessage(hWnd, std::strtoul(argv[i], nullptr, 10), 0, 0);
    return 0;
}
