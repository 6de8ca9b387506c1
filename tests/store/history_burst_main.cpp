// Writes rows into a history file as fast as it can, and after each commit prints the highest
// item id committed so far. The kill test ends it with SIGKILL in the middle of its burst.
//   HistoryBurst <file>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "store/history_store.h"
#include "tests/store/history_files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: HistoryBurst <file>\n");
        return 2;
    }
    CHistoryStore store;
    if (store.Open(FromNativePath(argv[1])) != StoreFault::None) return 1;
    // Titles long enough that the journal is folded into the file several times a second.
    const std::u16string title(100, u'长');
    int64_t next = 1;
    for (int batch = 0;; ++batch) {
        std::vector<HistoryRow> rows;
        // Bursts of one to five rows, as lookups finish.
        for (int i = 0; i <= batch % 5; ++i, ++next) rows.push_back(SampleRow(next, title, next));
        if (store.Add(rows) != StoreFault::None) return 1;
        std::printf("%lld\n", static_cast<long long>(next - 1));
        std::fflush(stdout);
    }
}
