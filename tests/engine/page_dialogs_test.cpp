// What pages ask and tell the user through the engine comes in Chinese, titled with the site:
// real pages, real Qt dialogs, answered by the test as a person would.
#include "engine/internal/page_dialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "tests/engine/engine_page_helpers.h"

namespace {

using ::testing::UnorderedElementsAreArray;

// What a dialog showed.
struct SeenDialog {
    // Stays false until the watch finds a modal dialog; tests wait on this flag.
    bool seen = false;
    QString title;
    QStringList texts;    // of its labels
    QStringList buttons;  // of its push buttons
};

// Returns the first push button whose text matches exactly, or null, so clicking a missing button
// does nothing.
QPushButton* ButtonNamed(QWidget& dialog, const QString& text) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

// Answers the next modal dialog with `answer` while the page that opened it waits for it
// (inside the dialog's own event loop, which a wait of the test's cannot look into).
class DialogWatch {
public:
    // The timer fires every 10 ms from the event loop, which keeps running inside the dialog's own
    // modal loop. The first modal widget found is captured and answered once, and then polling
    // stops.
    explicit DialogWatch(std::function<void(QWidget&)> answer) : answer_(std::move(answer)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            QWidget* dialog = QApplication::activeModalWidget();
            // Once one dialog has been captured, any later modal widget is ignored.
            if (!dialog || seen_.seen) return;
            seen_.seen = true;
            seen_.title = dialog->windowTitle();
            for (QLabel* label : dialog->findChildren<QLabel*>()) {
                if (!label->text().isEmpty()) seen_.texts << label->text();
            }
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                // Only visible buttons count, so buttons the dialog keeps hidden stay out of the
                // expected sets.
                if (button->isVisible()) seen_.buttons << button->text();
            }
            // Polling stops before the answer runs, so events that the answer causes cannot start
            // a second capture.
            poll_.stop();
            answer_(*dialog);
        });
        poll_.start(10);
    }
    const SeenDialog& seen() const { return seen_; }

private:
    std::function<void(QWidget&)> answer_;
    SeenDialog seen_;
    // Declared last so it is destroyed first, which stops the timer before the answer and captured
    // state that its slot uses go away.
    QTimer poll_;
};

// Clicks the button of that text.
std::function<void(QWidget&)> Click(const char* text) {
    // The text is held as a raw pointer, so callers pass string literals that outlive the dialog.
    return [text](QWidget& dialog) {
        if (QPushButton* button = ButtonNamed(dialog, QString::fromUtf8(text))) button->click();
    };
}

// Each test starts with a freshly loaded /page?title=dialogs; site keeps the host:port that the
// dialogs are expected to name.
class PageDialogs : public ::testing::Test, public BrowserFixture {
protected:
    void SetUp() override {
        const std::u16string url = ServerUrl16("/page?title=dialogs");
        browser = Open(url);
        ASSERT_TRUE(browser);
        ASSERT_TRUE(WaitLoaded(browser->GetIdentifier(), url));
        site = QUrl(QString::fromStdU16String(url)).authority();
    }
    // Runs the script soon after (a dialog blocks the script that opens it), answers its
    // dialog and waits for the script to write its result into the title.
    SeenDialog Answer(const char* script, std::function<void(QWidget&)> answer,
                      const QString& title) {
        DialogWatch watch(std::move(answer));
        // setTimeout with 0 lets RunScript return before the dialog opens and blocks the page; the
        // trailing 0 gives RunScript a plain value back.
        RunScript(
            *browser,
            QStringLiteral("setTimeout(function () { %1 }, 0); 0").arg(QString::fromUtf8(script)));
        // The wait's result is not checked; the EXPECT that follows reports a title that never
        // arrived.
        WaitUntil([&] { return RunScript(*browser, QStringLiteral("document.title")) == title; });
        EXPECT_EQ(RunScript(*browser, QStringLiteral("document.title")).toString(), title);
        return watch.seen();
    }

    std::shared_ptr<CefBrowser> browser;
    QString site;  // "127.0.0.1:<port>"
};

TEST_F(PageDialogs, AlertConfirmAndPromptSpeakChineseAndShowTheSite) {
    const SeenDialog alert =
        Answer("alert('商品已下架'); document.title = 'alerted';", Click("确定"), "alerted");
    // For a page with a host, the expected title is that host:port followed by the word for shows,
    // as in PageDialogTitle's rows below.
    EXPECT_EQ(alert.title, site + " 显示");
    EXPECT_THAT(alert.texts, ::testing::Contains(QStringLiteral("商品已下架")));
    EXPECT_THAT(alert.buttons, UnorderedElementsAreArray({QStringLiteral("确定")}));

    const SeenDialog confirm = Answer("document.title = 'confirm:' + confirm('确定删除吗？');",
                                      Click("取消"), "confirm:false");
    EXPECT_EQ(confirm.title, site + " 显示");
    EXPECT_THAT(confirm.buttons,
                UnorderedElementsAreArray({QStringLiteral("确定"), QStringLiteral("取消")}));

    const SeenDialog prompt = Answer(
        "document.title = 'prompt:' + prompt('购买数量', '1');",
        [](QWidget& dialog) {
            // The line edit starts with the default 1; setting 3 before 确定 makes prompt return 3.
            QLineEdit* edit = dialog.findChild<QLineEdit*>();
            if (edit) edit->setText(QStringLiteral("3"));
            Click("确定")(dialog);
        },
        "prompt:3");
    EXPECT_EQ(prompt.title, site + " 显示");
    EXPECT_THAT(prompt.texts, ::testing::Contains(QStringLiteral("购买数量")));
    EXPECT_THAT(prompt.buttons,
                UnorderedElementsAreArray({QStringLiteral("确定"), QStringLiteral("取消")}));
}

