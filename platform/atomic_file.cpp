/*
 * Writes a whole file by creating a fresh temporary beside the target, writing and syncing it, and
 * then renaming it over the target, so the target changes only at the rename.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/codepage.h"

bool WriteFileAtomically(std::u16string_view path, std::string_view bytes) {
    static std::atomic<int> serial{0};
    const std::string target = ToNativePath(path);
    // The process id and a counter shared by all threads keep temporaries from different processes
    // and calls apart; O_EXCL makes a clash fail rather than reuse a file.
    const std::string temporary =
        target + "." + std::to_string(getpid()) + "-" + std::to_string(++serial) + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = true;
    for (std::size_t written = 0; ok && written < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        ok = n > 0;
        if (ok) written += static_cast<std::size_t>(n);
    }
    ok = ok && fsync(fd) == 0;
    // Close runs even after a failed write so the descriptor is not leaked, and its result still
    // counts.
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
    // On any failure the temporary is removed and the target stays as it was.
    if (!ok) unlink(temporary.c_str());
    return ok;
}
