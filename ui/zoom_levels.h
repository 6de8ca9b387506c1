#pragma once
// Page zoom: the usual steps from 25 % to 500 %, and the zoom of each site (host), kept in a
// file of the data directory so that it holds across restarts. Free of windows and the engine.
#include <map>
#include <string>

// The step after (or, zooming out, before) `percent`; the end steps stay where they are.
int NextZoomStep(int percent, bool zoomIn);
// The percent in the steps' range, 100 for anything that is no sensible zoom.
int ClampZoom(int percent);

class CZoomStore {
public:
    // Reads the file ("<host>=<percent>" lines); a missing or broken file is an empty store.
    explicit CZoomStore(std::u16string path);

    // The site's zoom; 100 when none was set.
    int Get(const std::u16string& host) const;
    // Remembers the site's zoom (100 forgets it) and writes the file whole, at once.
    void Set(const std::u16string& host, int percent);

private:
    std::u16string path_;
    std::map<std::u16string, int> percents_;
};
