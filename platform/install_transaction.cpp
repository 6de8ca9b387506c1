#include "platform/install_transaction.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "platform/ansi_text.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/detached_process.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/install_journal.h"

const char16_t kInstallWorkArea[] = u".pellora-update";

namespace {

constexpr std::size_t kFormatMax = 4095;
constexpr mode_t kDirectoryMode = 0755;
constexpr mode_t kProgramMode = 0755;
constexpr mode_t kFileMode = 0644;

template <typename... Args>
std::u16string Text(std::u16string_view format, const Args&... args) {
    return FormatWide(kFormatMax, format, args...);
}

std::u16string ErrorText(int error) { return AnsiToWide(std::strerror(error)); }

// Where one installation keeps its work area, journal, new files and old items.
class Places {
public:
    explicit Places(const std::u16string& installDir)
        : install_(ToNativePath(installDir)),
          work_(install_ + "/" + ToNativePath(kInstallWorkArea)) {}

    const std::string& install() const { return install_; }
    const std::string& work() const { return work_; }
    std::string journal() const { return work_ + "/journal"; }
    std::string target(const InstallStep& step) const {
        return install_ + "/" + ToNativePath(step.item.name);
    }
    std::string copy(std::size_t index) const {
        return work_ + "/" + std::to_string(index) + ".new";
    }
    std::string old(std::size_t index) const {
        return work_ + "/" + std::to_string(index) + ".old";
    }

private:
    std::string install_;
    std::string work_;
};

bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

bool IsRealDirectory(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

OldKind KindOf(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return OldKind::kNone;
    return S_ISDIR(info.st_mode) ? OldKind::kDirectory : OldKind::kOther;
}

// The installation's lock, taken without waiting: an invalid descriptor with errno
// EWOULDBLOCK when another process holds it.
CFileDescriptor LockInstallation(const std::string& installDir) {
    CFileDescriptor directory(open(installDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.IsOpen() || flock(directory.get(), LOCK_EX | LOCK_NB) != 0) {
        return CFileDescriptor();
    }
    return directory;
}

// The journal replaces its predecessor in one step, flushed, its name too, before it counts.
bool WriteJournal(const Places& places, const InstallJournal& journal) {
    if (!WriteFileAtomically(FromNativePath(places.journal()), FormatJournal(journal))) {
        return false;
    }
    CFileDescriptor work(open(places.work().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return work.IsOpen() && fsync(work.get()) == 0;
}

std::optional<InstallJournal> ReadJournal(const Places& places) {
    std::optional<std::string> bytes = ReadWholeFile(FromNativePath(places.journal()));
    if (!bytes) return std::nullopt;
    return ParseJournal(*bytes);
}

// Everything written below the installation reaches the disk before the next step relies
// on it.
bool FlushInstallation(const Places& places) {
    CFileDescriptor work(open(places.work().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return work.IsOpen() && syncfs(work.get()) == 0;
}

// Freeing the old version's blocks can take longer than installing the new one: the work
// area moves aside at once and is removed by a process of its own, which outlives this one.
void RemoveWorkArea(const Places& places) {
    static std::atomic<unsigned> counter{0};
    const std::string retired = places.install() + "/" + ToNativePath(kInstallWorkArea) + "-old-" +
                                std::to_string(getpid()) + "-" + std::to_string(++counter);
    std::error_code ignored;
    if (rename(places.work().c_str(), retired.c_str()) != 0) {
        std::filesystem::remove_all(places.work(), ignored);
    } else if (!StartDetached({"rm", "-rf", "--", retired})) {
        std::filesystem::remove_all(retired, ignored);
    }
}

// Work areas that an earlier removal left when its process ended too soon.
void RemoveRetiredAreas(const Places& places) {
    const std::string prefix = ToNativePath(kInstallWorkArea) + "-old-";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(places.install(), error)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            StartDetached({"rm", "-rf", "--", entry.path().string()});
        }
    }
}

// The journal goes first, so that a crash during the clean-up leaves nothing to redo.
bool Finish(const Places& places) {
    if (!FlushInstallation(places) || unlink(places.journal().c_str()) != 0) return false;
    RemoveWorkArea(places);
    return true;
}

bool IsProgram(const std::string& path) {
    CFileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    char head[4] = {};
    const ssize_t n = file.IsOpen() ? read(file.get(), head, sizeof head) : 0;
    return (n == 4 && std::memcmp(head,
                                  "\x7f"
                                  "ELF",
                                  4) == 0) ||
           (n >= 2 && head[0] == '#' && head[1] == '!');
}

mode_t FinalMode(const InstallStep& step, const std::string& target, const std::string& fresh) {
    if (step.item.mode != 0) return step.item.mode & 07777;
    struct stat info {};
    if (step.old == OldKind::kOther && stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        return info.st_mode & 07777;
    }
    return IsProgram(fresh) ? kProgramMode : kFileMode;
}

// Copies a file that lies on another file system, with its times.
bool CopyInto(const std::string& source, const std::string& fresh) {
    CFileDescriptor from(open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!from.IsOpen() || fstat(from.get(), &info) != 0) return false;
    CFileDescriptor to(open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!to.IsOpen() || !CopyFileData(from.get(), to.get())) return false;
    const timespec times[2] = {info.st_atim, info.st_mtim};
    futimens(to.get(), times);
    return to.Close();
}

// Where the step's new file is to lie until it replaces its target: where it was staged
// when that is on the installation's file system, else a copy in the work area.
std::string FreshPlace(const InstallStep& step, std::size_t index, const Places& places,
                       dev_t installDevice) {
    struct stat info {};
    const std::string source = ToNativePath(step.item.source);
    return stat(source.c_str(), &info) == 0 && info.st_dev == installDevice ? source
                                                                            : places.copy(index);
}

// Puts the new file where the journal says it lies, with its final mode.
bool Ready(const InstallStep& step, const std::string& staged, const std::string& target) {
    const std::string fresh = ToNativePath(step.item.source);
    if (fresh != staged && !CopyInto(staged, fresh)) return false;
    const mode_t mode = FinalMode(step, target, fresh);
    struct stat info {};
    return (stat(fresh.c_str(), &info) == 0 && (info.st_mode & 07777) == mode) ||
           chmod(fresh.c_str(), mode) == 0;
}

// Puts one step in place. `resumed`: an earlier try may have got anywhere with it, so each
// move happens only while its source is still there; otherwise the step is known not to
// have begun.
bool Forward(const Places& places, const InstallStep& step, std::size_t index, bool resumed) {
    const std::string target = places.target(step);
    const std::string old = places.old(index);
    const bool oldAside = resumed && Exists(old);
    const bool targetThere = !resumed || Exists(target);
    if (step.item.directory) {
        if (step.old == OldKind::kDirectory) {
            errno = ENOTDIR;
            return IsRealDirectory(target);
        }
        if (step.old == OldKind::kOther && !oldAside && targetThere &&
            rename(target.c_str(), old.c_str()) != 0) {
            return false;
        }
        if (resumed && IsRealDirectory(target)) return true;
        const mode_t mode = step.item.mode != 0 ? step.item.mode & 07777 : kDirectoryMode;
        return mkdir(target.c_str(), 0700) == 0 && chmod(target.c_str(), mode) == 0;
    }
    const std::string fresh = ToNativePath(step.item.source);
    if (resumed && !Exists(fresh)) {
        // Its new file is in place already, unless the file was lost before it got there:
        // an old item is always put aside before the new file replaces it.
        errno = ENOENT;
        return step.old == OldKind::kNone ? Exists(target) : oldAside;
    }
    if (step.old != OldKind::kNone && !oldAside && targetThere) {
        // A second name for the old file keeps the target in place until the new one
        // replaces it; a directory, or a file system without links, moves instead.
        const bool linked = step.old == OldKind::kOther && link(target.c_str(), old.c_str()) == 0;
        if (!linked && rename(target.c_str(), old.c_str()) != 0) return false;
    }
    return rename(fresh.c_str(), target.c_str()) == 0;
}

// Takes one step back. Safe to repeat, and on a step that never ran.
bool Backward(const Places& places, const InstallStep& step, std::size_t index) {
    const std::string target = places.target(step);
    const std::string old = places.old(index);
    if (step.old == OldKind::kDirectory && step.item.directory) return true;
    if (step.item.directory) {
        if (step.old == OldKind::kOther && !Exists(old)) return true;
        if (IsRealDirectory(target) && rmdir(target.c_str()) != 0) return false;
        return !Exists(old) || rename(old.c_str(), target.c_str()) == 0;
    }
    if (Exists(old)) {
        if (step.old == OldKind::kDirectory && Exists(target) && !IsRealDirectory(target) &&
            unlink(target.c_str()) != 0) {
            return false;
        }
        return rename(old.c_str(), target.c_str()) == 0;
    }
    if (step.old == OldKind::kNone && !Exists(ToNativePath(step.item.source)) && Exists(target) &&
        !IsRealDirectory(target)) {
        return unlink(target.c_str()) == 0;
    }
    return true;
}

// Every step back, the last first; false when one of them could not be taken.
bool RollBack(const Places& places, const std::vector<InstallStep>& steps) {
    bool ok = true;
    for (std::size_t i = steps.size(); i-- > 0;) ok &= Backward(places, steps[i], i);
    return ok;
}

// The steps for the items: parents first, each name once, what each target is now.
bool PlanSteps(const std::vector<InstallItem>& items, const Places& places,
               std::vector<InstallStep>* steps, std::u16string* conflict) {
    std::map<std::u16string, std::size_t> byName;
    auto add = [&](InstallStep step) {
        auto [it, added] = byName.emplace(step.item.name, steps->size());
        if (added) {
            steps->push_back(std::move(step));
            return true;
        }
        InstallStep& known = (*steps)[it->second];
        if (!known.item.directory || !step.item.directory) return false;
        // A directory item that came after its own contents.
        if (step.origin != InstallStep::kImplied) known = std::move(step);
        return true;
    };
    for (std::size_t index = 0; index < items.size(); ++index) {
        const InstallItem& item = items[index];
        if (!IsSafeRelativeName(item.name) ||
            item.name.substr(0, item.name.find(u'/')) == kInstallWorkArea) {
            *conflict = item.name;
            return false;
        }
        for (std::size_t slash = item.name.find(u'/'); slash != std::u16string::npos;
             slash = item.name.find(u'/', slash + 1)) {
            InstallStep parent;
            parent.item.name = item.name.substr(0, slash);
            parent.item.directory = true;
            parent.origin = InstallStep::kImplied;
            if (!add(std::move(parent))) {
                *conflict = item.name.substr(0, slash);
                return false;
            }
        }
        if (!add(InstallStep{item, OldKind::kNone, index})) {
            *conflict = item.name;
            return false;
        }
    }
    // Below a parent that is made anew, nothing exists yet, whatever the old parent held.
    for (InstallStep& step : *steps) {
        const std::size_t slash = step.item.name.rfind(u'/');
        const InstallStep* parent = slash == std::u16string::npos
                                        ? nullptr
                                        : &(*steps)[byName[step.item.name.substr(0, slash)]];
        step.old = parent && parent->old != OldKind::kDirectory ? OldKind::kNone
                                                                : KindOf(places.target(step));
    }
    return true;
}

}  // namespace

CInstallTransaction::CInstallTransaction(std::u16string installDir, std::u16string identity)
    : installDir_(std::move(installDir)), identity_(std::move(identity)) {}

CInstallTransaction::~CInstallTransaction() {
    if (prepared_) RemoveWorkArea(Places(installDir_));
}

bool CInstallTransaction::Prepare(const std::vector<InstallItem>& items, std::u16string* error) {
    const Places places(installDir_);
    lock_ = LockInstallation(places.install());
    if (!lock_.IsOpen()) {
        *error = errno == EWOULDBLOCK
                     ? std::u16string(u"另一个程序正在安装更新")
                     : Text(u"无法打开安装目录%s：%s", installDir_, ErrorText(errno));
        return false;
    }
    if (Exists(places.journal())) {
        *error = u"上次中断的更新还没有处理，请重新启动更新程序";
        return false;
    }
    RemoveWorkArea(places);
    std::u16string conflict;
    steps_.clear();
    if (!PlanSteps(items, places, &steps_, &conflict)) {
        *error = Text(u"更新包中的%s无法安装到安装目录", conflict);
        return false;
    }
    if (mkdir(places.work().c_str(), 0700) != 0) {
        *error = Text(u"无法在安装目录%s中写入：%s", installDir_, ErrorText(errno));
        return false;
    }
    prepared_ = true;
    struct stat install {};
    if (stat(places.install().c_str(), &install) != 0) {
        *error = Text(u"无法打开安装目录%s：%s", installDir_, ErrorText(errno));
        return false;
    }
    std::vector<std::string> staged(steps_.size());
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        if (steps_[i].item.directory) continue;
        staged[i] = ToNativePath(steps_[i].item.source);
        steps_[i].item.source = FromNativePath(FreshPlace(steps_[i], i, places, install.st_dev));
    }
    InstallJournal journal{identity_, InstallJournal::State::kPreparing, steps_};
    if (!WriteJournal(places, journal)) {
        *error = Text(u"无法写入更新记录：%s", ErrorText(errno));
        return false;
    }
    // Copies from another file system are as many writes as the unpacking was: on every core.
    std::atomic<std::size_t> next{0};
    std::mutex failureLock;
    std::u16string failure;
    auto work = [&] {
        for (std::size_t i; (i = next++) < steps_.size();) {
            const InstallStep& step = steps_[i];
            if (step.item.directory || Ready(step, staged[i], places.target(step))) continue;
            const std::u16string text =
                Text(u"无法准备更新文件%s：%s", step.item.name, ErrorText(errno));
            std::lock_guard<std::mutex> lock(failureLock);
            if (failure.empty()) failure = text;
            next = steps_.size();
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < std::thread::hardware_concurrency(); ++t) helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers) helper.join();
    if (!failure.empty()) {
        *error = failure;
        return false;
    }
    if (!FlushInstallation(places)) {
        *error = Text(u"无法写入更新文件：%s", ErrorText(errno));
        return false;
    }
    return true;
}

bool CInstallTransaction::Commit(const std::function<void(std::size_t item)>& onItem,
                                 std::u16string* error) {
    const Places places(installDir_);
    if (!prepared_) {
        *error = u"更新文件没有准备好";
        return false;
    }
    InstallJournal journal{identity_, InstallJournal::State::kCommitting, steps_};
    if (!WriteJournal(places, journal)) {
        *error = Text(u"无法写入更新记录：%s", ErrorText(errno));
        return false;
    }
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        const InstallStep& step = steps_[i];
        const std::string target = places.target(step);
        // What was there when the files were prepared must still be there.
        const bool unchanged = KindOf(target) == step.old;
        if (!unchanged || !Forward(places, step, i, false)) {
            *error = unchanged ? Text(u"无法替换%s：%s", step.item.name, ErrorText(errno))
                               : Text(u"%s在准备更新之后被改动过", step.item.name);
            if (RollBack(places, steps_)) {
                unlink(places.journal().c_str());
            } else {
                // The journal stays: the next start puts back what this could not.
                prepared_ = false;
            }
            return false;
        }
        if (step.origin != InstallStep::kImplied && onItem) onItem(step.origin);
    }
    if (!Finish(places)) {
        *error = Text(u"无法完成更新记录：%s", ErrorText(errno));
        prepared_ = false;
        return false;
    }
    prepared_ = false;
    return true;
}

RecoveryReport RecoverInterruptedInstall(const std::u16string& installDir) {
    RecoveryReport report;
    const Places places(installDir);
    RemoveRetiredAreas(places);
    if (!Exists(places.work())) return report;
    CFileDescriptor lock = LockInstallation(places.install());
    if (!lock.IsOpen()) {
        if (errno == EWOULDBLOCK) report.result = RecoveryReport::Result::kBusy;
        return report;
    }
    if (!Exists(places.journal())) {
        // Left before the journal existed: nothing of the installation was touched.
        RemoveWorkArea(places);
        return report;
    }
    std::optional<InstallJournal> journal = ReadJournal(places);
    if (!journal) {
        report.result = RecoveryReport::Result::kFailed;
        report.line = u"上次更新被中断，更新记录无法读取，安装目录保持原样";
        return report;
    }
    if (journal->state == InstallJournal::State::kPreparing) {
        RemoveWorkArea(places);
        report.result = RecoveryReport::Result::kRolledBack;
        report.line = Text(u"上次更新（%s）没有完成，原来的文件没有改动", journal->identity);
        return report;
    }
    bool forward = true;
    for (std::size_t i = 0; forward && i < journal->steps.size(); ++i) {
        forward = Forward(places, journal->steps[i], i, true);
    }
    if (forward && Finish(places)) {
        report.result = RecoveryReport::Result::kFinished;
        report.line = Text(u"上次更新（%s）被中断，已用准备好的新文件完成安装", journal->identity);
        return report;
    }
    const int error = errno;
    if (RollBack(places, journal->steps) && unlink(places.journal().c_str()) == 0) {
        RemoveWorkArea(places);
        report.result = RecoveryReport::Result::kRolledBack;
        report.line = Text(u"上次更新（%s）被中断，已恢复原来的文件", journal->identity);
        return report;
    }
    report.result = RecoveryReport::Result::kFailed;
    report.line =
        Text(u"上次更新（%s）被中断，无法完成也无法恢复：%s", journal->identity, ErrorText(error));
    return report;
}
