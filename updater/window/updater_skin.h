#pragma once

// Hands the skin archive embedded as resource 105 ("ZIPRES") to the toolkit. A missing or
// empty resource hands over nothing; the window then comes up without its skin.
void LoadUpdaterSkin();
