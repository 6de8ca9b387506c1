#include "updater/update_check.h"

#include <rapidjson/document.h>

#include "platform/ansi_text.h"
#include "platform/clock.h"
#include "platform/diag.h"
#include "updater/format_w.h"
#include "updater/http_client.h"

namespace {

bool IsString(const rapidjson::Document& doc, const char* name) {
    return doc.HasMember(name) && doc[name].IsString();
}

// The answer is parsed as UTF-8, since a double-byte code page puts the backslash byte inside
// some characters; its texts reach the program through the ANSI code page like all others.
std::u16string StringText(const rapidjson::Value& value) {
    return Utf8ThroughAnsi(std::string_view(value.GetString(), value.GetStringLength()));
}

}  // namespace

bool CheckUpdate(UpdateSession& session, IUpdateView& view) {
    view.SetTip(u"正在检测是否有更新版本...");
    const std::u16string url =
        FormatW(u"%s?v=%s&t=%ld", session.serverHost + u"/pellora-explorer", session.currentVersion,
                static_cast<int32_t>(GetTickCount()));
    DiagPrint("CheckUpdate-url:%s\n", WideToAnsi(url).c_str());

    HttpReply reply;
    if (!HttpGet(url, u"", u"", &reply)) {
        view.SetTip(u"网络错误，无法连接Pellora服务器，请稍候再试！");
        return false;
    }
    DiagPrint("CheckUpdate:%s\n", reply.body.c_str());
    return ReadUpdateAnswer(reply.rawBody, session, view);
}

bool ReadUpdateAnswer(const std::string& body, UpdateSession& session, IUpdateView& view) {
    rapidjson::Document doc;
    // Iterative: an answer nested deep enough would otherwise overflow the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(body.c_str());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("status") ||
        !doc["status"].IsInt()) {
        view.SetTip(u"网络错误，查询更新返回Json数据异常，请稍候再试！");
        return false;
    }
    const int status = doc["status"].GetInt();
    if (status == 200) {
        view.SetTip(u"当前版本已经是最新的了！");
        view.AppendLog(u"当前版本已经是最新的了！");
        return false;
    }
    if (status != 201) return false;
    // An empty package URL leaves nothing to download: no update information either.
    if (!IsString(doc, "text") || !IsString(doc, "downurl") ||
        doc["downurl"].GetStringLength() == 0) {
        view.SetTip(u"服务器返回数据未包含任何更新信息，请稍候再试！");
        return false;
    }
    session.downloadUrl = StringText(doc["downurl"]);
    session.package = ReadPackageFacts(doc);
    view.AppendLog(StringText(doc["text"]) + u"\r\n");
    view.SetTip(u"发现新版本，请更新！");
    view.SetStartButtonText(u"立即更新");
    return true;
}
