// The package checks end to end: the stand-in's answers in every shape, checked and
// installed by the update logic with and without a signing key.
#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "platform/clock.h"
#include "tests/support/stand_in_process.h"
#include "tests/support/temp_dir.h"
#include "tests/updater/recording_view.h"
#include "tests/updater/test_files.h"
#include "updater/installer.h"
#include "updater/update_check.h"

namespace {

namespace fs = std::filesystem;

// The build's public key as Base64 text. The openssl test checks that it is the last 32 bytes of
// the test key's DER public key.
const std::string kTestKey = PELLORA_TEST_UPDATE_PUBLIC_KEY;
const std::u16string kRefused = u"更新文件校验失败，请稍候再试！";
const std::u16string kChecking = u"正在校验更新文件...";
// These texts are prefixes: the tests match them with starts-with, because sizes and digests
// follow them.
const std::u16string kSizeDiffers = u"更新文件大小不符：应为";
const std::u16string kDigestDiffers = u"更新文件SHA-256不符：应为";
const std::u16string kUnsigned = u"更新信息未包含签名，无法确认更新文件的来源";
const std::u16string kBadSignature = u"更新文件签名无效：不是用更新签名密钥为这个文件签的";
const std::u16string kNoVersionSignature = u"更新信息未包含version_signature，无法确认更新的版本";
const std::u16string kBadVersionSignature = u"更新版本签名无效：版本";

// Every file below the directory, as paths relative to it.
std::set<std::string> FilesBelow(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        // The set holds directories as well as files, which is why "bin" appears in the expected
        // sets.
        files.insert(fs::relative(item.path(), root).string());
    }
    return files;
}

mode_t ModeOf(const std::u16string& path) {
    struct stat info {};
    // stat's result is ignored; if it fails, info stays zeroed and the mode reads as 0.
    stat(ToNativePath(path).c_str(), &info);
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type.
    return info.st_mode & 07777;
}

class PackageCheckTest : public testing::Test {
protected:
    // One StandInProcess for the whole suite; Fresh() resets it before each row.
    static void SetUpTestSuite() { standIn_ = std::make_unique<StandInProcess>(); }
    static void TearDownTestSuite() { standIn_.reset(); }

    void SetUp() override { Fresh(); }

    // A new installation, temporary directory, view and session, for each row of a table.
    void Fresh() {
        standIn_->Reset();
        // Removing before recreating gives each row the same installation, a single old bin/a.dll.
        fs::remove_all(Install());
        fs::remove_all(Temp());
        view_ = std::make_unique<RecordingView>();
        stops_ = 0;
        // A fresh session drops the download URL and entries left by the previous row.
        session_ = UpdateSession();
        fs::create_directories(Install() / "bin");
        fs::create_directories(Temp());
        std::ofstream(Install() / "bin/a.dll") << "old dll";
        session_.serverHost = standIn_->HostText();
        // The answers offer 1.01, which is newer than 1.00, so CheckUpdate reports an update.
        session_.currentVersion = u"1.00";
        session_.installDir = U16(Install().string() + "/");
        session_.tempDir = U16(Temp().string() + "/");
        actions_.stopBrowser = [this] { ++stops_; };
        actions_.openPackage = [](const std::u16string&) {};
        actions_.settle = std::chrono::milliseconds(0);
    }

    fs::path Install() const { return root_.path() / "install"; }
    fs::path Temp() const { return root_.path() / "temp"; }

    // Checks against the stand-in's answer of that shape, then installs what it offers.
    bool Run(const std::string& shape, const std::string& key) {
        // The request string names the check path and the answer path for the shape, and Misbehave
        // must accept it.
        EXPECT_TRUE(standIn_->Misbehave(
            "path=/pellora-explorer&redirect=/pellora-explorer/answer/" + shape));
        return CheckAndInstall(key);
    }
    // The same with an answer the test writes.
    bool RunAnswer(const std::string& answer, const std::string& key) {
        EXPECT_TRUE(standIn_->Misbehave("/pellora-explorer", {{"body", answer}}));
        return CheckAndInstall(key);
    }
    bool CheckAndInstall(const std::string& key) {
        // CheckUpdate must report an update first, because it fills the session that
        // DownloadAndInstall then uses. The key is set only afterwards.
        EXPECT_EQ(CheckUpdate(session_, *view_), CheckOutcome::kUpdate);
        // An empty key is the unkeyed build, in which signatures are not looked at.
        actions_.packageKey = key;
        return DownloadAndInstall(session_, *view_, actions_);
    }

