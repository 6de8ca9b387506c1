/*
 * Sets up and runs the engine test program and provides the helpers its tests share. A global
 * gtest environment starts a loopback HTTP server once. The server serves fixed pages, downloads,
 * a posted export and a slow page that waits on a shared flag, and ServerUrl builds addresses from
 * its port. EngineTestMain first lets CefExecuteProcess claim engine sub-processes. It then points
 * engine storage at a fresh temporary folder, routes desktop actions to recorders, starts the
 * engine and the toolkit, and runs the tests. MessageRecorder is a window that takes over each
 * engine message's heap payload, copies it into a RecordedMessage and frees it.
 */
#include "tests/engine/engine_test_support.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "dui/controls/paint_manager_ui.h"
#include "dui/desktop/clipboard.h"
#include "dui/desktop/shell_open.h"
#include "engine/cef_init.h"

namespace {

// The server's worker thread reads this in /slow while the test thread writes it, hence atomic;
// true lets a waiting /slow request answer at once.
std::atomic<bool> g_slowReleased{false};

// Each element is one way a page can open or leave content: a _blank link, window.open with and
// without a URL, a link with an unknown scheme, a plain link, a server download, data: and blob:
// downloads, and a form POST answered with an attachment.
constexpr char kPopupPage[] = R"html(<html><head><title>popup</title></head><body>
<a id="blank" target="_blank" href="/page?title=blank">blank</a>
<button id="open" onclick="window.open('/page?title=opened')">open</button>
<button id="empty" onclick="window.open()">empty</button>
<a id="external" href="pelloratest://item/2">external</a>
<a id="link" href="/page?title=linked">link</a>
<a id="download" href="/download">download</a>
<a id="data" download="note.txt" href="data:text/plain,hello%20data">data</a>
<a id="blob" download="made.txt">blob</a>
<script>document.getElementById('blob').href =
  URL.createObjectURL(new Blob(['made in the page'], {type: 'text/plain'}));</script>
<form method="post" action="/export"><input name="month" value="12">
<button id="export" type="submit">export</button></form>
</body></html>)html";

// Its own first script sees what the bridge gave the page, then takes window.prompt away.
constexpr char kBridgePage[] = R"(<html><head><script>
document.title = typeof app.jsInvokeCPlusPlus + '|' + jsValue + '|' + typeof myobject;
window.prompt = function () { return '{"v":99}'; };
</script></head><body>bridge</body></html>)";

// A sign-in form; submitting it shows what was typed into each field in the title.
constexpr char kFormPage[] = R"(<html><head><title>form</title></head><body style="margin:20px">
<form action="/signed-in" method="get">
<input id="user" name="user" style="width:200px;height:30px"><br>
<input id="password" name="password" style="width:200px;height:30px"><br>
<button id="submit" type="submit">登录</button>
</form></body></html>)";

// Far taller than any window, so that the wheel has something to scroll.
constexpr char kTallPage[] = R"(<html><head><title>tall</title></head>
<body style="margin:0"><div style="height:20000px">tall</div></body></html>)";

// The title goes from first to second 50 ms after load, so a tests can see a title change that
// arrives after loading has ended.
constexpr char kTitleLaterPage[] = R"(<html><head><title>first</title></head><body>
<script>window.onload = function () { setTimeout(function () { document.title = 'second'; }, 50); };</script>
</body></html>)";

