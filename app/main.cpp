/*
 * Hands the command line to runCommandLine with startDesktop, which makes the QApplication before
 * prepare() readies the program directory.
 */
#include "command_line.h"
#include "desktop_mode.h"

#include <QApplication>

namespace {

int startDesktop(int& argc, char** argv, const std::function<QString()>& prepare)
{
    QApplication app(argc, argv);
    return quorlin::runDesktop(prepare());
}

} // namespace

int main(int argc, char* argv[])
{
    return quorlin::runCommandLine(argc, argv, &startDesktop);
}
