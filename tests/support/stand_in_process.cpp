/*
 * Runs the PelloraStandIn program as a child process with "--port 0" and reads the port it picked
 * from the first line of its standard output. It then drives the program through its /_control
 * endpoints over HTTP. A drain thread reads the child's output for as long as the pipe is open and
 * hands the first line to the constructor through a promise. Stop sends SIGTERM, reaps the child,
 * then joins the drain thread, which ends when the child's write end of the pipe closes. Each
 * control call builds a fresh client and counts as success only on status 200.
 */
#include "tests/support/stand_in_process.h"

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <stdexcept>

StandInProcess::StandInProcess() {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    const std::string program = std::string(PELLORA_BIN_DIR) + "/PelloraStandIn";
    // Read before fork so that the child can tell whether the parent ended before prctl took
    // effect.
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // A test that crashes must not leave the stand-in behind: it would hold the test's
        // output open and keep ctest waiting.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died before prctl ran never sends the death signal, so the child leaves at
        // once instead of living on.
        if (getppid() != parent) _exit(127);
        dup2(out[1], STDOUT_FILENO);
        execl(program.c_str(), program.c_str(), "--port", "0", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Without closing the parent's write end, read would never see end of file and the drain
    // thread would never finish.
    close(out[1]);
    if (pid_ < 0) {
        close(out[0]);
        throw std::runtime_error("cannot start " + program);
    }

    // The first line names the port: "PelloraStandIn listening on 127.0.0.1:<port>". The
    // rest is drained until the process ends, so that its request lines never block it.
    std::promise<std::string> firstLine;
    std::future<std::string> line = firstLine.get_future();
    drain_ = std::thread([fd = out[0], firstLine = std::move(firstLine)]() mutable {
        std::string text;
        bool told = false;
        char buffer[4096];
        // Reads until end of file or an error; every chunk is appended, although only the first
        // line is used.
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(n));
            if (!told && text.find('\n') != std::string::npos) {
                firstLine.set_value(text.substr(0, text.find('\n')));
                told = true;
            }
        }
        // Output that ended without a newline still fulfils the promise, so the constructor does
        // not wait out the full ten seconds.
        if (!told) firstLine.set_value(text);
        close(fd);
    });
    // When no line arrives in ten seconds, first stays empty and the colon check below rejects it.
    const bool started = line.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    const std::string first = started ? line.get() : std::string();
    const std::size_t colon = first.rfind(':');
    if (colon == std::string::npos) {
        // The destructor does not run when a constructor throws, and destroying a joinable
        // std::thread ends the program, so the child is stopped and the thread joined here.
        Stop();
        throw std::runtime_error("stand-in did not start");
    }
    port_ = std::stoi(first.substr(colon + 1));
}

StandInProcess::~StandInProcess() { Stop(); }

void StandInProcess::Stop() {
    // pid_ becomes -1 once the child is reaped, so a later call only joins the thread, if it is
    // still joinable.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (drain_.joinable()) drain_.join();
}

std::u16string StandInProcess::HostText() const {
    std::string text = "127.0.0.1:" + std::to_string(port_);
    return std::u16string(text.begin(), text.end());
}

namespace {

httplib::Client Control(int port) {
    httplib::Client client("127.0.0.1", port);
    // Five seconds to connect and thirty to read each answer.
    client.set_connection_timeout(5);
    client.set_read_timeout(30);
    return client;
}

bool Succeeded(const httplib::Result& result) { return result && result->status == 200; }

}  // namespace

bool StandInProcess::Misbehave(const std::string& form) const {
    return Succeeded(
        Control(port_).Post("/_control/misbehave", form, "application/x-www-form-urlencoded"));
}

bool StandInProcess::Misbehave(
    const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields) const {
    httplib::Params params{{"path", path}};
    // httplib::Params is a multimap, so fields with the same name are all sent, next to the path
    // field.
    for (const auto& field : fields) params.emplace(field.first, field.second);
    return Succeeded(Control(port_).Post("/_control/misbehave", params));
}

bool StandInProcess::Reset() const { return Succeeded(Control(port_).Post("/_control/reset")); }

bool StandInProcess::FailConversion(const std::string& cause, int times) const {
    httplib::Params params{{"cause", cause}};
    // A times of 0 or less sends no times field at all.
    if (times > 0) params.emplace("times", std::to_string(times));
    return Succeeded(Control(port_).Post("/_control/fail-conversion", params));
}

bool StandInProcess::ExpireSession() const {
    return Succeeded(Control(port_).Post("/_control/expire-session"));
}

int StandInProcess::Running() const {
    auto result = Control(port_).Get("/_control/running");
    const std::string prefix = "{\"running\":";
    // Only a body that starts with {"running": is read; for {"running":3}, atoi stops at the brace
    // and returns 3.
    if (!result || result->body.compare(0, prefix.size(), prefix) != 0) return -1;
    return std::atoi(result->body.c_str() + prefix.size());
}

std::string StandInProcess::Requests() const {
    auto result = Control(port_).Get("/_control/requests");
    // An empty string only when no answer came; a body is returned whatever its status.
    return result ? result->body : std::string();
}
