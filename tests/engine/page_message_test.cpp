// Scripts of the program's own world in real pages, and what they say back to the window.
#include <gtest/gtest.h>

#include <QUrl>

#include "tests/engine/engine_page_helpers.h"

namespace {

// A page of the test server that runs the code (without blanks, which the address shows
// unencoded) as its own script.
std::u16string ScriptPage(const char* code) {
    return ServerUrl16("/script?code=" +
                       QUrl::toPercentEncoding(QString::fromUtf8(code)).toStdString());
}

class OwnWorldPage : public ::testing::Test, public BrowserFixture {
protected:
    void SetUp() override {
        // A page that replaces prompt and keeps a variable of its own.
        const std::u16string url =
            ScriptPage("window.prompt=function(){return'page'};window.pageValue=1;");
        browser = Open(url);
        ASSERT_TRUE(browser);
        ASSERT_TRUE(WaitLoaded(browser->GetIdentifier(), url));
    }

    // Runs the script in the own world and waits (bounded) until `count` page messages came.
    std::vector<RecordedMessage> Say(const char* script, size_t count = 1) {
        browser->ExecuteJavaScriptInOwnWorld(QString::fromUtf8(script).toStdU16String());
        WaitUntil([&] { return recorder.Of(WM_BROWSER_PAGE_MESSAGE).size() >= count; }, 3000);
        return recorder.Of(WM_BROWSER_PAGE_MESSAGE);
    }

    std::shared_ptr<CefBrowser> browser;
};

TEST_F(OwnWorldPage, AReportArrivesAsItWasSaidWithoutThePagesVariablesOrItsPrompt) {
    const auto messages =
        Say("window.ownValue = 2;"
            "prompt('pellora:page-report', typeof pageValue + ' 价格 ' + document.title.length)");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].wParam, static_cast<WPARAM>(browser->GetIdentifier()));
    EXPECT_EQ(messages[0].text, u"undefined 价格 0");
    EXPECT_FALSE(messages[0].byUser);
    // The page does not see the own world's variables either, but both share the document.
    EXPECT_EQ(RunScript(*browser, QStringLiteral("typeof ownValue + ' ' + pageValue")).toString(),
              QStringLiteral("undefined 1"));
}

TEST_F(OwnWorldPage, AnActionCountsOnlyOnAGestureOfTheUsersAndOncePerGesture) {
    constexpr char kAct[] =
        "prompt('pellora:page-action', 'open 1'); prompt('pellora:page-report', 'end')";
    ASSERT_EQ(Say(kAct).size(), 1u);
    EXPECT_EQ(recorder.Of(WM_BROWSER_PAGE_MESSAGE)[0].text, u"end");

    PressKey(*browser);
    recorder.Clear();
    const auto messages =
        Say("prompt('pellora:page-action', 'open 2'); prompt('pellora:page-action', 'open 3');"
            "prompt('pellora:page-report', 'end')",
            2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, u"open 2");
    EXPECT_TRUE(messages[0].byUser);
    EXPECT_EQ(messages[1].text, u"end");
}

TEST_F(OwnWorldPage, AFrameOfAnotherOriginAndAnOverlongTextAreNotHeard) {
    // The same server under another name is another origin; its page speaks as it loads.
    const QString other =
        QString::fromStdU16String(ScriptPage("prompt('pellora:page-report','frame');"))
            .replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    RunScript(*browser, QStringLiteral("var f = document.createElement('iframe');"
                                       "f.onload = function () { window.frameLoaded = true; };"
                                       "f.src = \"%1\"; document.body.appendChild(f); true")
                            .arg(other));
    ASSERT_TRUE(WaitUntil([&] {
        return RunScript(*browser, QStringLiteral("window.frameLoaded === true")).toBool();
    }));
    const auto messages =
        Say("prompt('pellora:page-report', 'x'.repeat(256 * 1024 + 1));"
            "prompt('pellora:page-report', 'x'.repeat(256 * 1024))");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text.size(), 256u * 1024);
}

}  // namespace
