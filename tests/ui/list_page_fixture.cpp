#include "tests/ui/list_page_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <random>

namespace {

// The cards as the pages draw them, and each one's item read from its link, independently of
// the badges' script.
constexpr char kCardsScript[] = R"((function () {
  var cards = document.querySelectorAll('[class*="Card--doubleCardWrapper--"],' +
      '[class*="doubleCardWrapperAdapt--"],.J_TItems dl.item[data-id],' +
      '[class*="ProductShelf"] [class*="cardContainer"]');
  return JSON.stringify(Array.from(cards, function (card) {
    var link = card.matches('a[href]') ? card : card.querySelector('a[href]');
    var url = link ? new URL(link.getAttribute('href'), location.href) : null;
    var id = url && /^(item\.taobao\.com|detail\.tmall\.com)$/.test(url.hostname) ?
        url.searchParams.get('id') || '' : '';
    var badges = card.getElementsByClassName('pellora-list-badge');
    var first = badges[0];
    return {id: id, badges: badges.length, item: first ? first.getAttribute('data-item') : '',
            look: first ? first.getAttribute('data-look') : '',
            text: first ? first.textContent : '', height: card.offsetHeight};
  }));
})())";

// Builds eight characters from the 36 lowercase letters and digits. sizeof kLetters is 37 because
// it counts the terminating null, so subtracting 1 keeps the modulo on real characters only.
std::string RandomHash() {
    std::random_device source;
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string hash;
    for (int i = 0; i < 8; ++i) hash += kLetters[source() % (sizeof kLetters - 1)];
    return hash;
}

}  // namespace

void ListPageWindowTest::SetUp() {
    // The hash must be set before any URL is built, because SearchUrl and ShopUrl both read hash_.
    hash_ = RandomHash();
    // A slow answer of the test before would be logged as this one's.
    ASSERT_TRUE(WaitUntil([] { return StandIn().Running() == 0; }));
    // The frame takes ListSettings, so its history and config are the same files that the tests
    // later open directly to seed the cache or read the switch.
    OpenItemFrame(ListSettings());
}

BrowserSettings ListPageWindowTest::ListSettings() const {
    // Only home, history and config are changed from the item-page settings. The file names are
    // appended to dir_.wide() as they are, with no separator added here.
    BrowserSettings settings = ItemPageSettings();
    settings.home = u"about:blank";
    settings.historyPath = dir_.wide() + u"history.db";
    settings.configPath = dir_.wide() + u"config.cfg";
    return settings;
}

std::u16string ListPageWindowTest::SearchUrl(const std::string& layout,
                                             const std::string& query) const {
    // query and layout go into the address without URL encoding. The default query is non-ASCII,
    // and QString::fromStdString reads the std::string as UTF-8.
    return QString::fromStdString("http://s.taobao.com:" + std::to_string(StandIn().port()) +
                                  "/search?q=" + query + "&layout=" + layout + "&hash=" + hash_ +
                                  "&render_ms=0")
        .toStdU16String();
}

std::u16string ListPageWindowTest::ShopUrl(const std::string& layout) const {
    // Any layout other than "classic" goes to the second shop host, so an unknown layout still
    // loads that shop.
    const std::string host = layout == "classic" ? "shop530000.taobao.com" : "sample.tmall.com";
    return QString::fromStdString("http://" + host + ":" + std::to_string(StandIn().port()) +
                                  "/shop.htm?layout=" + layout + "&hash=" + hash_ + "&render_ms=0")
        .toStdU16String();
}

std::vector<CardView> ListPageWindowTest::Cards(TabInfo& tab) {
    std::vector<CardView> cards;
    // If the script returns something that is not a JSON array, fromJson gives a null document and
    // array() gives an empty one. Cards then returns no cards instead of failing, and WaitSettled
    // simply polls again.
    const QJsonArray array =
        QJsonDocument::fromJson(RunPageScript(tab, kCardsScript).toString().toUtf8()).array();
    for (const QJsonValue& value : array) {
        const QJsonObject card = value.toObject();
        // Fields are filled in CardView's declaration order. A missing key reads as an empty
        // string or as 0.
        cards.push_back(
            {card[QStringLiteral("id")].toString(), card[QStringLiteral("badges")].toInt(),
             card[QStringLiteral("item")].toString(), card[QStringLiteral("look")].toString(),
             card[QStringLiteral("text")].toString(), card[QStringLiteral("height")].toInt()});
    }
    return cards;
}

bool ListPageWindowTest::WaitSettled(TabInfo& tab, size_t count) {
    // Each poll reruns the cards script. An ad card (empty id) passes only with no badge. An item
    // card passes only with exactly one badge for its own id whose look is no longer "pending", so
    // a "failed" look also counts as settled.
    return WaitUntil([&tab, count] {
        const std::vector<CardView> cards = Cards(tab);
        return cards.size() == count &&
               std::all_of(cards.begin(), cards.end(), [](const CardView& card) {
                   if (card.id.isEmpty()) return card.badges == 0;
                   return card.badges == 1 && card.item == card.id &&
                          card.look != QStringLiteral("pending");
               });
    });
}

std::vector<int64_t> ListPageWindowTest::Conversions() {
    std::vector<int64_t> items;
    for (const std::string& body : BodiesOf("/v1/get-privilege")) {
        // The id follows the "&itemid=" marker, and 8 is that marker's length. atoll stops at the
        // next non-digit, so a following parameter is not read. A body without the marker adds
        // nothing.
        const std::size_t at = body.find("&itemid=");
        if (at != std::string::npos) items.push_back(std::atoll(body.c_str() + at + 8));
    }
    return items;
}

size_t ListPageWindowTest::Count(const std::vector<int64_t>& items, int64_t item) {
    // std::count returns a signed count, which is cast here so it compares directly with unsigned
    // expectations such as 1u.
    return static_cast<size_t>(std::count(items.begin(), items.end(), item));
}
