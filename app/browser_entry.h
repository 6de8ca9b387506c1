#pragma once

// The browser's whole run; returns only on the early paths, otherwise ends the process.
int BrowserMain(int argc, char** argv);
