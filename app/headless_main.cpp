#include "command_line.h"

// The engine alone, for a box wired to the amplifier: no widget or GUI library is linked.
int main(int argc, char* argv[])
{
    return quorlin::runCommandLine(argc, argv, nullptr);
}
