/*
 * Starts the updater through the shell. Its working directory is the text before the last '/' of
 * the path, or empty when there is none.
 */
#include "ui/internal/updater_launch.h"

#include "dui/desktop/shell_open.h"
#include "service/logger.h"

bool StartUpdater(const std::u16string& path, const std::u16string& params) {
    if (path.empty()) return false;
    const size_t slash = path.rfind(u'/');
    const std::u16string directory = slash == std::u16string::npos ? u"" : path.substr(0, slash);
    if (ShellOpen(path, params, directory)) return true;
    LogLine(u"启动更新程序失败：" + path);
    return false;
}
