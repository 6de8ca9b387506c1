/*
 * Plays an update service for the explorer client. A version check answers either that nothing is
 * newer or with an offer. The offer names a package URL on this server and, depending on the
 * chosen AnswerShape, its size, SHA-256 and signatures. FindPackage builds the zip package once,
 * from a temporary file, and keeps the small installer script alongside it. Further routes serve
 * those packages whole, damaged or slowly, and send redirect chains, oversized, deeply nested and
 * trickling answers, so a client can be tested against each way a download or check can go wrong.
 */
#include "tools/update_routes.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "tools/package_signing.h"

const char kNewestVersion[] = "1.01";

namespace {

// Update answers declare UTF-8 because the notes text is not ASCII.
constexpr char kJson[] = "application/json; charset=utf-8";
// Appended to the Update binary so that the packaged copy differs from the one beside this
// program.
constexpr char kUpdateMark[] = "\nPELLORA-UPDATE 1.01\n";
// The notes use CRLF line ends, as does the changelog entry built from them.
constexpr char kNotes[] = "1. 修复了优惠券按钮的显示问题\r\n2. 下载管理器支持断点续传";
// A slow download sends at most 64 KiB per provider call, with a 20 ms pause before each, so at
// most about 3 MB per second.
constexpr std::size_t kSlowPiece = 65536;
constexpr int kSlowPauseMs = 20;
// The dripping answer: one byte at a time, this far apart.
constexpr std::size_t kDripBytes = 300;
constexpr int kDripPauseMs = 200;
// Made by Unix, so that the modes in the upper half of the external attributes count.
constexpr uLong kMadeByUnix = (3 << 8) | 20;

// A file that cannot be opened reads as an empty string, which BuildUpdatePackage takes as "no
// Update to pack".
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Reads the executable's own path from /proc, so this works only on Linux. The result keeps its
// trailing slash; on failure it is empty and the Update file is then looked for in the working
// directory.
std::string OwnDirectory() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string path(buffer, static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

// zipClose writes the archive's central directory, so an archive that is never closed is not a
// readable zip.
struct ZipCloser {
    void operator()(void* zip) const { zipClose(zip, nullptr); }
};

// Each entry is raw-deflated, and its Unix mode goes in the upper 16 bits of the external
// attributes. A directory also gets the MS-DOS directory bit 0x10, for readers that look only at
// the lower half.
void AddItem(void* zip, const std::string& name, const std::string& data, mode_t mode) {
    zip_fileinfo info{};
    info.tmz_date.tm_year = 2024;
    info.tmz_date.tm_mday = 1;
    info.external_fa = static_cast<uLong>(mode) << 16;
    if (S_ISDIR(mode)) info.external_fa |= 0x10;
    zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                            nullptr, 0, kMadeByUnix, 0, 0);
    // Directory entries and empty files still get a header; they just have no data written.
    if (!data.empty()) zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
    zipCloseFileInZip(zip);
}

// Nested directories, an empty one, and the Update beside this program made "newer" by a
// mark at its end (an executable runs with bytes appended).
std::string BuildUpdatePackage() {
    const char* tmp = std::getenv("TMPDIR");
    // Falls back to /tmp when TMPDIR is unset or empty.
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/pellora-package-XXXXXX";
    // mkstemp replaces the X's in place, which is why path.data() must be writable; it creates the
    // file so that no other process can take the same name.
    int fd = mkstemp(path.data());
    if (fd < 0) return {};
    // Only the name is needed; minizip reopens the file by path and recreates it.
    close(fd);
    {
        // The zip lives in an inner scope so that it is closed, and its central directory written,
        // before the file is read back below.
        std::unique_ptr<void, ZipCloser> zip(zipOpen64(path.c_str(), APPEND_STATUS_CREATE));
        if (!zip) return {};
        std::string update = ReadFile(OwnDirectory() + "Update");
        // Without an Update file beside this program the package simply has no Update entry.
        if (!update.empty()) AddItem(zip.get(), "Update", update + kUpdateMark, S_IFREG | 0755);
        AddItem(zip.get(), "version.txt", std::string(kNewestVersion) + "\n", S_IFREG | 0644);
        // Directory names end in "/", and "res/" and "res/skin/" are added as their own entries
        // before the file inside them; "plugins/empty/" stays empty.
        AddItem(zip.get(), "res/", {}, S_IFDIR | 0755);
        AddItem(zip.get(), "res/skin/", {}, S_IFDIR | 0755);
        AddItem(zip.get(), "res/skin/notes.txt", "skin notes\n", S_IFREG | 0644);
        AddItem(zip.get(), "docs/changelog.txt", std::string(kNotes) + "\r\n", S_IFREG | 0644);
        AddItem(zip.get(), "plugins/empty/", {}, S_IFDIR | 0755);
    }
    // An empty string here, from any earlier failure, makes FindPackage report the zip as missing.
    std::string bytes = ReadFile(path);
    std::remove(path.c_str());
    return bytes;
}

// Only two names exist: the installer script, which is ready at once, and the zip, which is built
// on first request. The returned pointers are to statics, so they stay valid for the life of the
// program.
const std::string* FindPackage(const std::string& name) {
    static std::once_flag once;
    static std::string zip;
    static const std::string script =
        "#!/bin/sh\n"
        "# The sample installer: it only leaves a mark that it ran.\n"
        "echo " +
        std::string(kNewestVersion) + " > \"$(dirname \"$0\")/pellora-setup.done\"\n";
    if (name == "pellora-setup.sh") return &script;
    if (name != "pellora-update.zip") return nullptr;
    // call_once makes concurrent workers wait for a single build. A build that failed is not
    // retried, so the zip stays missing until restart.
    std::call_once(once, [] { zip = BuildUpdatePackage(); });
    return zip.empty() ? nullptr : &zip;
}

// Dotted versions compared number by number; a missing or odd part counts as 0.
bool IsOlder(const std::string& version, const std::string& newest) {
    // Only the parts of `newest` are walked, so extra parts of `version` are ignored. "1.0"
    // against "1.01" compares 1 with 1, then 0 with 1, and is older. "1.1" counts as equal,
    // because "01" parses as 1. An empty version counts as 0 and is older.
    std::istringstream a(version);
    std::istringstream b(newest);
    std::string x;
    std::string y;
    while (std::getline(b, y, '.')) {
        if (!std::getline(a, x, '.')) x.clear();
        long left = std::strtol(x.c_str(), nullptr, 10);
        long right = std::strtol(y.c_str(), nullptr, 10);
        if (left != right) return left < right;
    }
    return false;
}

// How an answer that offers an update is made up: where its URL points, what check values
// it carries for which package, and which version it names and signs.
struct AnswerShape {
    const char* name;
    // Joined to the request's Host header in WriteOffer.
    const char* downurl;  // path on this server
    // Size and sha256 always describe the zip, even when downurl points elsewhere.
    bool sizeAndDigest;
    // Both signatures: the file's and the one that binds the version to the digest.
    enum class Signature { None, TestKey, ForeignKey, OtherFile } signature;
    // "replayed" names 9.99 while its version signature still covers 1.01. "downgrade" names and
    // signs 1.00.
    const char* version = kNewestVersion;        // the version the answer names
    const char* signedVersion = kNewestVersion;  // the version its version signature is for
};

constexpr char kZipPath[] = "/pellora-explorer/packages/pellora-update.zip";
constexpr char kScriptPath[] = "/pellora-explorer/packages/pellora-setup.sh";
using Signature = AnswerShape::Signature;
// The package's facts are always those of the zip; only the URL, the signatures and the
// version vary.
const AnswerShape kShapes[] = {
    {"signed", kZipPath, true, Signature::TestKey},
    {"bare", kZipPath, false, Signature::None},
    {"unsigned", kZipPath, true, Signature::None},
    {"cut", "/pellora-explorer/damaged/cut/pellora-update.zip", true, Signature::TestKey},
    {"flipped", "/pellora-explorer/damaged/flipped/pellora-update.zip", true, Signature::TestKey},
    {"other-file", kScriptPath, true, Signature::TestKey},
    {"foreign-key", kZipPath, true, Signature::ForeignKey},
    {"other-signature", kZipPath, true, Signature::OtherFile},
    {"replayed", kZipPath, true, Signature::TestKey, "9.99", kNewestVersion},
    {"downgrade", kZipPath, true, Signature::TestKey, "1.00", "1.00"},
};

// Unknown names give null, which the answer route turns into 404.
const AnswerShape* FindShape(const std::string& name) {
    for (const AnswerShape& shape : kShapes) {
        if (name == shape.name) return &shape;
    }
    return nullptr;
}

// Passes the length explicitly rather than relying on the terminating NUL.
void WriteString(rapidjson::Writer<rapidjson::StringBuffer>& json, const std::string& text) {
    json.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
}

// What "version_signature" signs.
std::string VersionSignedText(const std::string& version, const std::string& sha256) {
    // The text is a fixed first line, then the version, then the hex digest, each on its own line;
    // for the signed shape that is the newest version over the zip's digest.
    return "pellora-update-version\n" + version + "\n" + sha256;
}

void WriteOffer(rapidjson::Writer<rapidjson::StringBuffer>& json, const std::string& host,
                const AnswerShape& shape) {
    json.Key("version");
    json.String(shape.version);
    json.Key("text");
    json.String(kNotes);
    json.Key("downurl");
    WriteString(json, "http://" + host + shape.downurl);
    const std::string* zip = FindPackage("pellora-update.zip");
    // Without a package the offer carries only version, notes and URL, with no size, digest or
    // signatures.
    if (!zip) return;
    if (shape.sizeAndDigest) {
        json.Key("size");
        json.Uint64(zip->size());
        json.Key("sha256");
        WriteString(json, Sha256Hex(*zip));
    }
    if (shape.signature == Signature::None) return;
    // The version text always binds to the zip's digest, even for the shape that signs another
    // file.
    const std::string versionText = VersionSignedText(shape.signedVersion, Sha256Hex(*zip));
    const bool foreign = shape.signature == Signature::ForeignKey;
    json.Key("signature");
    // The file signature covers the installer script while the version signature still covers the
    // zip, so only the file signature disagrees with the package.
    if (shape.signature == Signature::OtherFile) {
        WriteString(json, SignWithTestKey(*FindPackage("pellora-setup.sh")));
    } else {
        // The foreign key signs both the file and the version text, so both signatures fail
        // against the test key in the same way.
        WriteString(json, foreign ? SignWithForeignKey(*zip) : SignWithTestKey(*zip));
    }
    json.Key("version_signature");
    WriteString(json, foreign ? SignWithForeignKey(versionText) : SignWithTestKey(versionText));
}

void Answer(const httplib::Request& req, httplib::Response& res, const AnswerShape& shape) {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> json(out);
    json.StartObject();
    json.Key("status");
    // Status 200 means nothing newer; 201 adds the offer. A missing v reads as empty, which counts
    // as older, so it gets the offer.
    if (!IsOlder(req.get_param_value("v"), kNewestVersion)) {
        json.Int(200);
    } else {
        json.Int(201);
        WriteOffer(json, req.get_header_value("Host"), shape);
    }
    json.EndObject();
    res.set_content(out.GetString(), kJson);
}

// The plain check endpoint always answers with the first shape, the fully signed one.
void AnswerCheck(const httplib::Request& req, httplib::Response& res) {
    Answer(req, res, kShapes[0]);
}

// The bytes are held by a shared_ptr captured in the provider, because the server calls the
// provider after this handler has returned.
void ServeBytes(std::shared_ptr<const std::string> package, httplib::Response& res, bool slowly) {
    // Anything that starts with "#!" is labelled a shell script; everything else is labelled a
    // zip.
    const char* type = package->rfind("#!", 0) == 0 ? "text/x-shellscript" : "application/zip";
    res.set_content_provider(
        package->size(), type,
        [package, slowly](size_t offset, size_t length, httplib::DataSink& sink) {
            if (slowly) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kSlowPauseMs));
                // Limiting the length makes the server call the provider again, at the advanced
                // offset, until the whole size has gone out.
                length = std::min(length, kSlowPiece);
            }
            return sink.write(package->data() + offset, length);
        });
}