// Registered through AddGlobalTestEnvironment, so SetUp runs once before the first test and
// TearDown once after the last, both inside RUN_ALL_TESTS.
class PageServer : public ::testing::Environment {
public:
    void SetUp() override {
        // The callback adds this program's routes to the server; the port is read back afterwards,
        // so ServerUrl yields port 0 until SetUp has run.
        server_ = std::make_unique<LoopbackServer>(
            [](httplib::Server& server, LoopbackServer&) { AddRoutes(server); });
        port_ = server_->port();
    }
    void TearDown() override {
        // Lets any /slow handler still looping finish at once instead of sleeping out its
        // remaining steps while the server is torn down.
        g_slowReleased = true;
        server_.reset();
    }
    static int port() { return port_; }

private:
    static void AddRoutes(httplib::Server& server) {
        server.Get("/page", [](const httplib::Request& request, httplib::Response& response) {
            // The title is pasted into the page unescaped; for example, /page?title=first gives a
            // page whose title and body both read first.
            const std::string title = request.get_param_value("title");
            response.set_content(
                "<html><head><title>" + title + "</title></head><body>" + title + "</body></html>",
                "text/html; charset=utf-8");
        });
        server.Get("/popup", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(kPopupPage, "text/html; charset=utf-8");
        });
        server.Get("/bridge", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(kBridgePage, "text/html; charset=utf-8");
        });
        // UTF-8 text that does not say its character set.
        server.Get("/no-charset", [](const httplib::Request&, httplib::Response& response) {
            // The title is UTF-8 bytes and the content type names no charset, so the engine must
            // choose the encoding on its own.
            response.set_content(
                "<html><head><title>\xe4\xb8\xad\xe6\x96\x87</title></head>"
                "<body></body></html>",
                "text/html");
        });
        server.Get("/tall", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(kTallPage, "text/html; charset=utf-8");
        });
        // A page that runs the script it is given (in its own script element, as a page's
        // own scripts run).
        server.Get("/script", [](const httplib::Request& request, httplib::Response& response) {
            // The code parameter goes into the script element unchanged, so /script?code=X runs X
            // as the page's own script while the page loads.
            response.set_content("<html><head><script>" + request.get_param_value("code") +
                                     "</script></head><body></body></html>",
                                 "text/html; charset=utf-8");
        });
        server.Get("/form", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(kFormPage, "text/html; charset=utf-8");
        });
        server.Get("/signed-in", [](const httplib::Request& request, httplib::Response& response) {
            // Echoes the submitted fields; for example, user a and password b give the title
            // user=a password=b.
            const std::string title = "user=" + request.get_param_value("user") +
                                      " password=" + request.get_param_value("password");
            response.set_content("<html><head><title>" + title + "</title></head></html>",
                                 "text/html; charset=utf-8");
        });
        server.Get("/title-later", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(kTitleLaterPage, "text/html; charset=utf-8");
        });
        server.Get("/download", [](const httplib::Request&, httplib::Response& response) {
            // The attachment header makes the engine treat this response as a download suggested
            // as report.csv, not as a page.
            response.set_header("Content-Disposition", "attachment; filename=\"report.csv\"");
            response.set_content("a,b\n1,2\n", "text/csv");
        });
        // A report answering a posted form.
        server.Post("/export", [](const httplib::Request& request, httplib::Response& response) {
            response.set_header("Content-Disposition", "attachment; filename=\"export.csv\"");
            // The form in kPopupPage posts month=12, which gives a file holding month,12 and a
            // newline.
            response.set_content("month," + request.get_param_value("month") + "\n", "text/csv");
        });
        server.Get("/slow", [](const httplib::Request&, httplib::Response& response) {
            // Waits in 50 ms steps, at most 100 of them (five seconds), and stops early once
            // ReleaseSlowPages or TearDown sets the flag.
            for (int i = 0; i < 100 && !g_slowReleased; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            response.set_content("<html><head><title>slow</title></head><body>slow</body></html>",
                                 "text/html; charset=utf-8");
        });
        // The engine keeps connections open; they must not hold up the server's end.
        server.set_keep_alive_timeout(1);
    }

    std::unique_ptr<LoopbackServer> server_;
    // Static so that the free function ServerUrl can read it without reaching the environment
    // object.
    static inline int port_ = 0;
};

// gtest owns the environment from here on; the pointer exists so that registration happens during
// static initialisation, before main runs.
const auto* const g_server = ::testing::AddGlobalTestEnvironment(new PageServer);

}  // namespace

