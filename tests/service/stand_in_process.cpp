#include "stand_in_process.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "codepage.h"
#include "service_endpoints.h"

namespace {

// The overall limit for the first line, measured from the start of reading rather than per byte.
constexpr int kStartTimeoutMs = 10000;

// Reads the first line within the time limit; empty when none came.
std::string ReadFirstLine(int fd) {
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    // Reads one byte at a time so that each poll waits only for the time still left.
    while (line.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        // A timeout, a poll error or end of file gives empty text, which Start then treats as
        // failure because it has no colon.
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
        char c;
        if (read(fd, &c, 1) != 1) return {};
        line += c;
    }
    return line;
}

// A new client for each call, with 5 s to connect and 30 s to read.
httplib::Client Control(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    client.set_read_timeout(30);
    return client;
}

class StandInEnvironment : public testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(TheStandIn().Start()) << "PelloraStandIn did not start"; }
    void TearDown() override { TheStandIn().Stop(); }
};

// Registered during static initialisation; gtest takes ownership of the environment.
const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new StandInEnvironment);

}  // namespace

StandInProcess& TheStandIn() {
    static StandInProcess process;
    return process;
}

bool StandInProcess::Start() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout goes into the pipe, and the child drops its copy of the read end.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string program = std::string(PELLORA_BIN_DIR) + "/PelloraStandIn";
    // Port 0 leaves the choice of a free port to the program, which reports it on its first line.
    char* argv[] = {program.data(), const_cast<char*>("--port"), const_cast<char*>("0"), nullptr};
    int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the write end so that reads see end of file once the child exits. Both
    // ReadFirstLine and the drain thread depend on this to return.
    close(pipeFds[1]);
    output_ = pipeFds[0];
    if (spawned != 0) {
        // Clearing the pid keeps Stop from signalling a process that never started; output_ is
        // still set, so Stop closes it.
        pid_ = -1;
        return false;
    }
    std::string line = ReadFirstLine(output_);
    // The port follows the last colon. For example, a first line ending in ":43121\n" gives 43121,
    // since atoi stops at the newline.
    std::size_t colon = line.rfind(':');
    if (colon == std::string::npos) return false;
    port_ = std::atoi(line.c_str() + colon + 1);
    // The request log keeps coming; it must not fill the pipe and stall the stand-in.
    drain_ = std::thread([fd = output_] {
        char buffer[4096];
        while (read(fd, buffer, sizeof buffer) > 0) {
        }
    });
    return port_ > 0;
}

void StandInProcess::Stop() {
    if (pid_ > 0) {
        // waitpid reaps the child. Its exit closes the last write end, so the drain thread's read
        // ends and the join below can finish before the descriptor is closed.
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (drain_.joinable()) drain_.join();
    if (output_ >= 0) close(output_);
    output_ = -1;
}

void StandInProcess::UseAsService() const {
    // Converts the port digits to UTF-16 for the endpoint strings.
    std::u16string host = u"127.0.0.1:" + FromNativePath(std::to_string(port_));
    SetServiceEndpoints(host, host + u"/v1", host + u"/v2");
}

void StandInProcess::Reset() const {
    auto result = Control(port_).Post("/_control/reset");
    ASSERT_TRUE(result && result->status == 200);
}

void StandInProcess::Misbehave(
    const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields) const {
    httplib::Params params{{"path", path}};
    // httplib::Params is a multimap, so repeated names such as two "cookie" fields are all sent.
    for (const auto& field : fields) params.emplace(field.first, field.second);
    auto result = Control(port_).Post("/_control/misbehave", params);
    ASSERT_TRUE(result && result->status == 200) << "rule for " << path << " refused";
}

void StandInProcess::ExpireSession() const {
    auto result = Control(port_).Post("/_control/expire-session");
    ASSERT_TRUE(result && result->status == 200);
}

std::vector<ReceivedRequest> StandInProcess::Requests() const {
    std::vector<ReceivedRequest> requests;
    auto result = Control(port_).Get("/_control/requests");
    // An unreachable server or an unreadable log gives an empty list. Missing text fields become
    // empty, and a status that is not an int becomes 0.
    if (!result) return requests;
    rapidjson::Document log;
    log.Parse(result->body.c_str());
    if (log.HasParseError() || !log.IsArray()) return requests;
    for (const auto& entry : log.GetArray()) {
        if (!entry.IsObject()) continue;
        auto text = [&entry](const char* name) -> std::string {
            auto it = entry.FindMember(name);
            if (it == entry.MemberEnd() || !it->value.IsString()) return {};
            return std::string(it->value.GetString(), it->value.GetStringLength());
        };
        auto status = entry.FindMember("status");
        int code =
            status != entry.MemberEnd() && status->value.IsInt() ? status->value.GetInt() : 0;
        requests.push_back({text("method"), text("path"), code, text("body")});
    }
    return requests;
}

int StandInProcess::CountOf(const std::string& path) const {
    int count = 0;
    // Each match adds 1, since the comparison's bool converts to 0 or 1.
    for (const ReceivedRequest& request : Requests()) count += request.path == path;
    return count;
}