void ServePackage(const httplib::Request& req, httplib::Response& res, bool slowly) {
    // The first capture of the route's pattern names the package; names other than the two known
    // ones give 404.
    const std::string* package = FindPackage(req.matches[1].str());
    if (!package) {
        res.status = 404;
        return;
    }
    // The package is copied into a fresh shared string for the provider.
    ServeBytes(std::make_shared<const std::string>(*package), res, slowly);
}

// A whole answer with a package that is not what was signed: its first half, or every
// byte the same but one in the middle.
void ServeDamaged(const httplib::Request& req, httplib::Response& res) {
    const std::string* package = FindPackage(req.matches[2].str());
    // An empty package is refused here because the middle-byte flip below would index an empty
    // string.
    if (!package || package->empty()) {
        res.status = 404;
        return;
    }
    std::string damaged = *package;
    // "cut" keeps the first size/2 bytes, so 1001 bytes become 500. "flipped" keeps the length but
    // toggles the lowest bit of the byte at size/2.
    if (req.matches[1].str() == "cut") {
        damaged.resize(damaged.size() / 2);
    } else {
        damaged[damaged.size() / 2] ^= 0x01;
    }
    ServeBytes(std::make_shared<const std::string>(std::move(damaged)), res, false);
}

}  // namespace

void RegisterUpdateRoutes(RouteTable& routes) {
    // All update routes go through RouteTable, so each can be made to misbehave and each is
    // logged.
    routes.Get("/pellora-explorer", AnswerCheck);
    routes.Get(
        R"(/pellora-explorer/packages/([^/]+))",
        [](const httplib::Request& req, httplib::Response& res) { ServePackage(req, res, false); });
    // The pattern allows only lowercase letters and hyphens, so any name outside kShapes gets 404
    // from FindShape.
    routes.Get(R"(/pellora-explorer/answer/([a-z-]+))",
               [](const httplib::Request& req, httplib::Response& res) {
                   const AnswerShape* shape = FindShape(req.matches[1].str());
                   if (shape) {
                       Answer(req, res, *shape);
                   } else {
                       res.status = 404;
                   }
               });
    routes.Get(R"(/pellora-explorer/damaged/(cut|flipped)/([^/]+))", ServeDamaged);
    routes.Get(
        R"(/pellora-explorer/slow/([^/]+))",
        [](const httplib::Request& req, httplib::Response& res) { ServePackage(req, res, true); });
    routes.Get(R"(/pellora-explorer/hop/(\d+))",
               [](const httplib::Request& req, httplib::Response& res) {
                   // Each hop redirects to one fewer, keeping the query string, so /hop/2?v=1.0
                   // goes to /hop/1?v=1.0, then to /hop/0?v=1.0, which answers as the plain check.
                   const int left = std::stoi(req.matches[1].str());
                   if (left == 0) {
                       AnswerCheck(req, res);
                       return;
                   }
                   std::size_t query = req.target.find('?');
                   res.set_redirect("/pellora-explorer/hop/" + std::to_string(left - 1) +
                                    (query == std::string::npos ? "" : req.target.substr(query)));
               });
    routes.Get("/pellora-explorer/huge", [](const httplib::Request&, httplib::Response& res) {
        // Still valid JSON, but its text field holds 10 MiB of "x".
        std::string body = "{\"status\":201,\"text\":\"";
        body.append(10 * 1024 * 1024, 'x');
        res.set_content(body + "\"}", kJson);
    });
    routes.Get("/pellora-explorer/deep", [](const httplib::Request&, httplib::Response& res) {
        // 500000 opening brackets and nothing else, so the nesting is deeper than a parser without
        // a depth limit can follow.
        res.set_content(std::string(500000, '['), kJson);
    });
    routes.Get("/pellora-explorer/drip", [](const httplib::Request&, httplib::Response& res) {
        // Blanks first, so that the answer takes a minute to arrive whole.
        auto body =
            std::make_shared<const std::string>(std::string(kDripBytes, ' ') + "{\"status\":200}");
        res.set_content_provider(
            body->size(), kJson, [body](size_t offset, size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kDripPauseMs));
                return sink.write(body->data() + offset, 1);
            });
    });
}
