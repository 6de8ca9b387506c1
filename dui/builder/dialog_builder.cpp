/*
 * Builds a control tree from skin XML, which is given either inline or as the name of a skin file
 * held by the resource manager. Create fetches the bytes and passes them to a Parser. Its Run
 * walks the elements: Window, Font and Default configure the paint manager, and any other element
 * becomes a control through Element. Element resolves the class, applies defaults and attributes,
 * recurses into children and attaches the finished control to its parent container. Problems are
 * printed to stderr and the offending element is skipped, so a partial tree can be returned.
 */
#include "dui/builder/dialog_builder.h"

#include <QByteArray>
#include <QXmlStreamReader>
#include <cstdio>
#include <functional>
#include <map>

#include "dui/controls/button_ui.h"
#include "dui/controls/container_ui.h"
#include "dui/controls/control_ui.h"
#include "dui/controls/edit_ui.h"
#include "dui/controls/horizontal_layout_ui.h"
#include "dui/controls/internal/attribute_parse.h"
#include "dui/controls/label_ui.h"
#include "dui/controls/list_header_ui.h"
#include "dui/controls/list_text_element_ui.h"
#include "dui/controls/list_ui.h"
#include "dui/controls/option_ui.h"
#include "dui/controls/paint_manager_ui.h"
#include "dui/controls/progress_ui.h"
#include "dui/controls/rich_edit_ui.h"
#include "dui/controls/ring_ui.h"
#include "dui/controls/vertical_layout_ui.h"
#include "dui/resources/resource_manager.h"

namespace {

// Far beyond any real skin; keeps a hostile file from exhausting the stack.
constexpr int kMaxDepth = 200;

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

class Parser {
public:
    Parser(const QString& source, IDialogBuilderCallback* callback, CPaintManagerUI* manager)
        : m_source(source), m_callback(callback), m_manager(manager) {}

    // first holds the first control built. With a null parent the loop stops after the first
    // control element, even one that failed to build (null), so any later root elements are
    // ignored. With a parent, every top-level control is built and attached, and the first one is
    // returned.
    CControlUI* Run(const QByteArray& content, CControlUI* parent) {
        QXmlStreamReader reader(content);
        CControlUI* first = nullptr;
        while (!reader.atEnd()) {
            reader.readNext();
            if (!reader.isStartElement()) continue;
            QString name = reader.name().toString();
            if (name == QLatin1String("Window")) {
                // Window is not skipped, so its children stay in the stream and later iterations
                // read them as top-level elements. That is how controls nested inside Window get
                // built.
                ApplyWindowAttributes(reader.attributes());
                continue;
            }
            if (name == QLatin1String("Font")) {
                AddFont(reader.attributes());
                reader.skipCurrentElement();
                continue;
            }
            if (name == QLatin1String("Default")) {
                AddDefault(reader.attributes());
                reader.skipCurrentElement();
                continue;
            }
            CControlUI* control = Element(reader, parent);
            if (!first) first = control;
            if (!parent) break;
        }
        // A parse error does not discard what was already built; the partial tree is still
        // returned.
        if (reader.hasError()) {
            std::fprintf(stderr, "skin: %s line %lld column %lld: %s\n", Utf8(m_source).c_str(),
                         reader.lineNumber(), reader.columnNumber(),
                         Utf8(reader.errorString()).c_str());
        }
        return first;
    }

private:
    // Reads one control element and everything under it; the reader ends on its end tag.
    CControlUI* Element(QXmlStreamReader& reader, CControlUI* parent, int depth = 0) {
        std::u16string className = reader.name().toString().toStdU16String();
        // depth restarts at 0 for each element Run hands over, so at most 201 levels are built; a
        // deeper subtree is skipped whole.
        if (depth > kMaxDepth) {
            std::fprintf(stderr, "skin: %s line %lld: controls nested deeper than %d\n",
                         Utf8(m_source).c_str(), reader.lineNumber(), kMaxDepth);
            reader.skipCurrentElement();
            return nullptr;
        }
        CControlUI* control = CDialogBuilder::CreateStandardControl(className);
        // The standard table wins: the callback is asked only about names missing from it, so it
        // cannot replace, for example, "Button".
        if (!control && m_callback) control = m_callback->CreateControl(className);
        if (!control) {
            std::fprintf(stderr, "skin: %s line %lld: unknown control class \"%s\"\n",
                         Utf8(m_source).c_str(), reader.lineNumber(),
                         Utf8(reader.name().toString()).c_str());
            reader.skipCurrentElement();
            return nullptr;
        }
        // Defaults are applied before the element's own attributes, so explicit attributes
        // override them. Only Default elements read earlier in the stream have any effect.
        if (m_manager) {
            std::u16string defaults = m_manager->GetDefaultAttributeList(className);
            if (!defaults.empty()) control->ApplyAttributeList(defaults);
        }
        auto* query = dynamic_cast<IQueryControlText*>(m_callback);
        for (const QXmlStreamAttribute& attribute : reader.attributes()) {
            std::u16string name = attribute.name().toString().toStdU16String();
            std::u16string value = attribute.value().toString().toStdU16String();
            // textid is resolved through the callback only when the callback implements
            // IQueryControlText; otherwise it reaches SetAttribute like any other attribute.
            if (name == u"textid" && query) {
                control->SetText(query->QueryControlText(value, className));
            } else {
                control->SetAttribute(name, value);
            }
        }
        auto* container = static_cast<CContainerUI*>(control->GetInterface(u"Container"));
        while (reader.readNextStartElement()) {
            // A control that cannot hold children is still kept; only its child elements are
            // reported and skipped.
            if (!container) {
                std::fprintf(stderr, "skin: %s line %lld: %s cannot hold other controls\n",
                             Utf8(m_source).c_str(), reader.lineNumber(),
                             Utf8(QString::fromStdU16String(className)).c_str());
                reader.skipCurrentElement();
                continue;
            }
            Element(reader, container, depth + 1);
        }
        // The control is attached after its children, so the subtree is complete when added. It is
        // added only if the parent answers the "Container" interface.
        if (parent) {
            auto* holder = static_cast<CContainerUI*>(parent->GetInterface(u"Container"));
            if (holder) holder->Add(control);
        }
        return control;
    }

