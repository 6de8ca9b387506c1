#pragma once
// Where skin files and images come from: the embedded skin archive or a folder on disk.
// One per process, set up during start-up on the UI thread.
#include <QByteArray>
#include <QPixmap>
#include <map>
#include <set>
#include <string>

#include "dui/resources/zip_archive.h"

// Resource types, as start-up names them.
constexpr int UILIB_FILE = 1;
constexpr int UILIB_ZIP = 2;
constexpr int UILIB_RESOURCE = 3;
constexpr int UILIB_ZIPRESOURCE = 4;

class CResourceManager {
public:
    static CResourceManager* GetInstance();

    void SetResourceType(int type) { m_type = type; }
    int GetResourceType() const { return m_type; }
    // The folder that file-based skins are read from, ending with "/".
    void SetResourcePath(const std::u16string& path);
    const std::u16string& GetResourcePath() const { return m_path; }
    // Takes a copy of the archive's content; false when it is not a readable archive.
    bool SetResourceZip(const void* data, size_t size, const std::u16string& password);

    // Reads a resource index ("<Res><Image name='id' file='path'/></Res>") that lets skins name
    // images by id. A missing index changes nothing.
    bool LoadResource(const std::u16string& xml, const char16_t* type = nullptr);

    // A skin file from the archive, or from the resource folder when no archive is set.
    bool GetFile(const std::u16string& name, QByteArray* content) const;
    // A decoded image, kept for the rest of the run; null when it is missing or unreadable,
    // which is reported once per name on standard error. UI thread only.
    const QPixmap* GetImage(const std::u16string& name);

private:
    int m_type = UILIB_FILE;
    std::u16string m_path;
    dui::ZipArchive m_archive;
    bool m_hasArchive = false;
    std::map<std::u16string, std::u16string> m_imageIds;
    std::map<QString, QPixmap> m_images;
    std::set<QString> m_missing;
};

// Hands the skin archive embedded as resource `id` ("ZIPRES") to the toolkit, with the
// program's folder as the place of files outside it. A missing or empty resource hands over
// nothing and returns false; the windows then come up without their skin.
bool LoadSkinResource(int id);
