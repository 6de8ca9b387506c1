/*
 * Tests CItemPageRequests, which turns page requests into lookups and hands an answer to its view
 * only while that answer still matches the latest request for its browser. The fixture gives it a
 * RecordingView that keeps every answer shown, and a start callback that records each lookup in
 * `started` and holds it in `open`. A lookup stays open until AnswerNext or the test calls Finish
 * itself, so each test decides when answers arrive. The tests check what starts and when, and
 * which answers reach the view after bursts, drops, reloads and stray answers.
 */
#include "ui/item_page_requests.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/codepage.h"

namespace {

// One answer as the view received it. operator== lets EXPECT_EQ compare whole vectors of these.
struct Ran {
    int browserId;
    std::u16string script;
    bool operator==(const Ran& other) const {
        return browserId == other.browserId && script == other.script;
    }
};

// gtest's printer hook, so a failed comparison prints the browser id and the script as UTF-8 text.
void PrintTo(const Ran& ran, std::ostream* out) {
    *out << ran.browserId << ": " << WideToMultiByte(CodePage::Utf8, ran.script);
}

class RecordingView : public IItemPageView {
public:
    void ShowAnswer(const ItemPageAnswer& answer) override {
        // Only the browser id and script are kept, so the expectations compare nothing else of an
        // answer.
        ran.push_back({answer.browserId, answer.script});
    }
    std::vector<Ran> ran;
};

// Lookups are held until the test answers them, as a slow service would.
class ItemPageRequests : public testing::Test {
protected:
    // The answer a lookup would give, telling which lookup it was.
    static ItemPageAnswer AnswerTo(const ItemLookup& lookup) {
        // The script carries both the page and the serial, so answers to two lookups of the same
        // page differ and a test can tell which lookup the view showed.
        return {
            lookup.browserId,
            lookup.serial,
            u"page " + lookup.pageUrl + u" serial " + FromNativePath(std::to_string(lookup.serial)),
            {}};
    }
    // Answers the oldest lookup still open.
    void AnswerNext() {
        // An ASSERT in a void helper leaves only the helper; the failure is recorded and the
        // calling test goes on.
        ASSERT_FALSE(open.empty());
        ItemLookup lookup = open.front();
        // The lookup is removed before Finish, so a follow-up lookup that Finish starts (as in the
        // burst test) is the next front of `open`.
        open.erase(open.begin());
        requests.Finish(AnswerTo(lookup));
    }

    RecordingView view;
    std::vector<ItemLookup> started;
    std::vector<ItemLookup> open;
    // Members are built in declaration order, so view, started and open exist before the requests
    // object captures them. The last argument is the placement whose imageBase the first test
    // reads back.
    CItemPageRequests requests{view,
                               [this](ItemLookup lookup) {
                                   started.push_back(lookup);
                                   open.push_back(lookup);
                               },
                               {u"https://img.example.com"}};
};

constexpr char16_t kItem1[] = u"https://item.taobao.com/item.htm?id=1";
constexpr char16_t kItem2[] = u"https://item.taobao.com/item.htm?id=2";

TEST_F(ItemPageRequests, AnAnswerRunsInThePageItWasAskedFor) {
    // Browser 7 asks for item 1 with slot mm_1_2_3; the lookup starts at once and carries all
    // three plus the placement.
    requests.Request(7, kItem1, u"mm_1_2_3");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].browserId, 7);
    EXPECT_EQ(started[0].itemId, 1);
    EXPECT_EQ(started[0].pageUrl, kItem1);
    EXPECT_EQ(started[0].pid, u"mm_1_2_3");
    EXPECT_EQ(started[0].placement.imageBase, u"https://img.example.com");
    // Nothing is shown while the lookup is still open.
    EXPECT_TRUE(view.ran.empty());
    AnswerNext();
    EXPECT_EQ(view.ran, (std::vector<Ran>{{7, AnswerTo(started[0]).script}}));
}

TEST_F(ItemPageRequests, AnAddressWithoutItemIdAsksNothing) {
    // The first address has only xid, which ends in "id" but names another parameter; the second
    // has no query at all.
    requests.Request(7, u"https://item.taobao.com/item.htm?xid=5", u"mm_1_2_3");
    requests.Request(7, u"https://item.taobao.com/item.htm", u"mm_1_2_3");
    EXPECT_TRUE(started.empty());
}