    void ApplyWindowAttributes(const QXmlStreamAttributes& attributes) {
        if (!m_manager) return;
        for (const QXmlStreamAttribute& attribute : attributes) {
            m_manager->SetWindowAttribute(attribute.name().toString().toStdU16String(),
                                          attribute.value().toString().toStdU16String());
        }
    }

    void AddFont(const QXmlStreamAttributes& attributes) {
        if (!m_manager) return;
        auto text = [&](const char* key) {
            return attributes.value(QLatin1String(key)).toString().toStdU16String();
        };
        auto flag = [&](const char* key) {
            bool value = false;
            dui::ParseBool(text(key), &value);
            return value;
        };
        int id = -1;
        int size = 12;
        dui::ParseInt(text("id"), &id);
        dui::ParseInt(text("size"), &size);
        m_manager->AddFont(id, text("name"), size, flag("bold"), flag("underline"), flag("italic"),
                           flag("default"));
    }

    void AddDefault(const QXmlStreamAttributes& attributes) {
        if (!m_manager) return;
        m_manager->AddDefaultAttributeList(
            attributes.value(QLatin1String("name")).toString().toStdU16String(),
            attributes.value(QLatin1String("value")).toString().toStdU16String());
    }

    QString m_source;
    IDialogBuilderCallback* m_callback;
    CPaintManagerUI* m_manager;
};

}  // namespace

CControlUI* CDialogBuilder::CreateStandardControl(const std::u16string& className) {
    // Built once, on the first call. "List" and "ListEx" both create CListUI, and every match
    // allocates a new control.
    static const std::map<std::u16string, std::function<CControlUI*()>> factories = {
        {u"Control", [] { return new CControlUI; }},
        {u"Container", [] { return new CContainerUI; }},
        {u"VerticalLayout", [] { return new CVerticalLayoutUI; }},
        {u"HorizontalLayout", [] { return new CHorizontalLayoutUI; }},
        {u"Label", [] { return new CLabelUI; }},
        {u"Button", [] { return new CButtonUI; }},
        {u"Option", [] { return new COptionUI; }},
        {u"Ring", [] { return new CRingUI; }},
        {u"Edit", [] { return new CEditUI; }},
        {u"RichEdit", [] { return new CRichEditUI; }},
        {u"Progress", [] { return new CProgressUI; }},
        {u"List", [] { return new CListUI; }},
        {u"ListEx", [] { return new CListUI; }},
        {u"ListHeader", [] { return new CListHeaderUI; }},
        {u"ListHeaderItem", [] { return new CListHeaderItemUI; }},
        {u"ListTextElement", [] { return new CListTextElementUI; }},
    };
    auto it = factories.find(className);
    return it == factories.end() ? nullptr : it->second();
}

CControlUI* CDialogBuilder::Create(const std::u16string& xml, const std::u16string&,
                                   IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                   CControlUI* parent) {
    QByteArray content;
    QString source = QString::fromStdU16String(xml);
    // Text starting with '<' is the XML itself: u"<Button/>" is parsed directly and named "(inline
    // skin)" in messages. Anything else, including an empty string, is looked up as a file name.
    // The second parameter is unused.
    if (!xml.empty() && xml.front() == u'<') {
        content = source.toUtf8();
        source = QStringLiteral("(inline skin)");
    } else if (!CResourceManager::GetInstance()->GetFile(xml, &content)) {
        std::fprintf(stderr, "skin: \"%s\" is not among the skin files\n", Utf8(source).c_str());
        return nullptr;
    }
    return Parser(source, callback, manager).Run(content, parent);
}
