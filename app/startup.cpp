/*
 * Runs the start-up steps that need neither engine nor window, in the order StartBrowserWindow
 * calls them. Directories come first, then the program log in the log directory, then
 * configuration, which needs the data directory for config.cfg. The updater command comes last
 * because it needs the install directory. The directory globals are defined here and filled by
 * PrepareDirectories.
 */
#include "app/startup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/app_state.h"
#include "app/config.h"
#include "app/service_settings.h"
#include "app/version.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "service/account_state.h"
#include "service/http_client.h"
#include "service/logger.h"
#include "service/request_trace.h"
#include "service/service_endpoints.h"
#include "service/text_utils.h"

std::u16string g_strInstallDir;
std::u16string g_strDataDir;
std::u16string g_strTempDir;
std::u16string g_strCacheDir;
std::u16string g_strLogDir;
std::u16string g_strUpdaterPath;
std::u16string g_strUpdaterParams;

namespace {

constexpr int kDefaultHistoryDays = 365;
constexpr int kDefaultListCacheMinutes = 30;
// A template of many lines is longer than the usual value buffer.
constexpr std::size_t kTemplateBuffer = 4096;

}  // namespace

std::u16string DataDirectoryFor(std::u16string base) {
    // Examples: "/home/u/.config" and "/home/u/.config/" both give
    // "/home/u/.config/PelloraExplorer/", and an empty base gives "/PelloraExplorer/".
    if (base.empty() || base.back() != u'/') base += u'/';
    return base + u"PelloraExplorer/";
}

void PrepareDirectories() {
    std::u16string base = AppDataFolder();
    // A fresh home may not have its configuration folder yet; the desktop would make it.
    if (!base.empty() && !PathExists(base)) CreateDirectoryTree(base);
    g_strDataDir = DataDirectoryFor(base);
    // CreateDirectory makes one level, so the data directory must exist before the temporary one
    // below it; the cache and log directories are not created here.
    if (!PathExists(g_strDataDir)) CreateDirectory(g_strDataDir);
    g_strInstallDir = ExecutableDirectory();
    g_strTempDir = g_strDataDir + u"temp/";
    g_strCacheDir = g_strDataDir + u"cached/";
    g_strLogDir = g_strDataDir + u"log/";
    SetAlimamaMemberId(0);
    if (!PathExists(g_strTempDir)) CreateDirectory(g_strTempDir);
}

void RemoveOldLogs(const std::u16string& logDir, std::chrono::system_clock::time_point now) {
    constexpr std::chrono::hours kKept{24 * 30};
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(ToNativePath(logDir), error)) {
        const std::string name = entry.path().filename().string();
        // Only files named output_*.txt or request_*.txt count; rfind at position 0 tests the
        // prefix.
        const bool log = (name.rfind("output_", 0) == 0 || name.rfind("request_", 0) == 0) &&
                         entry.path().extension() == ".txt";
        struct stat info {};
        // lstat with S_ISREG skips directories and symbolic links, and a file that has vanished is
        // skipped too.
        if (!log || lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        // The age must be strictly more than 720 hours: a file last written 31 days ago (744
        // hours) goes, and one written exactly 30 days ago stays.
        if (now - std::chrono::system_clock::from_time_t(info.st_mtime) > kKept) {
            unlink(entry.path().c_str());
        }
    }
}

void OpenProgramLog() {
    RemoveOldLogs(g_strLogDir, std::chrono::system_clock::now());
    // The logger must exist before LogLine writes anything.
    g_pLogger = new CLogger(g_strLogDir);
    LogLine(u"======我是一条华丽的分割线=======\r\n\r\n");
    LogLine(kProgramVersion);
}

BrowserSettings LoadConfiguration() {
    // Must come first, because every ReadConfigValue below reads the path it sets.
    SetConfigPath(g_strDataDir);
    LoadAccount();
    ServiceSettings service = LoadServiceSettings();
    SetServiceEndpoints(service.session, service.api, service.apiFallback);
    SetTrustedCertificates(service.caFile);
    SetTraceDirectory(g_strLogDir);
    SetDebugMode(service.debugMode);
    BrowserSettings settings;
    settings.version = kProgramVersion;
    settings.home = service.home;
    settings.imageBase = service.imageBase;
    settings.dataDir = g_strDataDir;
    settings.tempDir = g_strTempDir;
    settings.promotionTemplate = ReadConfigValue(u"Promote", u"template", kTemplateBuffer);
    settings.historyPath = g_strDataDir + u"history.db";
    settings.historyDays = HistoryDays(ReadConfigValue(u"History", u"days"));
    // Anything but "0", including an absent key, shows the badges.
    settings.listBadges = ReadConfigValue(u"List", u"badges") != u"0";
    settings.listCacheMinutes = ListCacheMinutes(ReadConfigValue(u"List", u"cache_minutes"));
    settings.configPath = g_strConfigPath;
    return settings;
}

namespace {

int CountFromOne(std::u16string_view configured, int fallback) {
    // At most six digits, so the largest value, 999999, fits an int. Example: "45" gives 45, while
    // "0", "-3" and "1234567" give the fallback.
    if (configured.empty() || configured.size() > 6) return fallback;
    int count = 0;
    for (char16_t unit : configured) {
        if (unit < u'0' || unit > u'9') return fallback;
        count = count * 10 + (unit - u'0');
    }
    return count > 0 ? count : fallback;
}

}  // namespace

int HistoryDays(std::u16string_view configured) {
    return CountFromOne(configured, kDefaultHistoryDays);
}

int ListCacheMinutes(std::u16string_view configured) {
    return CountFromOne(configured, kDefaultListCacheMinutes);
}

void PrepareUpdaterCommand(BrowserSettings& settings) {
    g_strUpdaterPath = g_strInstallDir + u"Update";
    g_strUpdaterParams = FormatText(u"ver=%s&auto=1", kProgramVersion);
    // The globals are set even when automatic checks are off; only the settings stay without them.
    if (ReadConfigValue(u"Update", u"autocheck") == u"0") return;
    settings.updaterPath = g_strUpdaterPath;
    settings.updaterParams = g_strUpdaterParams;
}
