/*
 * Hands everything, engine sub-process runs included, to BrowserMain.
 */
#include "app/browser_entry.h"

int main(int argc, char** argv) { return BrowserMain(argc, argv); }
