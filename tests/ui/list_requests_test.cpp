// The list pages' conversions of each tab, against a host that records what it is asked.
#include "ui/list_requests.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "service/failure_cause.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char16_t kSlot[] = u"mm_1_2_3";
constexpr int kTab = 7;

struct CacheQuestion {
    int browserId;
    uint64_t page;
    std::u16string pid;
    std::vector<int64_t> ids;
};

class RecordingHost : public IListRequestsHost {
public:
    void Convert(const ListConversion& conversion) override { converts.push_back(conversion); }
    void FindCached(int browserId, uint64_t page, const std::u16string& pid,
                    const std::vector<int64_t>& itemIds) override {
        questions.push_back({browserId, page, pid, itemIds});
    }
    void Answered(int browserId, const std::vector<int64_t>& itemIds) override {
        for (int64_t id : itemIds) answered.push_back(id);
        EXPECT_EQ(browserId, kTab);
    }
    void Wake(int browserId, int delayMs) override {
        EXPECT_EQ(browserId, kTab);
        waits.push_back(delayMs);
    }

    // The items converted so far, in order.
    std::vector<int64_t> Converted() const {
        std::vector<int64_t> ids;
        for (const ListConversion& c : converts) ids.push_back(c.itemId);
        return ids;
    }

    std::vector<ListConversion> converts;
    std::vector<CacheQuestion> questions;
    std::vector<int64_t> answered;
    std::vector<int> waits;
};

// Cards 1..count, those in `visible` in view, each priced 10 yuan.
std::vector<ListCard> Cards(std::vector<int64_t> ids, std::vector<int64_t> visible = {}) {
    std::vector<ListCard> cards;
    for (int64_t id : ids) {
        const bool inView = std::find(visible.begin(), visible.end(), id) != visible.end();
        cards.push_back({id, 10.0, inView, u"商品"});
    }
    return cards;
}

CachedConversion Link(int64_t id) {
    CachedConversion answer;
    answer.itemId = id;
    answer.pid = kSlot;
    answer.message = u"转链成功";
    answer.link = u"https://s.click.example.com/" + std::u16string(1, u'0' + id % 10);
    answer.coupon = 5;
    answer.rate = 10;
    return answer;
}

CachedConversion Busy(int64_t id) {
    const ApiStatus status = TooManyRequestsStatus();
    CachedConversion answer;
    answer.itemId = id;
    answer.pid = kSlot;
    answer.code = status.code;
    answer.message = status.message;
    return answer;
}

class ListRequestsTest : public ::testing::Test {
protected:
    // A page of the cards, none of them in the cache.
    uint64_t Open(const std::vector<ListCard>& cards) {
        const uint64_t page = requests.Begin(kTab, kSlot);
        requests.Report(kTab, cards);
        const CacheQuestion question = host.questions.back();
        requests.Cached(kTab, page, question.ids, {});
        return page;
    }
    // Answers the conversion asked for `index`-th with the answer for its item.
    void Answer(size_t index, CachedConversion (*answer)(int64_t)) {
        const ListConversion& c = host.converts.at(index);
        requests.Finish(c.browserId, c.page, answer(c.itemId));
    }

    RecordingHost host;
    CListRequests requests{host};
};

TEST_F(ListRequestsTest, TheCacheFirstThenCardsInViewFirstAtMostFourAtATime) {
    const uint64_t page = requests.Begin(kTab, kSlot);
    requests.Report(kTab, Cards({1, 2, 3, 4, 5, 6, 7, 8}, {6, 7}));
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0].pid, kSlot);
    EXPECT_EQ(host.questions[0].page, page);
    EXPECT_THAT(host.questions[0].ids, ElementsAre(1, 2, 3, 4, 5, 6, 7, 8));
    EXPECT_THAT(host.converts, IsEmpty()) << "nothing before the cache has answered";

    CachedConversion known = Link(2);
    requests.Cached(kTab, page, host.questions[0].ids, {known});
    EXPECT_THAT(host.answered, ElementsAre(2));
    EXPECT_THAT(host.Converted(), ElementsAre(6, 7, 1, 3));
    for (const ListConversion& c : host.converts) {
        EXPECT_EQ(c.browserId, kTab);
        EXPECT_EQ(c.page, page);
        EXPECT_EQ(c.pid, kSlot);
    }

    // Each answer lets the next one go, until every item has its answer.
    Answer(0, Link);
    EXPECT_THAT(host.Converted(), ElementsAre(6, 7, 1, 3, 4));
    for (size_t i = 1; i < host.converts.size(); ++i) Answer(i, Link);
    EXPECT_THAT(host.Converted(), ElementsAre(6, 7, 1, 3, 4, 5, 8));
    EXPECT_THAT(host.answered, ElementsAre(2, 6, 7, 1, 3, 4, 5, 8));
    ASSERT_NE(requests.Find(kTab, 6), nullptr);
    ASSERT_TRUE(requests.Find(kTab, 6)->answer);
    EXPECT_EQ(requests.Find(kTab, 6)->answer->link, Link(6).link);
    EXPECT_EQ(requests.Find(kTab, 6)->card.title, u"商品");
}

