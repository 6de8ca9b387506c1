/*
 * Holds the registry of script extensions, builds the script that each document runs first, and
 * answers that script's requests on the native side. The bootstrap captures window.prompt and
 * JSON, asks for a context, and installs the context's plain values and accessor-backed objects as
 * window globals. Rewritten extension code calls native functions through one non-writable window
 * function. Every request is JSON sent as a tagged prompt; Dispatch decodes it and runs the
 * extension handler or accessor. Reply encodes the result as {"v":…} or {"e":…}, which the
 * bootstrap returns or throws.
 */
#include "engine/script_bridge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <vector>

const char16_t kBridgePromptTag[] = u"pellora:native-bridge";

namespace {

constexpr char16_t kBridgeFunction[] = u"__pelloraNative";

// Registered extensions stay in a static list for the whole run, and CefRegisterExtension keeps
// their names unique.
struct Extension {
    std::u16string name;
    std::u16string code;
    std::shared_ptr<CefV8Handler> handler;
};

std::vector<Extension>& Extensions() {
    static std::vector<Extension> extensions;
    return extensions;
}

const Extension* FindExtension(const std::u16string& name) {
    for (const Extension& extension : Extensions()) {
        if (extension.name == name) return &extension;
    }
    return nullptr;
}

// %1 the prompt tag, %2 the global bridge function that extension code calls.
constexpr char16_t kBootstrap[] =
    uR"JS((function () {
  'use strict';
  const ask = window.prompt.bind(window);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const define = Object.defineProperty;
  function wire(value) {
    const type = typeof value;
    return type === 'string' || type === 'number' || type === 'boolean' ? value : null;
  }
  function send(request) {
    const answer = ask('%1', stringify(request));
    if (typeof answer !== 'string') return undefined;
    const reply = parse(answer);
    if (typeof reply.e === 'string') throw new Error(reply.e);
    return reply.v;
  }
  define(window, '%2', {value: function (ext, fn, args) {
    const list = [];
    for (let i = 0; i < args.length; ++i) list[i] = wire(args[i]);
    return send({op: 'call', ext: ext, fn: fn, args: list});
  }});
  const context = send({op: 'context'});
  if (!context) return;
  const globals = context.globals;
  for (let i = 0; i < globals.length; ++i) {
    const global = globals[i];
    if (global.object === undefined) {
      window[global.name] = global.value;
      continue;
    }
    const object = {};
    for (let j = 0; j < global.properties.length; ++j) {
      const name = global.properties[j];
      define(object, name, {
        get: function () {
          return send({op: 'get', ctx: context.id, obj: global.object, name: name});
        },
        set: function (value) {
          send({op: 'set', ctx: context.id, obj: global.object, name: name, value: wire(value)});
        },
        enumerable: true,
        configurable: true
      });
    }
    window[global.name] = object;
  }
})();
)JS";

