#pragma once
// The browser's skin: the archive embedded in the program as resource 103.

// Hands the archive to the toolkit and loads its resource list; without an archive the windows
// come up plain. After the application object exists.
void LoadBrowserSkin();
