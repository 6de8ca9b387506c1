// Rules of the engine layer that need no page: settings and switches, the load-error choice
// and page, the context menu, and the native side of the script bridge.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/cef_client_app.h"
#include "engine/cef_menu_model.h"
#include "engine/cef_settings.h"
#include "engine/cef_v8_handler_ex.h"
#include "engine/engine_messages.h"
#include "engine/internal/load_error.h"
#include "engine/internal/user_activation.h"
#include "engine/my_v8_accessor.h"
#include "engine/script_bridge.h"
#include "platform/folders.h"

using ::testing::ElementsAre;

namespace {

// The cache path is the base with exactly one separator, then the fixed suffix; an empty base
// gives a path starting at "/". The long base is 302 characters, and base plus suffix is cut to
// its first 259.
TEST(EngineSettings, CachePathSitsUnderTheDataFolderAndIsCutAt259) {
    EXPECT_EQ(CefCachePath(u"/home/u/.config/"), u"/home/u/.config/PelloraExplorer/Webkit/");
    EXPECT_EQ(CefCachePath(u"/home/u/.config"), u"/home/u/.config/PelloraExplorer/Webkit/");
    EXPECT_EQ(CefCachePath(u""), u"/PelloraExplorer/Webkit/");
    const std::u16string longBase = u"/" + std::u16string(300, u'x') + u"/";
    const std::u16string cut = CefCachePath(longBase);
    EXPECT_EQ(cut.size(), 259u);
    EXPECT_EQ(cut, (longBase + u"PelloraExplorer/Webkit/").substr(0, 259));
}

// The program settings' switches followed by what the app adds for the renderer process must give
// exactly this string, in this order.
TEST(EngineSettings, SwitchesCarryTheProgramSettingsAndThePluginSwitches) {
    const CefSettings settings = ProgramCefSettings(u"/tmp/cfg/");
    CefCommandLine commandLine;
    AppendSettingSwitches(settings, commandLine);
    CCefClientApp(nullptr).OnBeforeCommandLineProcessing(u"renderer", commandLine);

    EXPECT_EQ(commandLine.ToString(),
              u"--no-sandbox --log-level=2 --lang=zh-CN "
              u"--ppapi-flash-path=ppflash/28_0_0_137/pepflashplayer.dll "
              u"--ppapi-flash-version=28.0.0.137");
}

// InitCef ran in this test program's main, before the QApplication.
TEST(EngineSettings, InitCefPreparedTheEnvironmentOfTheEngine) {
    // InitCef set the web engine's flag variable, its helper process path (the test executable)
    // and ComSpec.
    const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    ASSERT_NE(flags, nullptr);
    EXPECT_THAT(std::string(flags), ::testing::HasSubstr("--ppapi-flash-version=28.0.0.137"));
    EXPECT_THAT(std::string(flags), ::testing::HasSubstr("--lang=zh-CN"));

    const char* processPath = std::getenv("QTWEBENGINEPROCESS_PATH");
    ASSERT_NE(processPath, nullptr);
    EXPECT_EQ(std::u16string(processPath, processPath + std::strlen(processPath)),
              ExecutablePath());

    // The installation directory ends with "/", so the separator doubles as it did before.
    const char* comSpec = std::getenv("ComSpec");
    ASSERT_NE(comSpec, nullptr);
    const std::u16string expected = ExecutableDirectory() + u"/dummy_cmd.empty";
    EXPECT_EQ(std::u16string(comSpec, comSpec + std::strlen(comSpec)), expected);
    // Checks that the doubled separator is really there, since the installation directory already
    // ends with "/".
    EXPECT_NE(expected.find(u"//dummy_cmd.empty"), std::u16string::npos);
}

// Each message id is pinned to a fixed value, WM_USER (1024) plus an offset: 7124 is WM_USER +
// 6100.
TEST(EngineMessages, NumbersAreWmUserBased) {
    EXPECT_EQ(WM_BROWSER_LOAD_START, 7124u);
    EXPECT_EQ(WM_BROWSER_LOAD_END, 7125u);
    EXPECT_EQ(WM_BROWSER_LOADING_STATE, 7126u);
    EXPECT_EQ(WM_BROWSER_OPEN_NEW_TAB, 7130u);
    EXPECT_EQ(WM_BROWSER_ADDRESS_CHANGE, 7134u);
    EXPECT_EQ(WM_BROWSER_TITLE_CHANGE, 7135u);
    EXPECT_EQ(WM_BROWSER_CREATED, 7136u);
    EXPECT_EQ(WM_BROWSER_DOWNLOAD, 7144u);
}

struct LoadErrorCase {
    int code;
    std::u16string url;
    LoadErrorAction action;
};

TEST(LoadError, ChoiceByCodeAndUrl) {
    const LoadErrorCase cases[] = {
        {ERR_ABORTED, u"http://127.0.0.1/", LoadErrorAction::Ignore},
        {ERR_ABORTED, u"foo://x", LoadErrorAction::Ignore},
        {ERR_UNKNOWN_URL_SCHEME, u"foo://item/1", LoadErrorAction::OpenExternally},
        {ERR_UNKNOWN_URL_SCHEME, u"mailto:a@b.c", LoadErrorAction::ShowErrorPage},
        {ERR_UNKNOWN_URL_SCHEME, u"", LoadErrorAction::ShowErrorPage},
        {-102, u"http://127.0.0.1:9/", LoadErrorAction::ShowErrorPage},
        {-202, u"https://127.0.0.1/", LoadErrorAction::ShowErrorPage},
    };
    for (const LoadErrorCase& c : cases) {
        // The URL is narrowed character by character only for the failure message; every URL here
        // is ASCII.
        EXPECT_EQ(ChooseLoadErrorAction(c.code, c.url), c.action)
            << c.code << " " << std::string(c.url.begin(), c.url.end());
    }
}

// The page text is exact: the "&" in the query becomes "&amp;". Markup in the URL and in the error
// name comes out as text, so no script or img tag survives.
TEST(LoadError, PageShowsUrlTextAndCodeWithMarkupEscaped) {
    EXPECT_EQ(ErrorPageHtml(u"http://127.0.0.1:9/a?b=1&c=2", u"net::ERR_CONNECTION_REFUSED", -102),
              u"<html><body bgcolor=\"white\"><h2>Failed to load URL "
              u"http://127.0.0.1:9/a?b=1&amp;c=2 with error net::ERR_CONNECTION_REFUSED "
              u"(-102).</h2></body></html>");
    const std::u16string hostile = ErrorPageHtml(u"http://x/\"><script>alert(1)</script>",
                                                 u"<img src=x onerror=alert(2)>", -1);
    EXPECT_EQ(hostile.find(u"<script>"), std::u16string::npos);
    EXPECT_EQ(hostile.find(u"<img"), std::u16string::npos);
    EXPECT_NE(hostile.find(u"&lt;script&gt;alert(1)&lt;/script&gt;"), std::u16string::npos);
}

// The menu as label list; separators show as "-".
std::vector<std::u16string> Labels(const CefMenuModel& model) {
    std::vector<std::u16string> labels;
    for (const CefMenuModel::Item& item : model.items()) {
        labels.push_back(item.commandId == CefMenuModel::kSeparator ? u"-" : item.label);
    }
    return labels;
}

// The engine's default menu for the flags, then the program's rework of it.
CefMenuModel ProgramMenu(int typeFlags) {
    CefContextMenuParams params;
    params.typeFlags = typeFlags;
    CefMenuModel model;
    AppendEngineMenu(params, model);
    BuildProgramMenu(typeFlags, model);
    return model;
}

// Once the link flag is set, the menu is exactly open, separator, copy, whatever other flags are
// set.
TEST(ContextMenu, LinkGetsExactlyOpenSeparatorCopyWhateverElseIsSet) {
    for (int flags :
         {CM_TYPEFLAG_LINK, CM_TYPEFLAG_PAGE | CM_TYPEFLAG_LINK,
          CM_TYPEFLAG_PAGE | CM_TYPEFLAG_LINK | CM_TYPEFLAG_EDITABLE | CM_TYPEFLAG_SELECTION}) {
        const CefMenuModel model = ProgramMenu(flags);
        EXPECT_THAT(Labels(model), ElementsAre(u"在新标签页中打开(&T)", u"-", u"复制链接地址(&C)"))
            << flags;
        EXPECT_EQ(model.items()[0].commandId, MENU_ID_OPEN_IN_NEW_TAB);
        EXPECT_EQ(model.items()[2].commandId, MENU_ID_COPY_LINK_ADDRESS);
    }
}

TEST(ContextMenu, PageIsRelabelledAndGetsReloadStopAndDeveloperTools) {
    EXPECT_THAT(Labels(ProgramMenu(CM_TYPEFLAG_PAGE)),
                ElementsAre(u"后退", u"前进", u"-", u"查看源代码", u"-", u"刷新", u"强制刷新",
                            u"停止加载", u"-", u"开发者工具"));
}

TEST(ContextMenu, EditableEntriesAreRelabelled) {
    EXPECT_THAT(
        Labels(ProgramMenu(CM_TYPEFLAG_EDITABLE)),
        ElementsAre(u"撤销", u"重做", u"-", u"剪切", u"复制", u"粘贴", u"删除", u"-", u"全选"));
}

TEST(ContextMenu, PageAndEditableGetBoth) {
    EXPECT_THAT(Labels(ProgramMenu(CM_TYPEFLAG_PAGE | CM_TYPEFLAG_EDITABLE)),
                ElementsAre(u"撤销", u"重做", u"-", u"剪切", u"复制", u"粘贴", u"删除", u"-",
                            u"全选", u"-", u"刷新", u"强制刷新", u"停止加载", u"-", u"开发者工具"));
}

// Only what the model held is relabelled; the print item keeps its place with new text, and no
// engine entries appear that were not added.
TEST(ContextMenu, RelabellingLeavesAbsentItemsAbsent) {
    CefMenuModel model;
    model.AddItem(MENU_ID_PRINT, u"打印...");
    BuildProgramMenu(CM_TYPEFLAG_PAGE, model);
    EXPECT_THAT(Labels(model),
                ElementsAre(u"打印", u"-", u"刷新", u"强制刷新", u"停止加载", u"-", u"开发者工具"));
}

// The callback checks the caption on every call and collects the text; shown is cleared between
// cases.
class HandlerExecute : public ::testing::Test {
protected:
    std::vector<std::u16string> shown;
    CCEFV8HandlerEx handler{[this](const std::u16string& text, const std::u16string& caption) {
        EXPECT_EQ(caption, u"jsInvokeCPlusPlus");
        shown.push_back(text);
    }};
};

// With exactly two arguments the text is the function name with both arguments, non-strings shown
// as empty, and the result is 0. Any other count shows nothing and returns 2. Execute always
// returns true and sets no exception.
TEST_F(HandlerExecute, ArgumentCountDecidesBetweenBoxAndTwo) {
    struct Case {
        CefV8ValueList arguments;
        int result;
        std::vector<std::u16string> shown;
    };
    const Case cases[] = {
        {{std::u16string(u"a"), std::u16string(u"b")}, 0, {u"jsInvokeCPlusPlus(a,b)"}},
        {{1.0, 2.0}, 0, {u"jsInvokeCPlusPlus(,)"}},
        {{std::u16string(u"中文"), std::monostate()}, 0, {u"jsInvokeCPlusPlus(中文,)"}},
        {{}, 2, {}},
        {{std::u16string(u"a")}, 2, {}},
        {{std::u16string(u"a"), std::u16string(u"b"), std::u16string(u"c")}, 2, {}},
    };
    for (const Case& c : cases) {
        shown.clear();
        CefV8Value retval;
        std::u16string exception;
        EXPECT_TRUE(handler.Execute(u"jsInvokeCPlusPlus", c.arguments, retval, exception));
        EXPECT_EQ(retval, CefV8Value(c.result));
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(exception.empty());
    }
}

// A 600-character argument gives a text longer than 511, which is cut to 511 with the
// function-name prefix kept.
TEST_F(HandlerExecute, LongTextIsCutAt511Characters) {
    CefV8Value retval;
    std::u16string exception;
    handler.Execute(u"jsInvokeCPlusPlus", {std::u16string(600, u'x'), std::u16string(u"y")}, retval,
                    exception);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].size(), 511u);
    EXPECT_EQ(shown[0].substr(0, 18), u"jsInvokeCPlusPlus(");
}

