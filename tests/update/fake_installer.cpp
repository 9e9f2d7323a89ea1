// Stands in for the update installer: writes its arguments, one a line,
// beside itself as "<its own name>.args", and whether it leads a session
// of its own.
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    const std::string out = std::string(argv[0]) + ".args";
    {
        std::ofstream f(out + ".tmp", std::ios::binary);
        for (int i = 1; i < argc; ++i)
            f << argv[i] << '\n';
        f << "session-leader=" << (getsid(0) == getpid() ? "yes" : "no") << '\n';
    }
    std::rename((out + ".tmp").c_str(), out.c_str());
    return 0;
}
