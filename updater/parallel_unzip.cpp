/*
 * Unpacks items by handing out indexes from a shared atomic counter. A first pass on the calling
 * thread takes only directory items, so every directory item is unpacked before any file. The
 * counter is then reset, and files are shared between the caller and the helper threads. Each
 * worker opens its own CZipReader.
 */
#include "updater/parallel_unzip.h"

#include <algorithm>
#include <atomic>
#include <thread>

std::vector<int> UnzipInParallel(std::u16string_view archivePath, const std::string& password,
                                 std::u16string_view baseDir,
                                 const std::vector<ZipItemInfo>& items) {
    std::vector<int> codes(items.size(), kZipOk);
    std::atomic<std::size_t> next{0};
    // Items are taken in archive order as threads come free; each thread writes only the
    // codes of the items it took.
    auto work = [&](bool directories) {
        CZipReader zip(archivePath, password);
        // If the archive fails to open or the base directory cannot be set, every item this worker
        // takes gets that code.
        const int opened = zip.IsOpen() ? zip.SetBaseDirectory(baseDir) : kZipNotOpenable;
        // Each atomic increment gives an index to only one worker, and a worker skips items of the
        // other kind.
        for (std::size_t i; (i = next++) < items.size();) {
            if (items[i].isDirectory != directories) continue;
            codes[i] =
                opened != kZipOk ? opened : zip.UnzipItem(static_cast<int>(i), items[i].name);
        }
    };
    work(true);
    next = 0;
    const std::size_t files = static_cast<std::size_t>(std::count_if(
        items.begin(), items.end(), [](const ZipItemInfo& i) { return !i.isDirectory; }));
    // For example, 8 cores and 3 files give 3 threads; a reported concurrency of 0 counts as 1.
    const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(
        std::max(1u, std::thread::hardware_concurrency()), std::max<std::size_t>(files, 1)));
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work, false);
    work(false);
    // The helpers are joined before returning, since `codes` and `next` live on this stack.
    for (std::thread& helper : helpers) helper.join();
    return codes;
}