TEST_F(HandlerExecute, OtherFunctionsAreNotHandled) {
    CefV8Value retval;
    std::u16string exception;
    EXPECT_FALSE(handler.Execute(u"other", {}, retval, exception));
    EXPECT_TRUE(shown.empty());
}

// myval starts as an empty string and accepts only strings. A number sets the exception and leaves
// the old value, and any other name is not handled by Get or Set.
TEST(Accessor, KeepsTextRejectsOtherTypesAndIgnoresOtherNames) {
    MyV8Accessor accessor;
    CefV8Value value;
    std::u16string exception;
    ASSERT_TRUE(accessor.Get(u"myval", value, exception));
    EXPECT_EQ(value, CefV8Value(std::u16string()));

    EXPECT_TRUE(accessor.Set(u"myval", std::u16string(u"x"), exception));
    EXPECT_TRUE(exception.empty());
    EXPECT_TRUE(accessor.Set(u"myval", 5.0, exception));
    EXPECT_EQ(exception, u"Invalid value type");
    accessor.Get(u"myval", value, exception);
    EXPECT_EQ(value, CefV8Value(std::u16string(u"x")));

    EXPECT_FALSE(accessor.Get(u"other", value, exception));
    EXPECT_FALSE(accessor.Set(u"other", std::u16string(u"y"), exception));
}

