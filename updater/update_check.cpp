#include "updater/update_check.h"

#include <rapidjson/document.h>

#include "platform/ansi_text.h"
#include "platform/clock.h"
#include "platform/diag.h"
#include "updater/format_w.h"
#include "updater/http_client.h"
#include "updater/version_order.h"

namespace {

bool IsString(const rapidjson::Document& doc, const char* name) {
    return doc.HasMember(name) && doc[name].IsString();
}

// The answer is parsed as UTF-8, since a double-byte code page puts the backslash byte inside
// some characters; its texts reach the program through the ANSI code page like all others.
std::u16string StringText(const rapidjson::Value& value) {
    return Utf8ThroughAnsi(std::string_view(value.GetString(), value.GetStringLength()));
}

bool IsHttps(std::u16string_view server) {
    constexpr std::u16string_view kScheme = u"https://";
    if (server.size() < kScheme.size()) return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        char16_t c = server[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != kScheme[i]) return false;
    }
    return true;
}

}  // namespace

CheckOutcome CheckUpdate(UpdateSession& session, IUpdateView& view) {
    view.SetTip(u"正在检测是否有更新版本...");
    const std::u16string url =
        FormatW(u"%s?v=%s&t=%ld", session.serverHost + u"/pellora-explorer", session.currentVersion,
                static_cast<int32_t>(GetTickCount()));
    DiagPrint("CheckUpdate-url:%s\n", WideToAnsi(url).c_str());

    const HttpDeadline deadline = std::chrono::steady_clock::now() + session.checkTimeout;
    HttpReply reply;
    // A server named with https is checked as the package download is; others are asked
    // over plain HTTP with the scheme-less URL.
    const bool sent = IsHttps(session.serverHost)
                          ? HttpGetUrl(url, session.caFile, &reply, deadline)
                          : HttpGet(url, u"", u"", &reply, deadline);
    if (!sent) {
        view.SetTip(u"网络错误，无法连接Pellora服务器，请稍候再试！");
        return CheckOutcome::kFailed;
    }
    DiagPrint("CheckUpdate:%s\n", reply.body.c_str());
    return ReadUpdateAnswer(reply.rawBody, session, view);
}

CheckOutcome ReadUpdateAnswer(const std::string& body, UpdateSession& session, IUpdateView& view) {
    rapidjson::Document doc;
    // Iterative: an answer nested deep enough would otherwise overflow the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(body.c_str());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("status") ||
        !doc["status"].IsInt()) {
        view.SetTip(u"网络错误，查询更新返回Json数据异常，请稍候再试！");
        return CheckOutcome::kFailed;
    }
    const int status = doc["status"].GetInt();
    if (status == 200) {
        view.SetTip(u"当前版本已经是最新的了！");
        view.AppendLog(u"当前版本已经是最新的了！");
        return CheckOutcome::kNewest;
    }
    if (status != 201) return CheckOutcome::kFailed;
    // An empty package URL leaves nothing to download: no update information either.
    if (!IsString(doc, "text") || !IsString(doc, "downurl") ||
        doc["downurl"].GetStringLength() == 0) {
        view.SetTip(u"服务器返回数据未包含任何更新信息，请稍候再试！");
        return CheckOutcome::kFailed;
    }
    PackageFacts package = ReadPackageFacts(doc);
    // An older or the same version is never installed over this one, whatever the server says.
    if (package.version && !session.currentVersion.empty() &&
        !IsNewerVersion(Utf8ThroughAnsi(*package.version), session.currentVersion)) {
        view.SetTip(u"当前版本已经是最新的了！");
        view.AppendLog(FormatW(u"更新信息中的版本%s不比当前版本%s新，不予安装",
                               Utf8ThroughAnsi(*package.version), session.currentVersion));
        return CheckOutcome::kNewest;
    }
    session.downloadUrl = StringText(doc["downurl"]);
    session.package = std::move(package);
    view.AppendLog(StringText(doc["text"]) + u"\r\n");
    view.SetTip(u"发现新版本，请更新！");
    view.SetStartButtonText(u"立即更新");
    return CheckOutcome::kUpdate;
}