// Returns a JSON string literal for text: the array ["a\"b"] without its brackets gives "a\"b",
// with quotes and escapes, ready to paste into script.
QString Quoted(const QString& text) {
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

CefV8Value FromJson(const QJsonValue& value) {
    // Only strings, booleans and numbers cross the bridge. Null, arrays and objects become the
    // empty value, matching wire() in the bootstrap, which sends any other type as null.
    if (value.isString()) return value.toString().toStdU16String();
    if (value.isBool()) return value.toBool();
    if (value.isDouble()) return value.toDouble();
    return std::monostate();
}

QJsonValue ToJson(const CefV8Value& value) {
    if (const auto* text = std::get_if<std::u16string>(&value)) {
        return QString::fromStdU16String(*text);
    }
    if (const auto* flag = std::get_if<bool>(&value)) return *flag;
    // An int stays an integer in JSON. Any other kind, including the empty value, yields
    // Undefined, which Reply leaves out.
    if (const auto* number = std::get_if<int>(&value)) return *number;
    if (const auto* number = std::get_if<double>(&value)) return *number;
    return QJsonValue::Undefined;
}

QString Reply(bool handled, const CefV8Value& value, const std::u16string& exception) {
    QJsonObject reply;
    // An exception takes precedence over a value. A handled int 3 gives {"v":3}, while an
    // unhandled request without an exception gives {}, which the bootstrap returns as undefined.
    if (!exception.empty()) {
        reply.insert(u"e", QString::fromStdU16String(exception));
    } else if (handled) {
        const QJsonValue json = ToJson(value);
        if (!json.isUndefined()) reply.insert(u"v", json);
    }
    return QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

// This is the answer for anything the bridge refuses or does not recognise, and script sees it as
// undefined.
const QString kNoAnswer = QStringLiteral("{}");

}  // namespace

bool CefRegisterExtension(const std::u16string& name, const std::u16string& code,
                          std::shared_ptr<CefV8Handler> handler) {
    // The first registration of a name wins, and a later one with the same name changes nothing.
    if (FindExtension(name)) return false;
    Extensions().push_back(Extension{name, code, std::move(handler)});
    return true;
}

QString ExtensionPageScript(const std::u16string& name, const std::u16string& code) {
    static const QRegularExpression nativeDeclaration(
        QStringLiteral(R"(native\s+function\s+([A-Za-z_$][\w$]*)\s*\(\s*\)\s*;)"));
    static const QRegularExpression varDeclaration(QStringLiteral(R"(\bvar\s+([A-Za-z_$][\w$]*))"));
    QString script = QString::fromStdU16String(code);
    const QString extension = Quoted(QString::fromStdU16String(name));
    // Each native declaration becomes a forwarding function: "native function f();" in extension
    // "ext" becomes a function f that returns kBridgeFunction("ext", "f", arguments). Only empty
    // parentheses match.
    script.replace(nativeDeclaration, QStringLiteral("function \\1() { return %1(%2, \"\\1\", "
                                                     "arguments); }")
                                          .arg(QString::fromUtf16(kBridgeFunction), extension));
    // The code runs in a function of its own and hands its variables to the page as plain
    // properties of the window: a var of the page's global scope would make a page that
    // declares the same name with let or const fail to run at all.
    QString exports;
    // Every var NAME the pattern finds in the rewritten code is exported as a writable,
    // configurable window property. The export runs after the code, so it takes the value the code
    // left.
    for (const QRegularExpressionMatch& match : varDeclaration.globalMatch(script)) {
        const QString variable = match.captured(1);
        exports += QStringLiteral(
                       "Object.defineProperty(window, %1, {value: %2, writable: true, "
                       "configurable: true});\n")
                       .arg(Quoted(variable), variable);
    }
    return QStringLiteral("(function () {\n%1\n%2})();").arg(script, exports);
}

QString PageBridgeScript() {
    QString script =
        QString::fromUtf16(kBootstrap)
            .arg(QString::fromUtf16(kBridgePromptTag), QString::fromUtf16(kBridgeFunction));
    for (const Extension& extension : Extensions()) {
        script += ExtensionPageScript(extension.name, extension.code) + u'\n';
    }
    return script;
}

ScriptBridge::ScriptBridge(ContextCreated onContextCreated, UserActivated userActivated)
    : onContextCreated_(std::move(onContextCreated)), userActivated_(std::move(userActivated)) {}

QString ScriptBridge::Dispatch(const QString& origin, const QString& request) {
    const QJsonDocument document = QJsonDocument::fromJson(request.toUtf8());
    if (!document.isObject()) return kNoAnswer;
    const QJsonObject message = document.object();
    const QString op = message.value(u"op").toString();
    if (op == u"context") return CreateContext(origin);

    CefV8Value retval;
    std::u16string exception;
    if (op == u"call") {
        const Extension* extension =
            FindExtension(message.value(u"ext").toString().toStdU16String());
        // The gesture is checked only after the extension is found, so a request naming an unknown
        // extension does not use it up. Without a gesture, the call gets no answer.
        if (!extension || !userActivated_()) return kNoAnswer;
        CefV8ValueList arguments;
        for (const QJsonValue& argument : message.value(u"args").toArray()) {
            arguments.push_back(FromJson(argument));
        }
        const bool handled = extension->handler->Execute(
            message.value(u"fn").toString().toStdU16String(), arguments, retval, exception);
        return Reply(handled, retval, exception);
    }

    // The key includes the requester's origin, so guessing another origin's id finds nothing. A
    // missing ctx reads as 0, which no context has because ids start at 1.
    const CefV8Context* context = FindContext(origin, message.value(u"ctx").toInt());
    CefV8Accessor* accessor =
        context ? context->accessor(message.value(u"obj").toInt(-1)) : nullptr;
    if (!accessor) return kNoAnswer;
    const std::u16string name = message.value(u"name").toString().toStdU16String();
    if (op == u"get") {
        const bool handled = accessor->Get(name, retval, exception);
        return Reply(handled, retval, exception);
    }
    if (op == u"set") {
        const bool handled = accessor->Set(name, FromJson(message.value(u"value")), exception);
        // A set returns no value; only an exception, such as a non-string for myval, comes back to
        // the script.
        return Reply(handled, std::monostate(), exception);
    }
    return kNoAnswer;
}

QString ScriptBridge::CreateContext(const QString& origin) {
    auto context = std::make_unique<CefV8Context>();
    // The callback fills the new context's globals before they are listed for the page.
    onContextCreated_(*context);
    QJsonArray globals;
    for (const CefV8Context::Global& global : context->globals()) {
        QJsonObject entry{{QStringLiteral("name"), QString::fromStdU16String(global.name)}};
        // A negative accessorObject marks a plain value, which is copied once. Otherwise only the
        // object index and property names are sent, and the page's getters and setters call back
        // with get and set.
        if (global.accessorObject < 0) {
            entry.insert(u"value", ToJson(global.value));
        } else {
            QJsonArray properties;
            for (const std::u16string& property : global.properties) {
                properties.append(QString::fromStdU16String(property));
            }
            entry.insert(u"object", global.accessorObject);
            entry.insert(u"properties", properties);
        }
        globals.append(entry);
    }
    // Ids count up per bridge and are never reused, so an evicted context's id finds nothing.
    const int id = ++lastContextId_;
    contexts_[{origin, id}] = std::move(context);
    creationOrder_.emplace_back(origin, id);
    // With kMaxContexts at 4096, creating the 4097th context removes the first one, and that
    // context's accessors then answer {}.
    if (creationOrder_.size() > kMaxContexts) {
        contexts_.erase(creationOrder_.front());
        creationOrder_.pop_front();
    }
    const QJsonObject value{{QStringLiteral("id"), id}, {QStringLiteral("globals"), globals}};
    const QJsonObject reply{{QStringLiteral("v"), value}};
    return QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

CefV8Context* ScriptBridge::FindContext(const QString& origin, int id) const {
    const auto found = contexts_.find({origin, id});
    return found == contexts_.end() ? nullptr : found->second.get();
}