TEST(ExtensionScript, NativeDeclarationsCallTheBridgeAndTheRestStaysAsWritten) {
    // Pins the length of the sample extension code that the checks below cut into.
    EXPECT_EQ(std::u16string(kAppExtensionCode).size(), 171u);
    const QString script = ExtensionPageScript(u"v8/app", kAppExtensionCode);
    // Every native declaration is replaced by a function that forwards the extension name, the
    // function name and the arguments to the bridge.
    EXPECT_FALSE(script.contains(QStringLiteral("native function")));
    EXPECT_TRUE(script.contains(QStringLiteral(
        "function jsInvokeCPlusPlus() { return __pelloraNative(\"v8/app\", \"jsInvokeCPlusPlus\", "
        "arguments); }")));
    // In a function of its own, its variable handed to the page as a property of the window.
    EXPECT_TRUE(script.startsWith(QStringLiteral("(function () {\nvar app;if (!app)  app = {};")));
    EXPECT_TRUE(script.contains(QStringLiteral("return jsInvokeCPlusPlus(v1, v2);  };})();\n")));
    EXPECT_TRUE(script.endsWith(
        QStringLiteral("Object.defineProperty(window, \"app\", {value: app, writable: true, "
                       "configurable: true});\n})();")));
}

// A gesture noted at time t can be consumed once, up to and including t+5s. It is refused at 5001
// ms and at any time before t.
TEST(UserActivation, AGestureCountsForFiveSecondsAndOneAction) {
    using Clock = UserActivation::Clock;
    const Clock::time_point at = Clock::now();
    UserActivation activation;
    EXPECT_FALSE(activation.Consume(at)) << "none yet";
    activation.Note(at);
    EXPECT_TRUE(activation.Consume(at + std::chrono::seconds(5)));
    EXPECT_FALSE(activation.Consume(at + std::chrono::seconds(5))) << "used up";
    activation.Note(at);
    EXPECT_FALSE(activation.Consume(at + std::chrono::milliseconds(5001))) << "too old";
    activation.Note(at);
    EXPECT_FALSE(activation.Consume(at - std::chrono::seconds(1))) << "clock went back";
}

