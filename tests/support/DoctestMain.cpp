/*
 * Runs doctest with its command-line options after installing the crash-ending filter.
 */
#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>

#include "CrashReport.h"

int main(int argc, char** argv) {
    EndOnCrash(argc > 0 && argv[0] ? argv[0] : "test program");
    return doctest::Context(argc, argv).run();
}
