/*
 * Runs a CHistoryStore on a worker thread of its own. Public calls wrap their work in a Task and
 * Queue it under lock_; Run takes the whole queue out at once and runs it without the lock.
 * TakeRun merges a run of consecutive Add tasks, or of consecutive Keep tasks, into one store
 * call, so a burst is written in one transaction. Every store call goes through Do, which replaces
 * a damaged file once per run and otherwise turns the history off; after that, off_ makes later
 * tasks answer empty without using the store. Callbacks run on the worker thread.
 */
#include "store/history_thread.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace {

constexpr int64_t kDayMs = 24LL * 60 * 60 * 1000;

// "20250612-140322" in local time, for the name of a damaged file.
std::u16string Stamp() {
    const LocalTime t = GetLocalTime();
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return FromNativePath(text);
}

std::u16string FileName(const std::u16string& path) {
    const size_t slash = path.rfind(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

}  // namespace

template <class T>
std::vector<T> CHistoryThread::TakeRun(std::deque<Task>& tasks, T Task::*part) {
    const Task::Kind kind = tasks.front().kind;
    std::vector<T> taken;
    while (!tasks.empty() && tasks.front().kind == kind) {
        taken.push_back(std::move(tasks.front().*part));
        tasks.pop_front();
    }
    return taken;
}

CHistoryThread::CHistoryThread(Options options) : options_(std::move(options)) {
    // The thread starts only after options_ is set. Start runs on that thread before the loop, so
    // the store is opened before any queued task runs.
    thread_ = std::thread([this] { Run(); });
}

CHistoryThread::~CHistoryThread() { Close(); }

CHistoryThread::Task CHistoryThread::Job(std::function<void()> run) {
    Task task;
    task.run = std::move(run);
    return task;
}

void CHistoryThread::Queue(Task task) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Once Close has begun, new tasks are dropped, and their done callbacks are never called.
        if (closing_) return;
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void CHistoryThread::Add(HistoryRow row) {
    Task task;
    task.kind = Task::Kind::Add;
    task.row = std::move(row);
    Queue(std::move(task));
}

void CHistoryThread::Remove(int64_t id) {
    Queue(Job([this, id] {
        // Changed is called only when the DELETE succeeded.
        if (!off_ && Do([this, id] { return store_.Remove(id); })) Changed();
    }));
}

void CHistoryThread::Page(HistoryFilter filter, int64_t offset, int limit,
                          std::function<void(HistoryPage)> done) {
    Queue(Job([this, filter = std::move(filter), offset, limit, done = std::move(done)] {
        HistoryPage page;
        page.available = !off_ && Do([&] { return store_.Page(filter, offset, limit, page); });
        // A failed page is replaced whole, so the caller never gets a total without its rows;
        // available false tells the caller that the history is off.
        if (!page.available) page = HistoryPage{{}, 0, false};
        done(std::move(page));
    }));
}

void CHistoryThread::Export(HistoryFilter filter, std::u16string path,
                            std::function<void(ExportResult)> done) {
    Queue(Job([this, filter = std::move(filter), path = std::move(path), done = std::move(done)] {
        DoExport(filter, path, done);
    }));
}

void CHistoryThread::KeepConversion(CachedConversion answer) {
    Task task;
    task.kind = Task::Kind::Keep;
    task.conversion = std::move(answer);
    Queue(std::move(task));
}

void CHistoryThread::FindConversions(std::u16string pid, std::vector<int64_t> itemIds,
                                     int64_t sinceMs,
                                     std::function<void(std::vector<CachedConversion>)> done) {
    Queue(Job([this, pid = std::move(pid), itemIds = std::move(itemIds), sinceMs,
               done = std::move(done)] {
        std::vector<CachedConversion> found;
        if (off_ || !Do([&] { return store_.FindConversions(pid, itemIds, sinceMs, found); })) {
            // found may hold part of the answers when a later lookup failed, so it is emptied.
            found.clear();
        }
        done(std::move(found));
    }));
}

void CHistoryThread::Watch(std::function<void()> changed) {
    std::lock_guard<std::mutex> guard(lock_);
    changed_ = std::move(changed);
}

void CHistoryThread::Close() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // closing_ is set once, and the worker still runs every task queued before it; join waits
        // for those tasks.
        if (closing_) return;
        closing_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void CHistoryThread::Run() {
    Start();
    std::unique_lock<std::mutex> lock(lock_);
    for (;;) {
        wake_.wait(lock, [this] { return closing_ || !tasks_.empty(); });
        // The loop ends only when closing with an empty queue. A wake that finds tasks runs them
        // even while closing.
        if (tasks_.empty()) break;
        std::deque<Task> tasks;
        // Swapping out the whole queue lets callers keep queuing while this batch runs without the
        // lock.
        tasks.swap(tasks_);
        lock.unlock();
        RunTasks(tasks);
        lock.lock();
    }
    lock.unlock();
    store_.Close();
}

void CHistoryThread::Start() {
    // An empty path turns the history off for the run without logging anything.
    if (options_.path.empty()) {
        off_ = true;
        return;
    }
    if (!Do([this] { return store_.Open(options_.path); })) return;
    const int64_t now = UnixTimeMs();
    // With retentionDays of 30, keepFrom is now minus 2,592,000,000 ms.
    const int64_t keepFrom = now - options_.retentionDays * kDayMs;
    // If the open or a purge fails, Do has already replaced the file or turned the history off, so
    // Start stops.
    if (!Do([this, keepFrom] { return store_.RemoveOlderThan(keepFrom); })) return;
    const int64_t answersFrom = now - options_.conversionLifetimeMs;
    Do([this, answersFrom] { return store_.RemoveConversionsOlderThan(answersFrom); });
}

void CHistoryThread::RunTasks(std::deque<Task>& tasks) {
    while (!tasks.empty()) {
        switch (tasks.front().kind) {
            case Task::Kind::Run:
                tasks.front().run();
                tasks.pop_front();
                break;
            case Task::Kind::Add: {
                const std::vector<HistoryRow> rows = TakeRun(tasks, &Task::row);
                if (!off_ && Do([this, &rows] { return store_.Add(rows); })) Changed();
                break;
            }
            case Task::Kind::Keep: {
                const std::vector<CachedConversion> answers = TakeRun(tasks, &Task::conversion);
                if (!off_) Do([this, &answers] { return store_.KeepConversions(answers); });
                break;
            }
        }
    }
}

bool CHistoryThread::Do(const std::function<StoreFault()>& step) {
    StoreFault fault = step();
    // Replace runs at most once per run. After a successful replace the same step runs again on
    // the new file. If Replace could not move the file, it has already set off_ and logged, so
    // TurnOff is skipped.
    if (fault == StoreFault::Damaged && !replaced_) {
        fault = Replace();
        if (fault == StoreFault::None) fault = step();
    }
    if (fault != StoreFault::None && !off_) TurnOff(fault);
    return fault == StoreFault::None;
}

StoreFault CHistoryThread::Replace() {
    // Set before anything else, so a replace that fails is not tried again.
    replaced_ = true;
    store_.Close();
    const std::u16string movedTo = CHistoryStore::MoveAside(options_.path, Stamp());
    if (movedTo.empty()) {
        off_ = true;
        if (options_.log)
            options_.log(u"浏览历史文件已损坏且无法移开，本次运行不记录浏览历史：" + options_.path);
        return StoreFault::Damaged;
    }
    if (options_.log)
        options_.log(u"浏览历史文件已损坏，已改名为" + FileName(movedTo) + u"，并新建了历史文件");
    return store_.Open(options_.path);
}

void CHistoryThread::TurnOff(StoreFault fault) {
    // lastError_ is a member of the store and not of Impl, so it survives the Close just above and
    // can be read for the message.
    off_ = true;
    store_.Close();
    if (!options_.log) return;
    std::u16string why;
    switch (fault) {
        case StoreFault::Full:
            why = u"磁盘已满";
            break;
        case StoreFault::NotWritable:
            why = u"无法写入" + options_.path;
            break;
        case StoreFault::Newer:
            why = u"历史文件来自更新版本的浏览器";
            break;
        default:
            why = u"数据库出错：" + MultiByteToWide(CodePage::Utf8, store_.LastError());
            break;
    }
    options_.log(why + u"，本次运行不记录浏览历史");
}

void CHistoryThread::Changed() {
    // Copies the watcher under the lock and calls it outside the lock, so a watcher can call Watch
    // or queue tasks without deadlocking on lock_.
    std::function<void()> changed;
    {
        std::lock_guard<std::mutex> guard(lock_);
        changed = changed_;
    }
    if (changed) changed();
}

void CHistoryThread::DoExport(const HistoryFilter& filter, const std::u16string& path,
                              const std::function<void(ExportResult)>& done) {
    ExportResult result;
    if (off_) {
        result.error = u"浏览历史不可用";
        done(result);
        return;
    }
    // Writes to <path>.part and renames it to path only after every piece was written and flushed
    // and the store reported no fault. Otherwise the part file is deleted.
    const std::u16string part = path + u".part";
    bool written = true;
    StoreFault fault = StoreFault::None;
    {
        CFile file(part, CFile::Mode::CreateAlways);
        written = file.IsOpen();
        if (written) {
            fault = store_.ExportCsv(
                filter,
                [&file, &written](std::string_view piece) {
                    written = file.Write(piece.data(), piece.size());
                    return written;
                },
                result.rows);
            written = written && file.Flush();
        }
    }
    if (written && fault == StoreFault::None && RenameFile(part, path)) {
        result.ok = true;
    } else {
        DeleteFile(part);
        result.error =
            written && fault != StoreFault::None ? u"读取浏览历史出错" : u"无法写入" + path;
    }
    done(result);
}
