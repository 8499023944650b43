// Writes the tests' sample Blu-ray folder (BDMV with sparse stream files) into the folder named on the
// command line, for trying the inspector by hand.
#include "BluRayFolderWriter.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    try {
        Pallesk::Testing::BluRayFolderWriter(QString::fromLocal8Bit(argv[1])).writeSampleDisc();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
