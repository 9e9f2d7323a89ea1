// Stands in for a started program such as the update installer: writes its
// arguments, one a line, beside itself as "<its own path>.args", and then
// whether it leads a session of its own (POSIX) or has no console (Windows).
#include <cstdio>
#include <fstream>
#include <string>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

int main(int argc, char** argv)
{
    const std::string out = std::string(argv[0]) + ".args";
    {
        std::ofstream f(out + ".tmp", std::ios::binary);
        for (int i = 1; i < argc; ++i)
            f << argv[i] << '\n';
#ifdef _WIN32
        f << "console=" << (GetConsoleWindow() ? "yes" : "no") << '\n';
#else
        f << "session-leader=" << (getsid(0) == getpid() ? "yes" : "no") << '\n';
#endif
    }
    std::rename((out + ".tmp").c_str(), out.c_str());
    return 0;
}