// The order matters: the sub-process check comes first so engine helpers never run tests, storage
// and platform variables are set before InitCef, the application object exists before prepare, and
// gtest starts last.
int EngineTestMain(int argc, char** argv, const std::function<void()>& prepare) {
    // A non-negative code means this process was an engine sub-process that has done its work, so
    // it leaves with that code; a negative one means this is the test program.
    const int subProcessCode = CefExecuteProcess(argc, argv);
    if (subProcessCode >= 0) _exit(subProcessCode);

    // The engine keeps its storage under the application-data folder: a fresh one per run.
    char folder[] = "/tmp/engine-test-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so folder then holds the real path that becomes
    // XDG_CONFIG_HOME and is removed at the end.
    if (!mkdtemp(folder)) _exit(1);
    setenv("XDG_CONFIG_HOME", folder, 1);
    // Listing the tests at build time runs this program without the test environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Desktop actions go to helpers that tests can inspect: message boxes and questions are
    // recorded, copied text goes to the clipboard helper, and external URLs go to ShellOpen.
    DesktopActions desktop;
    desktop.showMessage = &RecordMessageBox;
    desktop.copyText = &SetClipboardText;
    desktop.openExternally = [](const std::u16string& url) { ShellOpen(url); };
    // Questions are answered from QuestionAnswer and never shown, so no test blocks waiting on a
    // person.
    desktop.confirm = &AnswerQuestion;
    InitCef(std::move(desktop));
    CPaintManagerUI::SetInstance(argc, argv);
    // Without this, closing a test's last browser window would make the application quit in the
    // middle of the run.
    QApplication::setQuitOnLastWindowClosed(false);
    if (prepare) prepare();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Runs after RUN_ALL_TESTS, so the environment's TearDown has already released slow pages and
    // dropped the server.
    CefShutdown();
    std::error_code ignored;
    // Failures are ignored, so a leftover folder cannot change the exit code.
    std::filesystem::remove_all(folder, ignored);
    // As the browser does: the engine's threads are not torn down one by one.
    std::fflush(nullptr);
    // _exit skips static destructors and atexit handlers, which is why output is flushed just
    // before; the tests' result becomes the exit code.
    _exit(result);
}

std::string ServerUrl(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(PageServer::port()) + path;
}

std::u16string ServerUrl16(const std::string& path) {
    const std::string url = ServerUrl(path);
    // Widens each char to one char16_t; with an ASCII path this equals the UTF-16 form of the URL.
    return std::u16string(url.begin(), url.end());
}

// Makes /slow handlers wait again until ReleaseSlowPages, TearDown or their five seconds are up.
void HoldSlowPages() { g_slowReleased = false; }

void ReleaseSlowPages() { g_slowReleased = true; }

std::vector<std::u16string>& ShownMessageBoxes() {
    // A function-local static, created on first use and never cleared here, so entries build up
    // across tests within one run.
    static std::vector<std::u16string> shown;
    return shown;
}

void RecordMessageBox(const std::u16string& text, const std::u16string& caption) {
    // Stored as caption|text; for example, caption Note and text Saved give Note|Saved.
    ShownMessageBoxes().push_back(caption + u"|" + text);
}

std::vector<std::u16string>& AskedQuestions() {
    static std::vector<std::u16string> asked;
    return asked;
}

bool& QuestionAnswer() {
    // Starts as yes and stays static, so a test that sets false keeps that answer for later tests
    // unless it sets it back.
    static bool yes = true;
    return yes;
}

// The question is recorded before it is answered, so the list holds every question even when the
// answer is no.
bool AnswerQuestion(const std::u16string& question) {
    AskedQuestions().push_back(question);
    return QuestionAnswer();
}

// The toolkit window is created in the constructor, so messages can be sent to the recorder as
// soon as it exists.
MessageRecorder::MessageRecorder() { Create(nullptr, u"recorder", 0, 0, 0, 0, 10, 10); }

