#pragma once
// Tests of the signed requests run against the stand-in program, reset before each test.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

#include "platform/codepage.h"
#include "service/account_state.h"
#include "service/service_endpoints.h"
#include "tests/service/affiliate_stand_in.h"
#include "tests/support/loopback_server.h"

inline constexpr char16_t kTestPid[] = u"mm_1_2_3";

class AgainstStandIn : public testing::Test {
protected:
    void SetUp() override {
        TheStandIn().Reset();
        TheStandIn().UseAsService();
        SetServiceUserId(2);
        g_strPid.Set(kTestPid);
    }

    static std::u16string Host() {
        return u"127.0.0.1:" + FromNativePath(std::to_string(TheStandIn().port()));
    }
    static std::u16string ClosedHost() {
        return u"127.0.0.1:" + FromNativePath(std::to_string(ClosedPort()));
    }

    // MD5 of the bytes, in lower-case hex, computed apart from the client's own helper.
    static std::string Md5Of(const std::string& bytes) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
        std::string hex;
        for (unsigned int i = 0; i < length; ++i) {
            hex += "0123456789abcdef"[digest[i] >> 4];
            hex += "0123456789abcdef"[digest[i] & 0xF];
        }
        return hex;
    }

    static std::string Utf8(std::u16string_view text) {
        return WideToMultiByte(CodePage::Utf8, text);
    }
};
