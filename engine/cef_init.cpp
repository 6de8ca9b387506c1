#include "engine/cef_init.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <cstdlib>
#include <cstring>

#include "engine/cef_browser.h"
#include "engine/internal/engine_context.h"
#include "engine/internal/first_page.h"
#include "platform/codepage.h"
#include "platform/diag.h"
#include "platform/folders.h"

namespace QtWebEngineCore {
// Exported by the engine's library for its own helper program, which this program replaces.
int processMain(int argc, const char** argv);
}  // namespace QtWebEngineCore

namespace {

bool g_sandboxUnavailable = false;

void SetEnvironment(const char* name, const std::u16string& value) {
    setenv(name, ToNativePath(value).c_str(), 1);
}

// The engine's sandbox puts each renderer into namespaces of its own, which a process may make
// only when user namespaces are open to it; as root the engine refuses to sandbox at all.
bool UserNamespacesWork() {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) _exit(unshare(CLONE_NEWUSER) == 0 ? 0 : 1);
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

EngineContext& Engine() {
    static EngineContext context;
    return context;
}

int CefExecuteProcess(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--type=", 7) == 0) {
            return QtWebEngineCore::processMain(argc, const_cast<const char**>(argv));
        }
    }
    return -1;
}

void InitCef(DesktopActions desktop) {
    DiagPrint("InitCef\n");
    EngineContext& engine = Engine();
    engine.app = std::make_shared<CCefClientApp>(desktop.showMessage);
    engine.desktop = std::move(desktop);
    engine.settings = ProgramCefSettings(AppDataFolder());
    const char* disabled = std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
    const bool disabledFromOutside = disabled && std::strcmp(disabled, "1") == 0;
    engine.settings.no_sandbox = !RendererSandboxPossible(geteuid() == 0, disabledFromOutside,
                                                          geteuid() != 0 && UserNamespacesWork());
    g_sandboxUnavailable = engine.settings.no_sandbox && !disabledFromOutside;
    if (engine.settings.no_sandbox) DiagPrint("renderer sandbox off\n");

    CefCommandLine commandLine;
    AppendSettingSwitches(engine.settings, commandLine);
    engine.app->OnBeforeCommandLineProcessing(u"", commandLine);
    // With these flags set the engine ignores the program's own arguments.
    SetEnvironment("QTWEBENGINE_CHROMIUM_FLAGS", commandLine.ToString());
    // The engine starts this program again for its renderer and other sub-processes.
    SetEnvironment("QTWEBENGINEPROCESS_PATH", ExecutablePath());
    if (engine.settings.no_sandbox) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    // Whatever looks up the command interpreter through ComSpec, here or in a process started
    // from here, finds a file that does not exist.
    SetEnvironment("ComSpec", ExecutableDirectory() + u"/dummy_cmd.empty");
    // The engine's context sets this variable (to this value) as it starts, on this thread,
    // while the window's threads may be reading the environment (libcurl, the resolver).
    // Already there, it is replaced in place; added then, it would move the whole environment
    // under those readers (a crash seen under AddressSanitizer).
    setenv("force_s3tc_enable", "true", 1);
}

bool RendererSandboxUnavailable() { return g_sandboxUnavailable; }

void StartEngine() {
    // After what is already queued: the window shows itself first.
    QTimer::singleShot(0, QCoreApplication::instance(), &PrepareFirstPage);
}

void CefShutdown() {
    CefBrowser::CloseAll();
    DropFirstPage();
    ReleaseEngineProfile();
}
