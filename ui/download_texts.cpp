/*
 * Builds the download list's cell texts and link columns, and derives file names, folders and
 * record keys from addresses and paths. Every function is pure and depends only on its arguments.
 */
#include "ui/download_texts.h"

#include "platform/format.h"
#include "service/text_utils.h"
#include "ui/download_info.h"

namespace {

constexpr size_t kTextUnits = 512;

// The word inside each tag is the action that the window's OnLink compares against, so renaming
// one here breaks its link.
constexpr char16_t kRunningLinks[] =
    u"<a stopdown>停止</a>  <a opendir>文件夹</a>  <a delfile>删除</a>";
constexpr char16_t kFinishedLinks[] =
    u"<a openfile>打开</a>  <a opendir>文件夹</a>  <a delfile>删除</a>";
constexpr char16_t kFailedLinks[] =
    u"<a down_again>重新下载</a>  <a opendir>文件夹</a>  <a delfile>删除</a>";

}  // namespace

std::u16string DownloadFileName(std::u16string_view text) {
    size_t slash = text.rfind(u'/');
    return std::u16string(slash == std::u16string_view::npos ? text : text.substr(slash + 1));
}

std::u16string DownloadFolder(std::u16string_view path) {
    size_t slash = path.rfind(u'/');
    return slash == std::u16string_view::npos ? std::u16string()
                                              : std::u16string(path.substr(0, slash));
}

// A tick of 3,000,000,000 prints as -1294967296. The count of downloads before keeps two downloads
// of one URL within the same tick apart.
std::u16string DownloadKey(std::u16string_view url, uint32_t tick, int countBefore) {
    // The tick prints as the signed 32-bit number it is on the original platform.
    return FormatWide(kTextUnits, u"%s_%ld_%d", Md5Hex(url),
                      static_cast<long>(static_cast<int32_t>(tick)), countBefore);
}

int DownloadProgress(int64_t totalBytes, int64_t receivedBytes) {
    // A zero total means no length is known yet, and returning early avoids dividing by it. For
    // example, 3,000,000 of 12,000,000 bytes gives 25.
    if (totalBytes == 0 || receivedBytes == 0) return 0;
    return static_cast<int>(static_cast<double>(receivedBytes) / static_cast<double>(totalBytes) *
                            100.0);
}

std::u16string DownloadSizeText(int64_t totalBytes) {
    // For example, 1,572,864 bytes prints as "1.5 MB".
    return FormatWide(kTextUnits, u"%.1f MB", static_cast<double>(totalBytes) / 1024.0 / 1024.0);
}

std::u16string DownloadSpeedText(int64_t bytesPerSecond) {
    int64_t kilobytes = bytesPerSecond / 1024;
    // 1,048,576 bytes per second is 1024 KB and prints "1024 KB/S". 1,049,600 bytes per second is
    // 1025 KB and prints "1.00 MB/S".
    if (kilobytes < 1025) return FormatWide(kTextUnits, u"%d KB/S", static_cast<int>(kilobytes));
    return FormatWide(kTextUnits, u"%.2f MB/S", static_cast<double>(kilobytes) / 1024.0);
}

std::u16string DownloadLinksText(int state) {
    if (state == DownloadInfo::kFinished) return kFinishedLinks;
    if (state == DownloadInfo::kFailed) return kFailedLinks;
    return kRunningLinks;
}

DownloadNewRow NewDownloadRow(std::u16string_view name, int64_t totalBytes, int64_t receivedBytes,
                              int64_t bytesPerSecond) {
    DownloadNewRow row;
    row.texts[0] = u" " + std::u16string(name);
    row.texts[1] = DownloadSizeText(totalBytes);
    row.texts[2] = FormatWide(kTextUnits, u"%d%%", DownloadProgress(totalBytes, receivedBytes));
    // A new row shows the speed in whole "kb/s", and the first refresh replaces it with
    // DownloadSpeedText's form.
    row.texts[3] = FormatWide(kTextUnits, u"%d kb/s", static_cast<int>(bytesPerSecond / 1024));
    row.texts[4] = kRunningLinks;
    return row;
}

DownloadRowRefresh RefreshDownloadRow(int state, int64_t totalBytes, int64_t receivedBytes,
                                      int64_t bytesPerSecond) {
    DownloadRowRefresh row;
    row.links = DownloadLinksText(state);
    // A finished or failed row clears its speed cell. A failed row leaves size unset, so the
    // refresh keeps the size it last showed.
    if (state == DownloadInfo::kFinished) {
        // What arrived: a download faster than the refresh has shown no size yet, and one
        // without a length header never had a total.
        row.size = DownloadSizeText(receivedBytes);
        row.progress = u"完成";
    } else if (state == DownloadInfo::kFailed) {
        row.progress = u"失败";
    } else {
        row.size = DownloadSizeText(totalBytes);
        row.progress = FormatWide(kTextUnits, u"%d%%", DownloadProgress(totalBytes, receivedBytes));
        row.speed = DownloadSpeedText(bytesPerSecond);
    }
    return row;
}
