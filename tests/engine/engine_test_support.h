#pragma once
// What the engine tests share: the loopback page server, a window that records the engine's
// messages, the message boxes the script bridge showed, and bounded waiting on events.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dui/core/window_wnd.h"
#include "engine/engine_messages.h"
#include "tests/support/loopback_server.h"
#include "tests/support/wait_until.h"

// The whole main of a test program that is also its own engine sub-process, as the browser
// is: a sub-process runs only the engine; the program itself gets fresh engine storage, the
// engine, the application object, then `prepare` (after the application exists), then its
// tests. Ends the process with the tests' result.
[[noreturn]] int EngineTestMain(int argc, char** argv, const std::function<void()>& prepare = {});

// "http://127.0.0.1:<port>" + path of the page server (started once for the program).
std::string ServerUrl(const std::string& path);
std::u16string ServerUrl16(const std::string& path);
// "/slow" answers only when released, or after five seconds.
void HoldSlowPages();
void ReleaseSlowPages();

// Texts shown through the script bridge's message box, in order.
std::vector<std::u16string>& ShownMessageBoxes();
void RecordMessageBox(const std::u16string& text, const std::u16string& caption);

// The questions the engine asked the user, in order, and the answer they all get (yes unless a
// test says otherwise).
std::vector<std::u16string>& AskedQuestions();
bool& QuestionAnswer();
bool AnswerQuestion(const std::u16string& question);

struct RecordedMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    std::u16string text;  // the CefString payload, or the URL of a download
    std::u16string name;  // the suggested name of a download
    BrowserLoadingState state;
    std::shared_ptr<DownloadRequest> download;  // the whole request of a download
    int command = 0;                            // the entry of WM_BROWSER_MENU_COMMAND
    bool byUser = false;                        // of a WM_BROWSER_PAGE_MESSAGE (its text is `text`)
};

// A hidden toolkit window that takes the engine's messages, copies and frees their payloads.
class MessageRecorder : public CWindowWnd {
public:
    MessageRecorder();
    ~MessageRecorder() override;

    const std::vector<RecordedMessage>& messages() const { return messages_; }
    // The messages of one kind, or of one browser (wParam), in arrival order.
    std::vector<RecordedMessage> Of(UINT message) const;
    std::vector<RecordedMessage> OfBrowser(int browserId) const;
    bool Has(UINT message, const std::function<bool(const RecordedMessage&)>& match = {}) const;
    void Clear() { messages_.clear(); }

protected:
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    std::u16string GetWindowClassName() const override { return u"EngineTestRecorder"; }

private:
    std::vector<RecordedMessage> messages_;
};

// A shown top-level widget to parent browsers to.
std::unique_ptr<QWidget> MakeHostWidget();
