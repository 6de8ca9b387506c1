#include "tests/service/affiliate_stand_in.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "service/service_endpoints.h"

namespace {

class StandInEnvironment : public testing::Environment {
public:
    void SetUp() override {
        ASSERT_NO_THROW(TheStandIn().Start()) << "PelloraStandIn did not start";
    }
    void TearDown() override { TheStandIn().Stop(); }
};

// Registered during static initialisation, so it runs before the first test. gtest takes ownership
// of the environment object.
const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new StandInEnvironment);

}  // namespace

AffiliateStandIn& TheStandIn() {
    // A function-local static is created on the first call. The environment's SetUp makes that
    // call before any test.
    static AffiliateStandIn standIn;
    return standIn;
}

void AffiliateStandIn::UseAsService() const {
    std::u16string host = process_->HostText();
    SetServiceEndpoints(host, host + u"/v1", host + u"/v2");
}

void AffiliateStandIn::Reset() const { ASSERT_TRUE(process_->Reset()); }

void AffiliateStandIn::Misbehave(
    const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields) const {
    ASSERT_TRUE(process_->Misbehave(path, fields)) << "rule for " << path << " refused";
}

void AffiliateStandIn::ExpireSession() const { ASSERT_TRUE(process_->ExpireSession()); }

std::vector<ReceivedRequest> AffiliateStandIn::Requests() const {
    std::vector<ReceivedRequest> requests;
    rapidjson::Document log;
    log.Parse(process_->Requests().c_str());
    // An unparsable log, or one that is not an array, gives an empty list.
    if (log.HasParseError() || !log.IsArray()) return requests;
    for (const auto& entry : log.GetArray()) {
        if (!entry.IsObject()) continue;
        // A missing or non-string field reads as empty. The length is passed so embedded NUL bytes
        // are kept.
        auto text = [&entry](const char* name) -> std::string {
            auto it = entry.FindMember(name);
            if (it == entry.MemberEnd() || !it->value.IsString()) return {};
            return std::string(it->value.GetString(), it->value.GetStringLength());
        };
        auto status = entry.FindMember("status");
        // A missing or non-integer status reads as 0.
        int code =
            status != entry.MemberEnd() && status->value.IsInt() ? status->value.GetInt() : 0;
        requests.push_back({text("method"), text("path"), code, text("body")});
    }
    return requests;
}

int AffiliateStandIn::CountOf(const std::string& path) const {
    int count = 0;
    // Counts exact path matches. Each match adds 1.
    for (const ReceivedRequest& request : Requests()) count += request.path == path;
    return count;
}
