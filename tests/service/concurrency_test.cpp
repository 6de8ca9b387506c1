// The session thread refreshes the account state while the UI thread converts links and
// looks up items. Run under ThreadSanitizer (PELLORA_TSAN) to check the shared state.
#include <atomic>
#include <thread>

#include "service/item_info.h"
#include "service/link_conversion.h"
#include "service/session_query.h"
#include "tests/service/affiliate_fixture.h"

namespace {

constexpr int kRounds = 30;
constexpr int64_t kTshirt = 520000000001;

// Every refresh gets a tick of its own, so that none is skipped.
uint32_t NextTick() {
    static std::atomic<uint32_t> tick{1};
    return tick++;
}

class ServiceConcurrency : public AgainstStandIn {};

TEST_F(ServiceConcurrency, SessionRefreshesWhileLinksAreConverted) {
    std::thread sessionThread([] {
        for (int i = 0; i < kRounds; ++i) {
            SetServiceUserId(2);
            g_strPid.Set(i % 2 == 0 ? u"mm_1_2_3" : u"mm_4_5_6");
            RefreshSession(NextTick);
        }
    });
    int converted = 0;
    for (int i = 0; i < kRounds; ++i) {
        // Now and then the service forgets the session, so that conversions refresh it too.
        if (i % 10 == 5) TheStandIn().ExpireSession();
        PrivilegeResult result;
        float rate = 0;
        ApiStatus status = ConvertLink(kTshirt, g_strPid.Get(), result, rate);
        // A refresh of the other thread may store the session the service just dropped.
        EXPECT_TRUE(status.code == 0 || status.code == 5) << status.code;
        converted += status.code == 0;
        ItemInfo item;
        EXPECT_EQ(GetItemInfo(kTshirt, item).code, 0);
    }
    sessionThread.join();
    EXPECT_GT(converted, 0);
    EXPECT_FALSE(SessionKey().empty());
}

}  // namespace