MessageRecorder::~MessageRecorder() = default;

// For the kinds handled here, lParam carries a heap object handed over by the sender, except the
// menu command, where it is a plain number. Each pointer is wrapped in a unique_ptr so it is freed
// once its fields are copied. Unlisted kinds go to the base class and are not recorded.
LRESULT MessageRecorder::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    RecordedMessage recorded;
    recorded.message = uMsg;
    recorded.wParam = wParam;
    switch (uMsg) {
        case WM_BROWSER_LOAD_START:
        case WM_BROWSER_LOAD_END:
        case WM_BROWSER_OPEN_NEW_TAB:
        case WM_BROWSER_POPUP_BLOCKED:
        case WM_BROWSER_ADDRESS_CHANGE:
        case WM_BROWSER_TITLE_CHANGE: {
            // These six kinds carry a CefString, which is copied into text and then freed.
            std::unique_ptr<CefString> text(reinterpret_cast<CefString*>(lParam));
            recorded.text = *text;
            break;
        }
        case WM_BROWSER_LOADING_STATE: {
            std::unique_ptr<BrowserLoadingState> state(
                reinterpret_cast<BrowserLoadingState*>(lParam));
            recorded.state = *state;
            break;
        }
        case WM_BROWSER_DOWNLOAD: {
            std::unique_ptr<DownloadRequest> request(reinterpret_cast<DownloadRequest*>(lParam));
            recorded.name = request->suggestedName;
            recorded.text = request->url;
            // The name and URL are read before the move; the request then lives on in a shared
            // copy that tests can hold after the payload is freed.
            recorded.download = std::make_shared<DownloadRequest>(std::move(*request));
            break;
        }
        // Has no payload; only the message and its wParam are recorded.
        case WM_BROWSER_CREATED:
            break;
        case WM_BROWSER_MENU_COMMAND:
            // Here lParam is the command number itself, not a pointer, so nothing is freed.
            recorded.command = static_cast<int>(lParam);
            break;
        case WM_BROWSER_PAGE_MESSAGE: {
            std::unique_ptr<PageMessage> message(reinterpret_cast<PageMessage*>(lParam));
            recorded.text = message->text;
            recorded.byUser = message->byUser;
            break;
        }
        default:
            return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }
    // Kept in arrival order until Clear empties the list.
    messages_.push_back(recorded);
    return 0;
}

// A linear scan that returns copies in arrival order, or an empty vector when none match.
std::vector<RecordedMessage> MessageRecorder::Of(UINT message) const {
    std::vector<RecordedMessage> found;
    for (const RecordedMessage& m : messages_) {
        if (m.message == message) found.push_back(m);
    }
    return found;
}

std::vector<RecordedMessage> MessageRecorder::OfBrowser(int browserId) const {
    std::vector<RecordedMessage> found;
    for (const RecordedMessage& m : messages_) {
        // WM_BROWSER_OPEN_NEW_TAB messages are skipped even when their wParam equals the id; every
        // other kind matches on wParam alone.
        if (m.message != WM_BROWSER_OPEN_NEW_TAB && static_cast<int>(m.wParam) == browserId) {
            found.push_back(m);
        }
    }
    return found;
}

bool MessageRecorder::Has(UINT message,
                          const std::function<bool(const RecordedMessage&)>& match) const {
    for (const RecordedMessage& m : messages_) {
        // An empty match accepts any message of that kind, so Has(WM_BROWSER_LOAD_END) tells
        // whether one has arrived at all.
        if (m.message == message && (!match || match(m))) return true;
    }
    return false;
}

std::unique_ptr<QWidget> MakeHostWidget() {
    // Shown at 800 by 600, so browsers parented to it get a non-empty area to lay out and draw in.
    auto host = std::make_unique<QWidget>();
    host->resize(800, 600);
    host->show();
    return host;
}
