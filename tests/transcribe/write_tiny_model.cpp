// Writes the tests' tiny Whisper model into a folder, for a check that runs
// the whole installed program outside the test binaries (the Windows
// package's transcription under Wine, served from a loopback mirror).
#include "tiny_whisper.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: write_tiny_model FOLDER\n";
        return 2;
    }
    tiny_whisper::write(argv[1]);
    return 0;
}