TEST_F(PageDialogs, AMessageIsPlainTextNotMarkup) {
    const SeenDialog alert =
        Answer("alert('<b>粗体</b>'); document.title = 'plain';", Click("确定"), "plain");
    // Compares the label's text with the raw markup string, so the message must reach the label
    // unchanged, tags and all.
    EXPECT_THAT(alert.texts, ::testing::Contains(QStringLiteral("<b>粗体</b>")));
}

TEST_F(PageDialogs, APermissionIsAskedInChineseAndARefusalReachesThePage) {
    // Clicking 拒绝 resolves the promise with denied, which the script writes into the title.
    const SeenDialog question =
        Answer("Notification.requestPermission().then(function (p) { document.title = p; });",
               Click("拒绝"), "denied");
    EXPECT_EQ(question.title, QStringLiteral("权限请求"));
    EXPECT_THAT(question.texts,
                ::testing::Contains(site + QStringLiteral(" 想要向您显示通知，是否允许？")));
    EXPECT_THAT(question.buttons,
                UnorderedElementsAreArray({QStringLiteral("允许"), QStringLiteral("拒绝")}));
}

TEST_F(PageDialogs, TheFileChooserSpeaksChinese) {
    // The input is given a size so that ClickElement has an area to click on.
    RunScript(*browser, QStringLiteral("document.body.innerHTML = '<input id=\"file\" type=\"file\""
                                       " style=\"width:200px;height:40px\">'; 0"));
    DialogWatch watch(Click("取消"));
    ASSERT_TRUE(ClickElement(*browser, QStringLiteral("#file")));
    // The file chooser writes no result into the title, so the test waits on the watch itself.
    ASSERT_TRUE(WaitUntil([&watch] { return watch.seen().seen; }));
    EXPECT_EQ(watch.seen().title, QStringLiteral("打开"));
    EXPECT_THAT(watch.seen().buttons, ::testing::Contains(QStringLiteral("取消")));
}

TEST_F(PageDialogs, LeavingAPageThatAsksFirstAsksInChinese) {
    RunScript(*browser, QStringLiteral("window.onbeforeunload = function (e) {"
                                       " e.preventDefault(); e.returnValue = ''; }; 0"));
    // The engine asks only for a page the user has touched; a click before the page's view is
    // ready for input touches nothing.
    ASSERT_TRUE(WaitUntil([this] {
        // Clicks again on each try until the page reports user activation.
        ClickElement(*browser, QStringLiteral("body"));
        return RunScript(*browser, QStringLiteral("navigator.userActivation.hasBeenActive"))
            .toBool();
    }));
    DialogWatch watch(Click("取消"));
    // With false the close is not forced, which gives the page's beforeunload handler the chance
    // to ask first.
    browser->CloseHost(false);
    ASSERT_TRUE(WaitUntil([&watch] { return watch.seen().seen; }));
    EXPECT_EQ(watch.seen().title, site + " 显示");
    const char* english =
        "Are you sure you want to leave this page? Changes that you made may not be saved.";
    // The expected text comes from the loaded translation rather than being written out; the
    // ASSERT checks that a translation was actually found.
    const QString chinese = QCoreApplication::translate("QWebEnginePage", english);
    ASSERT_NE(chinese, QString::fromUtf8(english)) << "the engine's translation is not loaded";
    EXPECT_THAT(watch.seen().texts, ::testing::Contains(chinese));
    // Staying was the answer: the page is still there.
    EXPECT_NE(browser->GetHostWindow(), nullptr);
}

// Checks the text builders directly: an origin with a host gives host or host:port, and a file URL
// or an empty origin falls back to wording that names no site.
TEST(PageDialogTexts, TitleAndQuestionNameTheSite) {
    struct Row {
        const char* origin;
        const char* title;
        const char* question;
    } rows[] = {
        {"http://127.0.0.1:8090", "127.0.0.1:8090 显示",
         "127.0.0.1:8090 想要使用您的摄像头，是否允许？"},
        {"https://item.taobao.com", "item.taobao.com 显示",
         "item.taobao.com 想要使用您的摄像头，是否允许？"},
        {"file:///tmp/a.html", "此网页显示", "此网页想要使用您的摄像头，是否允许？"},
        {"", "此网页显示", "此网页想要使用您的摄像头，是否允许？"},
    };
    for (const Row& row : rows) {
        // The empty string gives an empty QUrl, standing for a page that has no origin.
        const QUrl origin(QString::fromUtf8(row.origin));
        EXPECT_EQ(PageDialogTitle(origin), QString::fromUtf8(row.title)) << row.origin;
        EXPECT_EQ(PermissionQuestion(origin, QWebEnginePage::MediaVideoCapture),
                  QString::fromUtf8(row.question))
            << row.origin;
    }
}

}  // namespace
