#pragma once
// The history store on a thread of its own: writes and questions are queued and run there in the
// order given, so that no caller waits for the disk. Rows added one after another while the
// thread is busy are written in one transaction. Answers come back through the callbacks given
// with the questions, called on the store's thread: the caller posts them on to where it wants.
//
// A damaged file is moved aside and a new one made; a full disk, a folder that may not be
// written or a file of a newer version turn the history off for the rest of the run. Each of
// these is one line for the program log.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "store/cached_conversion.h"
#include "store/history_row.h"
#include "store/history_store.h"

class CHistoryThread {
public:
    struct Options {
        std::u16string path;  // the database file; empty keeps no history
        // Rows older than this many days are removed when the thread starts.
        int retentionDays = 365;
        // One line for the program log; called on the store's thread.
        std::function<void(const std::u16string&)> log;
        // The list pages' answers older than this go when the thread starts.
        int64_t conversionLifetimeMs = 30 * 60 * 1000;
    };

    struct ExportResult {
        bool ok = false;
        int64_t rows = 0;
        std::u16string error;  // why not, in the user's words
    };

    // Starts the thread, which opens the file and removes the rows past their time.
    explicit CHistoryThread(Options options);
    // Close().
    ~CHistoryThread();
    CHistoryThread(const CHistoryThread&) = delete;
    CHistoryThread& operator=(const CHistoryThread&) = delete;

    // Any thread; none of them waits for the store.
    void Add(HistoryRow row);
    void Remove(int64_t id);
    void Page(HistoryFilter filter, int64_t offset, int limit,
              std::function<void(HistoryPage)> done);
    // Writes every row of the filter as CSV to a file beside `path`, which replaces `path` only
    // once it is complete.
    void Export(HistoryFilter filter, std::u16string path, std::function<void(ExportResult)> done);
    // A list page's answer; answers kept one after another while the thread is busy share a
    // transaction. They are no rows of the history.
    void KeepConversion(CachedConversion answer);
    // `done` gets those answers for the items under the slot that came at `sinceMs` or later
    // (none when the history is off).
    void FindConversions(std::u16string pid, std::vector<int64_t> itemIds, int64_t sinceMs,
                         std::function<void(std::vector<CachedConversion>)> done);
    // `changed` runs on the store's thread whenever rows were added or removed.
    void Watch(std::function<void()> changed);

    // Runs what is queued, then ends the thread. Calls after it are dropped.
    void Close();

private:
    struct Task {
        // Adds in a row, and keeps in a row, share a transaction.
        enum class Kind { Run, Add, Keep } kind = Kind::Run;
        std::function<void()> run;
        HistoryRow row;
        CachedConversion conversion;
    };

    // A task that runs `run` on the store's thread.
    static Task Job(std::function<void()> run);
    void Queue(Task task);
    void Run();
    void Start();
    void RunTasks(std::deque<Task>& tasks);
    // The tasks of the front one's kind in a row, taken from the queue: what each carries.
    template <class T>
    static std::vector<T> TakeRun(std::deque<Task>& tasks, T Task::*part);
    // Runs the step; a damaged file is replaced once in a run and the step run again on the
    // new one. False, with the history off, when the store cannot go on.
    bool Do(const std::function<StoreFault()>& step);
    // Moves the damaged file aside and opens a new one.
    StoreFault Replace();
    void TurnOff(StoreFault fault);
    void Changed();
    void DoExport(const HistoryFilter& filter, const std::u16string& path,
                  const std::function<void(ExportResult)>& done);

    Options options_;
    CHistoryStore store_;
    bool off_ = false;       // store's thread only
    bool replaced_ = false;  // store's thread only

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;
    std::function<void()> changed_;
    bool closing_ = false;
    std::thread thread_;
};