    // The stand-in's signed answer for the sample zip, to be changed by a test.
    static rapidjson::Document SignedAnswer() {
        httplib::Client client("127.0.0.1", standIn_->port());
        // Signing takes its time on a loaded machine under the sanitizers; httplib's 5 s may not
        // do.
        client.set_read_timeout(std::chrono::seconds(60));
        auto result = client.Get("/pellora-explorer/answer/signed?v=1.00");
        // Without an answer the test cannot go on: a document that is no object would abort it.
        if (!result || result->status != 200) {
            std::fprintf(stderr, "no signed answer from the stand-in\n");
            std::abort();
        }
        rapidjson::Document answer;
        // No parse check here; a non-200 response has already aborted the run above.
        answer.Parse(result->body.c_str());
        return answer;
    }
    static std::string Json(const rapidjson::Document& answer) {
        rapidjson::StringBuffer out;
        rapidjson::Writer<rapidjson::StringBuffer> writer(out);
        answer.Accept(writer);
        return out.GetString();
    }

    void ExpectRefusedAndNothingTouched(bool result) {
        EXPECT_FALSE(result);
        EXPECT_EQ(stops_, 0);
        EXPECT_EQ(view_->LastTip(), kRefused);
        EXPECT_EQ(FilesBelow(Install()), (std::set<std::string>{"bin", "bin/a.dll"}));
        EXPECT_EQ(ReadFile(Install() / "bin/a.dll"), "old dll");
        // The package went with its directory.
        EXPECT_TRUE(fs::is_empty(Temp()));
        // installing stays empty, so the refusal came before installation began.
        EXPECT_TRUE(view_->installing.empty());
    }

    void ExpectInstalled(bool result) {
        EXPECT_TRUE(result);
        EXPECT_EQ(stops_, 1);
        // version.txt comes only from the package, so it proves the new files were put in place.
        EXPECT_EQ(ReadFile(Install() / "version.txt"), "1.01\n");
        EXPECT_EQ(view_->buttonText, u"更新成功！");
    }

    static std::unique_ptr<StandInProcess> standIn_;
    TempDir root_;
    UpdateSession session_;
    std::unique_ptr<RecordingView> view_;
    InstallActions actions_;
    int stops_ = 0;
};

std::unique_ptr<StandInProcess> PackageCheckTest::standIn_;

struct ShapeRow {
    const char* shape;
    bool keyed;
    // Log lines that say why, in order; none when the package installs.
    std::vector<std::u16string> why;
};

TEST_F(PackageCheckTest, EveryAnswerShapeInstallsOrIsRefusedBeforeTheBrowserIsTouched) {
    const ShapeRow rows[] = {
        {"signed", false, {}},
        {"signed", true, {}},
        {"unsigned", false, {}},
        // Without a key no signature is looked at.
        {"foreign-key", false, {}},
        {"replayed", false, {}},
        {"cut", false, {kSizeDiffers, kDigestDiffers}},
        {"flipped", false, {kDigestDiffers}},
        {"other-file", false, {kSizeDiffers, kDigestDiffers}},
        {"cut", true, {kSizeDiffers, kDigestDiffers, kBadSignature}},
        {"unsigned", true, {kUnsigned, kNoVersionSignature}},
        {"bare", true, {kUnsigned, kNoVersionSignature}},
        {"foreign-key", true, {kBadVersionSignature, kBadSignature}},
        {"other-signature", true, {kBadSignature}},
        // An old signed package offered as a newer version.
        {"replayed", true, {kBadVersionSignature}},
    };
    for (const ShapeRow& row : rows) {
        SCOPED_TRACE(std::string(row.shape) + (row.keyed ? " keyed" : " unkeyed"));
        Fresh();
        const bool result = Run(row.shape, row.keyed ? kTestKey : "");
        // The checking tip appears in every row, whether the package installs or is refused.
        EXPECT_NE(std::find(view_->tips.begin(), view_->tips.end(), kChecking), view_->tips.end());
        if (row.why.empty()) {
            ExpectInstalled(result);
            continue;
        }
        ExpectRefusedAndNothingTouched(result);
        // log[1] onward holds the reasons, one line each, so a row with n reasons has n + 1 lines.
        ASSERT_EQ(view_->log.size(), 1 + row.why.size());
        for (std::size_t i = 0; i < row.why.size(); ++i) {
            EXPECT_EQ(view_->log[1 + i].rfind(row.why[i], 0), 0u)
                << ToNativePath(view_->log[1 + i]);
        }
    }
}