TEST_F(ListRequestsTest, AnItemIsAskedForOnceHoweverOftenAndInWhateverOrderThePageShowsIt) {
    Open(Cards({1, 2, 3, 4, 5, 6}));
    EXPECT_THAT(host.Converted(), ElementsAre(1, 2, 3, 4));
    // Rendered again, scrolled, an item on two cards, and two new ones: only those are new.
    requests.Report(kTab, Cards({6, 5, 4, 3, 2, 1, 6, 9, 10}, {9}));
    ASSERT_EQ(host.questions.size(), 2u);
    EXPECT_THAT(host.questions[1].ids, ElementsAre(9, 10));
    requests.Cached(kTab, host.questions[1].page, host.questions[1].ids, {});
    for (size_t i = 0; i < host.converts.size(); ++i) Answer(i, Link);
    // 9 is in view; then the page's order: 6, 5, 10.
    EXPECT_THAT(host.Converted(), ElementsAre(1, 2, 3, 4, 9, 6, 5, 10));
    requests.Report(kTab, Cards({1, 2, 3, 4, 5, 6, 9, 10}));
    EXPECT_EQ(host.questions.size(), 2u);
    EXPECT_EQ(host.converts.size(), 8u);
}

TEST_F(ListRequestsTest, CardsGoneFromThePageAreNotAskedForAndAnswersOnTheirWayStillCount) {
    Open(Cards({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_THAT(host.Converted(), ElementsAre(1, 2, 3, 4));
    requests.Report(kTab, Cards({1, 7}));
    Answer(1, Link);  // 2, no longer shown: its answer is kept all the same
    EXPECT_THAT(host.Converted(), ElementsAre(1, 2, 3, 4, 7));
    ASSERT_NE(requests.Find(kTab, 2), nullptr);
    EXPECT_TRUE(requests.Find(kTab, 2)->answer);
    Answer(2, Link);
    EXPECT_EQ(host.converts.size(), 5u) << "5 and 6 are gone";
    // Back on the page, they are asked for without a second look into the cache.
    requests.Report(kTab, Cards({5, 6}));
    EXPECT_EQ(host.questions.size(), 1u);
    EXPECT_THAT(host.Converted(), ElementsAre(1, 2, 3, 4, 7, 5));
    Answer(0, Link);
    EXPECT_THAT(host.Converted(), ElementsAre(1, 2, 3, 4, 7, 5, 6));
}

TEST_F(ListRequestsTest, TooManyRequestsPausesTheTabWithGrowingWaitsAndOneAtATimeAfter) {
    Open(Cards({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    ASSERT_EQ(host.converts.size(), 4u);
    // The four sent together are refused together: one pause, of a second.
    for (size_t i = 0; i < 4; ++i) Answer(i, Busy);
    EXPECT_THAT(host.waits, ElementsAre(1000));
    EXPECT_EQ(host.converts.size(), 4u) << "nothing while the tab waits";

    // After each wait one item goes; each further refusal doubles the wait, up to a minute.
    const std::vector<int> waits = {2000, 4000, 8000, 16000, 32000, 60000, 60000};
    for (size_t round = 0; round < waits.size(); ++round) {
        requests.Resume(kTab);
        ASSERT_EQ(host.converts.size(), 5 + round);
        EXPECT_EQ(host.converts.back().itemId, 1) << "the refused item is asked again first";
        Answer(host.converts.size() - 1, Busy);
        EXPECT_EQ(host.waits.back(), waits[round]);
    }
    // An answer opens the tab to four again, and the next pause is a second again.
    requests.Resume(kTab);
    Answer(host.converts.size() - 1, Link);
    EXPECT_EQ(host.converts.size(), 12u + 4);
    Answer(host.converts.size() - 1, Busy);
    EXPECT_EQ(host.waits.back(), 1000);
    // A refusal of one sent before that pause waits with it.
    Answer(host.converts.size() - 2, Busy);
    EXPECT_EQ(host.waits.size(), waits.size() + 2);
    // A second Resume for the same wait (a timer that fired late) sends no more.
    requests.Resume(kTab);
    const size_t sent = host.converts.size();
    requests.Resume(kTab);
    EXPECT_EQ(host.converts.size(), sent);
}

TEST_F(ListRequestsTest, ANewPageOrADroppedOneTakesNoAnswerMeantForTheOneBefore) {
    const uint64_t first = Open(Cards({1, 2}));
    const ListConversion asked = host.converts[0];
    const uint64_t second = requests.Begin(kTab, kSlot);
    EXPECT_NE(first, second);
    EXPECT_EQ(requests.PageOf(kTab), second);
    requests.Finish(kTab, first, Link(asked.itemId));
    requests.Cached(kTab, first, {1, 2}, {Link(1)});
    EXPECT_THAT(host.answered, IsEmpty());
    EXPECT_EQ(requests.Find(kTab, 1), nullptr);

    requests.Report(kTab, Cards({3}));
    requests.Drop(kTab);
    requests.Cached(kTab, second, {3}, {});
    requests.Resume(kTab);
    EXPECT_EQ(host.converts.size(), 2u) << "a dropped page asks for nothing";
    EXPECT_EQ(requests.PageOf(kTab), 0u);
    // A report for a tab without a page is nobody's.
    requests.Report(kTab, Cards({4}));
    EXPECT_EQ(host.questions.size(), 2u);
}

}  // namespace
