// The program's own entry, linked with the first-frame exit.
#include "app/program.h"

int main(int argc, char** argv)
{
    return verdolina::app::process_main(argc, argv);
}
