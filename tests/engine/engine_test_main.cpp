/*
 * Hands the whole process to EngineTestMain, which never returns to main.
 */
#include "tests/engine/engine_test_support.h"

int main(int argc, char** argv) { EngineTestMain(argc, argv); }
