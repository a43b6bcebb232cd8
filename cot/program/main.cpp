// gencot: the transport-of-goods file program.
#include "cot/GENCOT.h"

#include "foundation/UInternacionalizacion.h"
#include "platform/ui/ApplicationShell.h"
#include "platform/win/CommandLine.h"

int main(int argc, char **argv)
{
    // Qt removes the options it knows from argv; the suite's parameters are
    // read as they were given.
    platform::win::CommandLine::keep(argc, argv);
    platform::ui::ShellApplication app(argc, argv);
    SetProcessNumberSeparators();
    return RunGenCot();
}
