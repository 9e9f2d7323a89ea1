// The executable's entry: the program, ended with its status.
#include "app/program.h"

int main(int argc, char** argv)
{
    return verdolina::app::process_main(argc, argv);
}