// The bridge runs the app's context hook for each new context. The gesture check uses
// std::exchange, so setting activated covers exactly one call.
class Bridge : public ::testing::Test {
protected:
    QString Context(const QString& origin) {
        return bridge.Dispatch(origin, QStringLiteral(R"({"op":"context"})"));
    }
    QString Access(const QString& origin, const QString& request) {
        return bridge.Dispatch(origin, request);
    }

    CCefClientApp app{nullptr};
    bool activated = false;
    ScriptBridge bridge{[this](CefV8Context& context) { app.OnContextCreated(context); },
                        [this] { return std::exchange(activated, false); }};
};

// Counts its calls; registered once for the whole program, as extensions are.
class CountingHandler : public CefV8Handler {
public:
    bool Execute(const std::u16string&, const CefV8ValueList&, CefV8Value& retval,
                 std::u16string&) override {
        retval = ++calls;
        return true;
    }
    int calls = 0;
};

TEST_F(Bridge, ExtensionFunctionsRunOnlyOnAGestureAndUseItUp) {
    // Static, so the single handler registered for the whole process stays alive.
    static const auto handler = std::make_shared<CountingHandler>();
    CefRegisterExtension(u"test/gesture", u"native function poke();", handler);
    const QString origin = QStringLiteral("http://127.0.0.1:1");
    const QString call =
        QStringLiteral(R"({"op":"call","ext":"test/gesture","fn":"poke","args":[]})");
    // No gesture gives "{}"; the gesture allows one call; the next call is refused again, so the
    // handler ran once.
    EXPECT_EQ(Access(origin, call), "{}");
    activated = true;
    EXPECT_EQ(Access(origin, call), R"({"v":1})");
    EXPECT_EQ(Access(origin, call), "{}");
    EXPECT_EQ(handler->calls, 1);
    // Values need none.
    Context(origin);
    EXPECT_EQ(Access(origin, R"({"op":"get","ctx":1,"obj":0,"name":"myval"})"), R"({"v":""})");
}