TEST_F(PackageCheckTest, BuildKeyThatIsNoEd25519KeyRefusesEveryPackage) {
    // A key that is not a valid Ed25519 key must refuse even the correctly signed answer.
    ExpectRefusedAndNothingTouched(Run("signed", "AAAA"));
    EXPECT_TRUE(view_->Logged(u"程序内置的更新签名公钥无效"));
}

TEST_F(PackageCheckTest, CutPackageLogsBothSizesAndBothDigests) {
    const rapidjson::Document answer = SignedAnswer();
    const uint64_t size = answer["size"].GetUint64();
    ExpectRefusedAndNothingTouched(Run("cut", ""));
    // The cut package is half the announced size, and both sizes are logged in bytes.
    EXPECT_TRUE(view_->Logged(U16("更新文件大小不符：应为" + std::to_string(size) + "字节，实际为" +
                                  std::to_string(size / 2) + "字节")));
    EXPECT_TRUE(view_->LoggedStartingWith(kDigestDiffers + U16(answer["sha256"].GetString()) +
                                          u"，实际为"));
}

TEST_F(PackageCheckTest, AnswerWithoutTheNewMembersInstallsAsBeforeInAnUnkeyedBuild) {
    ExpectInstalled(Run("bare", ""));
    // The expected list has no checking tip between finding the version and downloading.
    EXPECT_EQ(view_->tips, (std::vector<std::u16string>{
                               u"正在检测是否有更新版本...", u"发现新版本，请更新！",
                               u"正在下载新版本文件...", u"准备解压更新包", u"正在更新，请稍等...",
                               u"已经更新完成！请关闭本窗口，重新打开Pellora浏览器！"}));
}

TEST_F(PackageCheckTest, OlderOrSameVersionIsNeverOffered) {
    ASSERT_TRUE(
        standIn_->Misbehave("path=/pellora-explorer&redirect=/pellora-explorer/answer/downgrade"));
    // No URL is kept, so nothing can be downloaded after the version is refused.
    EXPECT_EQ(CheckUpdate(session_, *view_), CheckOutcome::kNewest);
    EXPECT_EQ(view_->LastTip(), u"当前版本已经是最新的了！");
    EXPECT_TRUE(view_->Logged(u"更新信息中的版本1.00不比当前版本1.00新，不予安装"));
    EXPECT_EQ(session_.downloadUrl, u"");
}

struct MalformedRow {
    const char* member;
    std::string json;  // the member's value
    bool keyed;
    bool installs;
};

TEST_F(PackageCheckTest, MemberThatCannotBeCheckedRefusesThePackage) {
    const MalformedRow rows[] = {
        {"size", "\"4096\"", false, false},
        {"size", "-1", false, false},
        {"size", "1.5", false, false},
        {"size", "null", false, false},
        {"sha256", "\"abc\"", false, false},
        {"sha256", "\"" + std::string(64, 'g') + "\"", false, false},
        {"sha256", "7", false, false},
        {"version", "1.01", false, false},
        {"signature", "7", true, false},
        {"signature", "\"not Base64!\"", true, false},
        {"signature", "\"AAAA\"", true, false},
        {"version_signature", "7", true, false},
        {"version_signature", "\"AAAA\"", true, false},
        // Not looked at without a key.
        {"signature", "7", false, true},
        {"version_signature", "7", false, true},
    };
    for (const MalformedRow& row : rows) {
        SCOPED_TRACE(std::string(row.member) + "=" + row.json + (row.keyed ? " keyed" : ""));
        Fresh();
        rapidjson::Document answer = SignedAnswer();
        // Removing and then adding replaces the member with the parsed value, whatever its type.
        // StringRef points at a string literal, which outlives the document.
        answer.RemoveMember(row.member);
        rapidjson::Document value;
        value.Parse(row.json.c_str());
        answer.AddMember(rapidjson::StringRef(row.member), value, answer.GetAllocator());
        const bool result = RunAnswer(Json(answer), row.keyed ? kTestKey : "");
        if (row.installs) {
            ExpectInstalled(result);
            continue;
        }
        ExpectRefusedAndNothingTouched(result);
        // The log names the member whose format is wrong.
        EXPECT_TRUE(view_->Logged(u"更新信息中的" + U16(row.member) + u"格式错误"));
    }
}

TEST_F(PackageCheckTest, DigestInCapitalsAndSignatureOverTheWholeFileAreAccepted) {
    rapidjson::Document answer = SignedAnswer();
    std::string digest = answer["sha256"].GetString();
    // The cast to unsigned char keeps toupper defined for every byte value.
    for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    answer["sha256"].SetString(digest.c_str(), answer.GetAllocator());
    ExpectInstalled(RunAnswer(Json(answer), kTestKey));
}

