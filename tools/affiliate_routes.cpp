#include "tools/affiliate_routes.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>

#include "platform/codepage.h"
#include "service/text_utils.h"
#include "tools/inner_images.h"
#include "tools/sample_catalogue.h"

namespace {

using Form = std::map<std::string, std::string>;
using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

constexpr char kAppKey[] = "pkpmzes";
constexpr char kJson[] = "application/json; charset=utf-8";

// The session keys the service has handed out: one generation at a time.
class SessionKeys {
public:
    // After Expire, the next query moves to a new generation, so a key from before expiry never
    // becomes valid again. Example: key of generation 1, Expire, then Query returns the key of
    // generation 2, and IsValid on the old key stays false.
    std::string Query() {
        std::lock_guard<std::mutex> lock(lock_);
        if (expired_) {
            ++generation_;
            expired_ = false;
        }
        return KeyOf(generation_);
    }
    void Expire() {
        std::lock_guard<std::mutex> lock(lock_);
        expired_ = true;
    }
    // While expired, even the current generation's key is refused, until Query advances the
    // generation.
    bool IsValid(const std::string& key) {
        std::lock_guard<std::mutex> lock(lock_);
        return !expired_ && key == KeyOf(generation_);
    }

private:
    static std::string KeyOf(int generation) {
        return "61020stand" + std::to_string(generation) + "in";
    }

    std::mutex lock_;
    int generation_ = 1;
    bool expired_ = false;
};

// The browser sends its fields as they are, without percent-encoding.
Form ParseForm(const std::string& body) {
    // Fields split at '&' and only at the first '='. Fields without '=' are dropped, and a
    // repeated name keeps its last value. Example: "a=1&b=x=y&c" gives a="1" and b="x=y". An empty
    // body gives an empty form, because the loop ends once start passes the size.
    Form form;
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string field = body.substr(start, end - start);
        std::size_t equals = field.find('=');
        if (equals != std::string::npos) form[field.substr(0, equals)] = field.substr(equals + 1);
        start = end + 1;
    }
    return form;
}

std::string Field(const Form& form, const char* name) {
    auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
}

// The browser signs the low byte of every UTF-16 unit of the sign text.
bool SignMatches(const Form& form, const std::string& signText) {
    std::u16string expected = Md5Hex(MultiByteToWide(CodePage::Utf8, signText));
    return Field(form, "sign") == WideToMultiByte(CodePage::Utf8, expected);
}

// Produces {"status":<status>,"msg":<msg>}, e.g. {"status":403,"msg":"…"}.
std::string Refusal(int status, const std::string& msg) {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("status");
    writer.Int(status);
    writer.Key("msg");
    writer.String(msg.c_str());
    writer.EndObject();
    return buffer.GetString();
}

void Answer(httplib::Response& res, const std::string& json) { res.set_content(json, kJson); }

// Appkey and signature; answers the refusal itself and returns false when either is wrong.
bool Authentic(const Form& form, const std::string& signText, httplib::Response& res) {
    // The appkey is checked before the signature, so a wrong appkey is reported even when the
    // signature is also wrong.
    if (Field(form, "appkey") != kAppKey) {
        Answer(res, Refusal(403, "应用无效：invalid-appkey"));
        return false;
    }
    if (!SignMatches(form, signText)) {
        Answer(res, Refusal(403, "签名错误：sign-not-correct"));
        return false;
    }
    return true;
}

// A request without a Host header gets links on 127.0.0.1.
std::string HostOf(const httplib::Request& req) {
    std::string host = req.get_header_value("Host");
    return host.empty() ? "127.0.0.1" : host;
}

std::string LinkOf(const httplib::Request& req, const SampleItem& item, const char* kind,
                   const std::string& pid) {
    return "http://" + HostOf(req) + "/coupon?item=" + std::to_string(item.id) + "&kind=" + kind +
           "&pid=" + pid;
}

void QuerySession(SessionKeys& keys, const httplib::Request& req, httplib::Response& res) {
    Form form = ParseForm(req.body);
    std::string userId = Field(form, "user_id");
    // The signed text is "velo:" followed by the user_id exactly as sent.
    if (!Authentic(form, "velo:" + userId, res)) return;
    std::optional<int64_t> id = ParseItemId(userId);
    // Ids that do not parse, and ids of zero or below, are refused as unknown users.
    if (!id || *id <= 0) return Answer(res, Refusal(404, "用户不存在：user-not-exist"));

    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("status");
    writer.Int(200);
    writer.Key("session_key");
    writer.String(keys.Query().c_str());
    writer.Key("taobao_user_id");
    // The derived ids are offsets of the user id: user 7 gives "2200000007" and "110000007".
    writer.String(std::to_string(2200000000 + *id).c_str());
    writer.Key("taobao_user_nick");
    writer.String("样例小店");
    writer.Key("session_expire_time");
    writer.String("2030-12-31 23:59:59");
    writer.Key("alimama_member_id");
    writer.String(std::to_string(110000000 + *id).c_str());
    writer.EndObject();
    Answer(res, buffer.GetString());
}

