/*
 * Holds where skin files come from, either a folder or an in-memory zip archive, and caches the
 * images read from there. LoadResource fills a name-to-file map from <Image> elements. GetImage
 * resolves a name through that map, reads through GetFile and remembers both decoded images and
 * failures. LoadSkinResource points the manager at a zip embedded in the program.
 */
#include "dui/resources/resource_manager.h"

#include <QFile>
#include <QImage>
#include <QXmlStreamReader>
#include <cstdio>

#include "dui/core/resources.h"
#include "dui/resources/application_ui.h"

CResourceManager* CResourceManager::GetInstance() {
    static CResourceManager manager;
    return &manager;
}

void CResourceManager::SetResourcePath(const std::u16string& path) {
    m_path = path;
    // Adds a trailing slash so names can be appended: "skin" becomes "skin/", and an empty path
    // stays empty.
    if (!m_path.empty() && m_path.back() != u'/') m_path += u'/';
}

bool CResourceManager::SetResourceZip(const void* data, size_t size,
                                      const std::u16string& password) {
    m_hasArchive = data && size > 0 &&
                   m_archive.Open(data, size, QString::fromStdU16String(password).toStdString());
    // Both caches are emptied because a name may now resolve to other bytes.
    m_images.clear();
    m_missing.clear();
    return m_hasArchive;
}

bool CResourceManager::LoadResource(const std::u16string& xml, const char16_t*) {
    QByteArray content;
    if (!GetFile(xml, &content)) return false;
    QXmlStreamReader reader(content);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("Image")) {
            auto attributes = reader.attributes();
            // A later <Image> with the same name overwrites the earlier file; entries read before
            // a parse error stay in the map.
            m_imageIds[attributes.value(QLatin1String("name")).toString().toStdU16String()] =
                attributes.value(QLatin1String("file")).toString().toStdU16String();
        }
    }
    if (reader.hasError()) {
        std::fprintf(stderr, "skin: %s line %lld: %s\n",
                     QString::fromStdU16String(xml).toLocal8Bit().constData(), reader.lineNumber(),
                     qPrintable(reader.errorString()));
        return false;
    }
    return true;
}

bool CResourceManager::GetFile(const std::u16string& name, QByteArray* content) const {
    QString entry = QString::fromStdU16String(name);
    // The archive is read only when one is open and the type asks for it; otherwise the file is
    // read from the resource path.
    if (m_hasArchive && (m_type == UILIB_ZIP || m_type == UILIB_ZIPRESOURCE)) {
        return m_archive.Read(entry, content);
    }
    QFile file(QString::fromStdU16String(m_path) + entry);
    if (!file.open(QIODevice::ReadOnly)) return false;
    *content = file.readAll();
    return true;
}

const QPixmap* CResourceManager::GetImage(const std::u16string& name) {
    if (name.empty()) return nullptr;
    auto id = m_imageIds.find(name);
    const std::u16string& file = id == m_imageIds.end() ? name : id->second;
    QString key = dui::ZipArchive::NormalName(QString::fromStdU16String(file));
    auto it = m_images.find(key);
    if (it != m_images.end()) return &it->second;
    // A failed image is remembered, so it is read and reported only once per normalized name.
    if (m_missing.count(key)) return nullptr;
    QByteArray bytes;
    QImage image;
    if (!GetFile(file, &bytes) || !image.loadFromData(bytes)) {
        m_missing.insert(key);
        std::fprintf(stderr, "skin: image \"%s\" is missing or unreadable\n", qPrintable(key));
        return nullptr;
    }
    return &m_images.emplace(key, QPixmap::fromImage(image)).first->second;
}

bool LoadSkinResource(int id) {
    // The type is set first, so GetFile reads from the archive once SetResourceZip has opened it.
    CApplicationUI::SetResourceType(UILIB_ZIPRESOURCE);
    CApplicationUI::SetResourcePath(CApplicationUI::GetInstancePath());
    ResourceData skin;
    if (!FindResource(CApplicationUI::GetResourceDll(), id, u"ZIPRES", &skin) || skin.size == 0)
        return false;
    CApplicationUI::SetResourceZip(skin.data, skin.size);
    // The archive holds no resource index; asking for one changes nothing.
    CResourceManager::GetInstance()->LoadResource(u"res.xml");
    return true;
}
