/*
 * Fetches the user's authorisation session straight from the session server, with no fallback
 * base. QuerySession signs the service user id and posts it. ReadSessionAnswer checks the status
 * and session_key and copies the fields out. RefreshSession runs this query into a copy of the
 * stored session and stores the copy back only on success.
 */
#include "service/session_query.h"

#include "platform/diag.h"
#include "service/account_state.h"
#include "service/internal/api_request.h"
#include "service/json_reader.h"
#include "service/service_endpoints.h"
#include "service/text_utils.h"

ApiStatus QuerySession(std::u16string& sessionKey, std::u16string& taobaoUserId,
                       std::u16string& taobaoUserNick, std::u16string& sessionExpireTime,
                       int64_t& alimamaMemberId) {
    long long userId = ServiceUserId();
    std::u16string url = FormatText(u"%s/tb-session/query", SessionServer());
    std::u16string sign = Md5Hex(FormatText(u"velo:%lld", userId));
    std::u16string body = FormatText(u"appkey=%s&user_id=%lld&sign=%s", kAppKey, userId, sign);

    HttpResponse response;
    // A temporary client serves this one request. A failed transfer leaves every out value
    // untouched.
    if (!CHttpClient().Post(url, body, response)) return {2, u"无法连接API服务器", {}};
    DiagPrint("%s\n", response.body.c_str());
    return ReadSessionAnswer(response.raw_body, sessionKey, taobaoUserId, taobaoUserNick,
                             sessionExpireTime, alimamaMemberId);
}

ApiStatus ReadSessionAnswer(const std::string& body, std::u16string& sessionKey,
                            std::u16string& taobaoUserId, std::u16string& taobaoUserNick,
                            std::u16string& sessionExpireTime, int64_t& alimamaMemberId) {
    rapidjson::Document answer;
    std::optional<int32_t> status = ParseAnswerStatus(body, answer);
    if (!status) return {3, u"解析数据错误", {}};

    auto key = answer.FindMember("session_key");
    // A 200 without a string session_key counts as a refusal, so a success always writes a
    // session_key that was present as a string.
    if (*status != 200 || key == answer.MemberEnd() || !key->value.IsString()) {
        return {1, u"获取授权失败，" + AnswerMessage(answer), {}};
    }
    sessionKey = ReadText(answer, "session_key");
    // The other members are optional: missing ones become empty text, and integer values become
    // decimal text through ReadText.
    taobaoUserId = ReadText(answer, "taobao_user_id");
    taobaoUserNick = ReadText(answer, "taobao_user_nick");
    sessionExpireTime = ReadText(answer, "session_expire_time");
    // Accepts an integer, a numeric string or a number with a fraction; anything else gives 0.
    alimamaMemberId = ReadInt64(answer, "alimama_member_id");
    return {0, u"获取授权成功", {}};
}

void RefreshSession(uint32_t (*tickCount)()) {
    // When ClaimRefreshTick refuses the current tick count, no query is made and the stored
    // session stays.
    if (!ClaimRefreshTick(tickCount())) return;
    // Works on a copy: a failed query changes nothing, and on success StoreSession writes back the
    // copy with the five queried fields replaced.
    SessionInfo session = CurrentSession();
    ApiStatus status =
        QuerySession(session.sessionKey, session.taobaoUserId, session.taobaoUserNick,
                     session.sessionExpireTime, session.alimamaMemberId);
    if (status.code == 0) StoreSession(session);
}
