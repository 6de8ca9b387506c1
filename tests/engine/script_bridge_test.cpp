// The script bridge evaluated in real pages; the message box is the test's recorder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QUrl>

#include "tests/engine/engine_page_helpers.h"

namespace {

using ::testing::ElementsAre;

class ScriptBridgePage : public ::testing::Test, public BrowserFixture {
protected:
    void SetUp() override {
        ShownMessageBoxes().clear();
        const std::u16string url = ServerUrl16("/bridge");
        browser = Open(url);
        ASSERT_TRUE(browser);
        ASSERT_TRUE(WaitLoaded(browser->GetIdentifier(), url));
    }

    QVariant Run(const char* script) { return RunScript(*browser, QString::fromUtf8(script)); }
    // The script, run right after the user pressed a key in the page.
    QVariant RunOnGesture(const char* script) {
        PressKey(*browser);
        return Run(script);
    }

    std::shared_ptr<CefBrowser> browser;
};

TEST_F(ScriptBridgePage, IsThereBeforeThePageScriptsAndSurvivesAReplacedPrompt) {
    EXPECT_EQ(Run("document.title").toString(), "function|C++ created Value!|object");
    EXPECT_EQ(RunOnGesture("app.jsInvokeCPlusPlus('a', 'b')").toInt(), 0);
    EXPECT_THAT(ShownMessageBoxes(), ElementsAre(u"jsInvokeCPlusPlus|jsInvokeCPlusPlus(a,b)"));
}

TEST_F(ScriptBridgePage, InvokeShowsItsArgumentsAndReturnsOnlyAfterTheBox) {
    // The box was shown by the time the call returned to the script.
    EXPECT_EQ(
        RunOnGesture("var r = app.jsInvokeCPlusPlus('甲', 'b'); r + ':' + typeof r").toString(),
        "0:number");
    EXPECT_EQ(RunOnGesture("app.jsInvokeCPlusPlus(1, 2)").toInt(), 0);
    // The extension's wrapper always hands on its two parameters.
    EXPECT_EQ(RunOnGesture("app.jsInvokeCPlusPlus('a')").toInt(), 0);
    EXPECT_EQ(RunOnGesture("app.jsInvokeCPlusPlus('a', 'b', 'c')").toInt(), 0);
    EXPECT_THAT(ShownMessageBoxes(), ElementsAre(u"jsInvokeCPlusPlus|jsInvokeCPlusPlus(甲,b)",
                                                 u"jsInvokeCPlusPlus|jsInvokeCPlusPlus(,)",
                                                 u"jsInvokeCPlusPlus|jsInvokeCPlusPlus(a,)",
                                                 u"jsInvokeCPlusPlus|jsInvokeCPlusPlus(a,b)"));
}

TEST_F(ScriptBridgePage, TheBoxOpensOnlyForAGestureOfTheUsersAndOncePerGesture) {
    // The page on its own: no box, and the call says nothing.
    EXPECT_EQ(Run("String(app.jsInvokeCPlusPlus('own', 'x'))").toString(), "undefined");
    // Not even by asking the bridge itself.
    Run("prompt('pellora:native-bridge', JSON.stringify({op: 'call', ext: 'v8/app',"
        " fn: 'jsInvokeCPlusPlus', args: ['forged', 'x']})); 0");
    EXPECT_TRUE(ShownMessageBoxes().empty());

    // One key press, one box; the second call of the same gesture shows nothing.
    EXPECT_EQ(RunOnGesture("[app.jsInvokeCPlusPlus('first', 'x'),"
                           " String(app.jsInvokeCPlusPlus('second', 'x'))].join()")
                  .toString(),
              "0,undefined");
    EXPECT_THAT(ShownMessageBoxes(), ElementsAre(u"jsInvokeCPlusPlus|jsInvokeCPlusPlus(first,x)"));
}

TEST_F(ScriptBridgePage, APageMayDeclareItsOwnApp) {
    struct Row {
        const char* declaration;
        const char* title;
    } rows[] = {
        {"let app = 'mine';", "mine"},
        {"const app = 'mine';", "mine"},
        {"var app = 'mine';", "mine"},
        {"app = 'mine';", "mine"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.declaration);
        const std::u16string url =
            ServerUrl16(std::string("/script?code=") +
                        QUrl::toPercentEncoding(QString::fromUtf8(row.declaration) +
                                                QStringLiteral(" document.title = app;"))
                            .toStdString());
        browser->LoadURL(url);
        // A page whose declaration failed never sets its title.
        EXPECT_TRUE(WaitUntil([&] { return Run("document.title").toString() == row.title; }, 5000));
    }
}

TEST_F(ScriptBridgePage, MyvalKeepsTextRejectsOtherTypesAndStartsEmptyInEveryPage) {
    EXPECT_EQ(Run("jsValue").toString(), "C++ created Value!");
    EXPECT_EQ(Run("'[' + myobject.myval + ']'").toString(), "[]");
    EXPECT_EQ(Run("myobject.myval = 'x'; myobject.myval").toString(), "x");
    EXPECT_EQ(
        Run("var e = ''; try { myobject.myval = 5; } catch (x) { e = x.message; } e").toString(),
        "Invalid value type");
    EXPECT_EQ(Run("myobject.myval").toString(), "x");
    // Long text crosses the bridge whole.
    EXPECT_EQ(Run("myobject.myval = '甲'.repeat(300000); myobject.myval.length").toInt(), 300000);

    const std::u16string next = ServerUrl16("/page?title=next");
    browser->LoadURL(next);
    ASSERT_TRUE(WaitLoaded(browser->GetIdentifier(), next));
    EXPECT_EQ(Run("'[' + myobject.myval + ']'").toString(), "[]");
}

TEST_F(ScriptBridgePage, FramesHaveContextsOfTheirOwn) {
    Run("var f = document.createElement('iframe'); f.src = '/page?title=inner';"
        "document.body.appendChild(f); 0");
    ASSERT_TRUE(WaitUntil([this] {
        return Run("var d = document.querySelector('iframe').contentDocument;"
                   "d && d.title")
                   .toString() == "inner";
    }));
    EXPECT_EQ(Run("var w = document.querySelector('iframe').contentWindow;"
                  "myobject.myval = 'outer'; w.myobject.myval = 'inner';"
                  "myobject.myval + '|' + w.myobject.myval + '|' + w.jsValue")
                  .toString(),
              "outer|inner|C++ created Value!");
}

}  // namespace