void GetItemInfo(const httplib::Request& req, httplib::Response& res) {
    Form form = ParseForm(req.body);
    std::string itemId = Field(form, "item_id");
    if (!Authentic(form, "velo:" + itemId, res)) return;
    std::optional<int64_t> id = ParseItemId(itemId);
    const SampleItem* item = id ? FindSampleItem(*id) : nullptr;
    if (!item) return Answer(res, Refusal(404, "商品不存在：item-not-exist"));

    // userType 1 selects the detail.tmall.com item link; any other value selects item.taobao.com.
    std::string host = item->userType == 1 ? "detail.tmall.com" : "item.taobao.com";
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("status");
    writer.Int(200);
    writer.Key("item_info");
    writer.StartObject();
    writer.Key("title");
    writer.String(item->title.c_str());
    writer.Key("pict_url");
    writer.String(("http://" + HostOf(req) + "/pictures/" + itemId + ".jpg").c_str());
    writer.Key("item_url");
    writer.String(("https://" + host + "/item.htm?id=" + itemId).c_str());
    writer.Key("zk_final_price");
    writer.String(item->price.c_str());
    writer.Key("user_type");
    writer.Int(item->userType);
    writer.Key("seller_id");
    writer.Int64(item->sellerId);
    writer.EndObject();
    writer.EndObject();
    Answer(res, buffer.GetString());
}

void GetPrivilege(SessionKeys& keys, const httplib::Request& req, httplib::Response& res) {
    static const std::regex kPid(R"(mm_\d+_\d+_\d+)");
    Form form = ParseForm(req.body);
    std::string itemId = Field(form, "itemid");
    std::string sessionKey = Field(form, "session_key");
    std::string pid = Field(form, "pid");
    // The signed text joins itemid, session_key and pid with '&' after "velo:". The checks after
    // it run in a fixed order: blank key, invalid or expired key, pid shape, then item.
    if (!Authentic(form, "velo:" + itemId + "&" + sessionKey + "&" + pid, res)) return;
    if (sessionKey.empty()) return Answer(res, Refusal(500, "缺少授权：session-is-blank"));
    if (!keys.IsValid(sessionKey))
        return Answer(res, Refusal(500, "授权已失效：invalid-sessionkey"));
    // regex_match requires the whole pid to fit, so "mm_1_2_3" passes while "mm_1_2" or
    // "xmm_1_2_3" fails.
    if (!std::regex_match(pid, kPid))
        return Answer(res, Refusal(500, "推广位无效：pid-not-correct"));
    std::optional<int64_t> id = ParseItemId(itemId);
    const SampleItem* item = id ? FindSampleItem(*id) : nullptr;
    if (!item) return Answer(res, Refusal(500, "商品不存在：item-not-exist"));

    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("status");
    writer.Int(200);
    writer.Key("data");
    writer.StartObject();
    writer.Key("max_commission_rate");
    // The stored rate text is written into the JSON as it stands: a leading quote marks it as a
    // string, otherwise it is a number.
    bool rateIsText = item->rateJson.front() == '"';
    writer.RawValue(item->rateJson.c_str(), item->rateJson.size(),
                    rateIsText ? rapidjson::kStringType : rapidjson::kNumberType);
    writer.Key("coupon_click_url");
    writer.String(LinkOf(req, *item, "plain", pid).c_str());
    writer.Key("mm_coupon_click_url");
    // Items without an mm link still send the key, with an empty string.
    writer.String(item->hasMmLink ? LinkOf(req, *item, "mm", pid).c_str() : "");
    writer.Key("coupon_info");
    writer.String(item->couponInfo.c_str());
    writer.Key("mm_coupon_info");
    writer.String(item->mmCouponInfo.c_str());
    writer.EndObject();
    writer.EndObject();
    Answer(res, buffer.GetString());
}

void InnerImageRoute(const httplib::Request& req, httplib::Response& res) {
    // matches[1] is the name captured by the route's "/inner/([\w.]+)" pattern. A name with no
    // inner image gets a 404 with no body.
    std::string_view image = InnerImage(req.matches[1].str());
    if (image.empty()) {
        res.status = 404;
        return;
    }
    res.set_content(std::string(image), "image/png");
}

}  // namespace

void RegisterAffiliateRoutes(RouteTable& routes) {
    // The captured shared_ptr keeps the one SessionKeys alive for as long as any of the handlers
    // holding it.
    auto keys = std::make_shared<SessionKeys>();
    routes.Post("/tb-session/query", [keys](const httplib::Request& req, httplib::Response& res) {
        QuerySession(*keys, req, res);
    });
    // The leading ".*" lets these routes answer under any path prefix; item info needs no session
    // key.
    routes.Post(R"(/.*/get-item-info)", GetItemInfo);
    routes.Post(R"(/.*/get-privilege)",
                [keys](const httplib::Request& req, httplib::Response& res) {
                    GetPrivilege(*keys, req, res);
                });
    routes.Get(R"(/inner/([\w.]+))", InnerImageRoute);
    // Expiring here makes get-privilege refuse the current key with invalid-sessionkey until the
    // next session query.
    routes.Post("/_control/expire-session",
                [keys](const httplib::Request&, httplib::Response& res) {
                    keys->Expire();
                    res.set_content("ok\n", "text/plain");
                });
}
