#include "command_line.h"
#include "desktop_mode.h"

#include <QApplication>

namespace {

int startDesktop(int& argc, char** argv, const QString& programDir,
                 const std::function<void()>& prepare)
{
    QApplication app(argc, argv);
    prepare();
    return quorlin::runDesktop(programDir);
}

} // namespace

int main(int argc, char* argv[])
{
    return quorlin::runCommandLine(argc, argv, &startDesktop);
}