TEST_F(ItemPageRequests, ABurstRunsOneLookupAtATimeAndTheLatestWins) {
    // 51 requests arrive before any answer, and only the first starts a lookup. The rest only
    // update the latest request, which is for item 2.
    for (int i = 0; i < 50; ++i) requests.Request(7, kItem1, u"mm_1_2_3");
    requests.Request(7, kItem2, u"mm_1_2_3");
    ASSERT_EQ(started.size(), 1u);
    // The first answer is out of date when it comes; only the latest request follows it.
    AnswerNext();
    // The first answer's serial is stale, so it shows nothing, but its arrival starts the one
    // lookup for the latest request.
    EXPECT_TRUE(view.ran.empty());
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].itemId, 2);
    AnswerNext();
    EXPECT_EQ(view.ran, (std::vector<Ran>{{7, AnswerTo(started[1]).script}}));
    // No third lookup follows: the 50 repeats for item 1 left nothing queued.
    EXPECT_TRUE(open.empty());
}

TEST_F(ItemPageRequests, APageThatWentAwayGetsNothing) {
    // Closed, or navigated to a page that is no item page.
    requests.Request(7, kItem1, u"mm_1_2_3");
    // Drop forgets browser 7's request, so the answer that comes next matches nothing.
    requests.Drop(7);
    AnswerNext();
    EXPECT_TRUE(view.ran.empty());
    // The dropped answer starts no follow-up lookup either.
    EXPECT_EQ(started.size(), 1u);
    // Dropping a browser with nothing under way changes nothing.
    requests.Drop(8);
    // Nothing is open for browser 7 any more, so this request starts its lookup at once as
    // started[1].
    requests.Request(7, kItem2, u"mm_1_2_3");
    AnswerNext();
    EXPECT_EQ(view.ran, (std::vector<Ran>{{7, AnswerTo(started[1]).script}}));
}

TEST_F(ItemPageRequests, AReloadDropsTheOldAnswerAndAsksAgain) {
    requests.Request(7, kItem1, u"mm_1_2_3");
    requests.Drop(7);                          // the reload's load starts
    requests.Request(7, kItem1, u"mm_1_2_3");  // and ends
    // One lookup per browser holds even after Drop: the repeat waits until the dropped lookup's
    // answer is back.
    ASSERT_EQ(started.size(), 1u);
    AnswerNext();
    // The old answer is for the same address but is still not shown, because Drop made it stale.
    // Its arrival starts the repeat lookup.
    EXPECT_TRUE(view.ran.empty());
    ASSERT_EQ(started.size(), 2u);
    AnswerNext();
    EXPECT_EQ(view.ran, (std::vector<Ran>{{7, AnswerTo(started[1]).script}}));
}

TEST_F(ItemPageRequests, BrowsersAreIndependentAndStrayAnswersAreIgnored) {
    requests.Request(7, kItem1, u"mm_1_2_3");
    requests.Request(8, kItem2, u"mm_1_2_3");
    ASSERT_EQ(started.size(), 2u);
    // Browser 9 never asked, and the next call pairs browser 7 with browser 8's serial. The view
    // shows neither.
    requests.Finish({9, started[0].serial, u"unknown browser", {}});
    requests.Finish({7, started[1].serial, u"another browser's serial", {}});
    EXPECT_TRUE(view.ran.empty());
    // Browser 7's lookup is taken out of `open` by hand, so AnswerNext answers browser 8 first and
    // the view's order is 8 and then 7.
    ItemLookup first = open[0];
    open.erase(open.begin());
    AnswerNext();
    requests.Finish(AnswerTo(first));
    requests.Finish(AnswerTo(first));  // an answer comes once; a second is ignored
    // The view's order follows the order of the Finish calls, not the order of the requests.
    EXPECT_EQ(view.ran, (std::vector<Ran>{{8, AnswerTo(started[1]).script},
                                          {7, AnswerTo(started[0]).script}}));
}

}  // namespace