// The first context gets id 1 and lists the sample globals. Its object 0's myval behaves like the
// accessor: text is kept, and a number gets an error answer.
TEST_F(Bridge, ContextCarriesTheSampleValuesAndItsAccessorKeepsText) {
    const QString origin = QStringLiteral("http://127.0.0.1:1");
    EXPECT_EQ(Context(origin),
              QStringLiteral(R"({"v":{"globals":[{"name":"jsValue","value":"C++ created Value!"},)"
                             R"({"name":"myobject","object":0,"properties":["myval"]}],"id":1}})"));
    EXPECT_EQ(Access(origin, R"({"op":"get","ctx":1,"obj":0,"name":"myval"})"), R"({"v":""})");
    EXPECT_EQ(Access(origin, R"({"op":"set","ctx":1,"obj":0,"name":"myval","value":"x"})"), "{}");
    EXPECT_EQ(Access(origin, R"({"op":"set","ctx":1,"obj":0,"name":"myval","value":1})"),
              R"({"e":"Invalid value type"})");
    EXPECT_EQ(Access(origin, R"({"op":"get","ctx":1,"obj":0,"name":"myval"})"), R"({"v":"x"})");
}

// Malformed JSON, wrong field types, unknown operations, ids or names and an unknown extension all
// answer "{}". So does a valid request from a different origin.
TEST_F(Bridge, HostileOrStrayRequestsGetNoAnswer) {
    const QString origin = QStringLiteral("http://127.0.0.1:1");
    Context(origin);
    const char* requests[] = {
        "",
        "not json",
        "[1,2]",
        R"({"op":5})",
        R"({"op":"delete"})",
        R"({"op":"get","ctx":"1","obj":0,"name":"myval"})",
        R"({"op":"get","ctx":2,"obj":0,"name":"myval"})",
        R"({"op":"get","ctx":1,"obj":7,"name":"myval"})",
        R"({"op":"get","ctx":1,"obj":-1,"name":"myval"})",
        R"({"op":"get","ctx":1,"obj":0,"name":"other"})",
        R"({"op":"call","ext":"v8/none","fn":"jsInvokeCPlusPlus","args":[]})",
    };
    for (const char* request : requests) {
        EXPECT_EQ(Access(origin, QString::fromUtf8(request)), "{}") << request;
    }
    // Another origin does not reach this origin's contexts.
    EXPECT_EQ(Access(QStringLiteral("http://127.0.0.1:2"),
                     R"({"op":"get","ctx":1,"obj":0,"name":"myval"})"),
              "{}");
}

// kMaxContexts + 1 contexts are made with ids 1 to kMaxContexts + 1. Only id 1, the oldest, is
// dropped; id 2 and the newest still answer.
TEST_F(Bridge, OldestContextGoesBeyondTheLimit) {
    const QString origin = QStringLiteral("http://127.0.0.1:1");
    for (size_t i = 0; i <= ScriptBridge::kMaxContexts; ++i) Context(origin);
    EXPECT_EQ(Access(origin, R"({"op":"get","ctx":1,"obj":0,"name":"myval"})"), "{}");
    EXPECT_EQ(Access(origin, R"({"op":"get","ctx":2,"obj":0,"name":"myval"})"), R"({"v":""})");
    const QString last = QString::number(ScriptBridge::kMaxContexts + 1);
    EXPECT_EQ(
        Access(origin, QStringLiteral(R"({"op":"get","ctx":%1,"obj":0,"name":"myval"})").arg(last)),
        R"({"v":""})");
}

}  // namespace
