/*
 * Lists every item of the archive through CZipReader, then hands the whole list to UnzipInParallel
 * and reads back its codes, indexed like the items. The codes are walked in archive order: refused
 * names and link items are logged and skipped, an empty item whose inflate failed is kept with an
 * error status, and any other failure ends the walk with its code.
 */
#include "updater/unzip_package.h"

#include "platform/ansi_text.h"
#include "platform/diag.h"
#include "updater/format_w.h"
#include "updater/parallel_unzip.h"
#include "updater/zip_reader.h"

int UnZip(std::u16string_view archivePath, std::u16string_view targetDir,
          std::u16string_view password, UpdateSession& session, IUpdateView& view) {
    DiagPrint(FormatW(u"UnZip:%s\n", archivePath));
    DiagPrint(FormatW(u"To Dir:%s\n", targetDir));
    CZipReader zip(archivePath, WideToAnsi(password));
    if (!zip.IsOpen()) return kZipNotOpenable;
    if (int rc = zip.SetBaseDirectory(targetDir); rc != kZipOk) return rc;
    int count = 0;
    // The count is set even when the listing of the central directory broke part way; the
    // listing's error code then stops the unpack here.
    if (int rc = zip.GetItemCount(&count); rc != kZipOk) return rc;
    std::vector<ZipItemInfo> items(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (int rc = zip.GetItem(i, &items[i]); rc != kZipOk) return rc;
    }

    const std::vector<int> codes =
        UnzipInParallel(archivePath, WideToAnsi(password), targetDir, items);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ZipItemInfo& info = items[i];
        const int rc = codes[i];
        UnzipEntry entry{info.name, u"解压完成", info.isDirectory, info.mode};
        if (rc == kZipUnsafeName || rc == kZipLinkItem) {
            view.AppendLog(
                FormatW(u"拒绝解压 %s：%s", info.name,
                        rc == kZipLinkItem ? u"更新包不应含有链接文件" : u"路径超出解压目录"));
            continue;
        }
        if (rc == kZipFlate && info.uncompressedSize == 0) {
            entry.status =
                FormatW(u"UnzipItem %s %d error: ", info.name, 0) + FormatZipMessage(rc) + u"\r\n";
        } else if (rc != kZipOk) {
            // Entries of the items before the failing one stay in the session.
            return rc;
        }
        session.entries.push_back(std::move(entry));
    }
    return kZipOk;
}