TEST_F(PackageCheckTest, DigestAndSignatureMadeWithTheOpensslCommandLineAreAccepted) {
    // The commands the README gives, run on the sample package with the test key.
    const fs::path package = root_.path() / "pellora-update.zip";
    {
        httplib::Client client("127.0.0.1", standIn_->port());
        auto result = client.Get("/pellora-explorer/packages/pellora-update.zip");
        ASSERT_TRUE(result);
        std::ofstream(package, std::ios::binary) << result->body;
    }
    const std::string key = PELLORA_TEST_SIGNING_KEY_FILE;
    // The path is single-quoted for the shell.
    const std::string p = "'" + package.string() + "'";
    // For an Ed25519 key, the DER public key ends in the 32 raw key bytes, which must equal the
    // build's key.
    EXPECT_EQ(Shell("openssl pkey -in '" + key + "' -pubout -outform DER | tail -c 32 | base64"),
              kTestKey);
    const std::string size = Shell("stat -c %s " + p);
    const std::string digest = Shell("openssl dgst -sha256 -r " + p + " | cut -d' ' -f1");
    const std::string signature =
        Shell("openssl pkeyutl -sign -rawin -inkey '" + key + "' -in " + p + " | base64 -w0");
    const std::string signed_ = "'" + (root_.path() / "version-signed.txt").string() + "'";
    // The version signature covers a three-line text: a fixed label, the version 1.01 and the hex
    // digest, with no final newline. printf writes it to a file that openssl then signs.
    const std::string versionSignature = Shell(
        "printf 'pellora-update-version\\n%s\\n%s' 1.01 " + digest + " > " + signed_ +
        " && openssl pkeyutl -sign -rawin -inkey '" + key + "' -in " + signed_ + " | base64 -w0");
    // 64 hex characters are the 32 bytes of a SHA-256 digest.
    ASSERT_EQ(digest.size(), 64u);
    ASSERT_FALSE(signature.empty());
    ASSERT_FALSE(versionSignature.empty());

    rapidjson::Document answer = SignedAnswer();
    answer["size"].SetUint64(std::stoull(size));
    answer["sha256"].SetString(digest.c_str(), answer.GetAllocator());
    answer["signature"].SetString(signature.c_str(), answer.GetAllocator());
    answer["version_signature"].SetString(versionSignature.c_str(), answer.GetAllocator());
    ExpectInstalled(RunAnswer(Json(answer), kTestKey));
}

TEST_F(PackageCheckTest, StaleUnpackDirectoriesStayOutAndTheRunsOwnDirectoriesArePrivate) {
    // Earlier runs left directories under the names the clock gives for the next second.
    const uint32_t now = GetTickCount();
    for (uint32_t tick = now; tick < now + 1000; ++tick) {
        const fs::path stale = Temp() / ("UpZip_Update_" + std::to_string(tick % 10000));
        fs::create_directory(stale);
        std::ofstream(stale / "stale.txt") << "from an earlier run";
    }
    const std::set<std::string> before = FilesBelow(Temp());
    // While the browser is stopped, the run's directory and its unpacked files are there.
    std::set<std::string> during;
    mode_t workMode = 0;
    mode_t unpackMode = 0;
    // Runs in the middle of the install and records the temp tree at that moment. A new top-level
    // name, one with no "/", is the run's own directory.
    actions_.stopBrowser = [&] {
        ++stops_;
        during = FilesBelow(Temp());
        for (const std::string& name : during) {
            if (before.count(name) == 0 && name.find('/') == std::string::npos) {
                workMode = ModeOf(U16((Temp() / name).string()));
                unpackMode = ModeOf(U16((Temp() / name / "unpacked").string()));
            }
        }
    };
    ExpectInstalled(Run("signed", ""));
    // Both the run's directory and its unpacked directory are readable by the owner only.
    EXPECT_EQ(workMode, 0700u);
    EXPECT_EQ(unpackMode, 0700u);
    EXPECT_GT(during.size(), before.size());
    // Files from the stale directories never reach the installation.
    EXPECT_FALSE(fs::exists(Install() / "stale.txt"));
    // An empty directory in the package is installed as well.
    EXPECT_TRUE(fs::is_directory(Install() / "plugins/empty"));
    // The downloaded zip itself is not copied into the installation.
    EXPECT_FALSE(fs::exists(Install() / "pellora-update.zip"));
    // The run's own directory is gone again; the earlier ones are left as they were.
    EXPECT_EQ(FilesBelow(Temp()), before);
}

}  // namespace
