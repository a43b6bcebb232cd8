#pragma once
// The program's start-up class and its entry: the context of the run, the
// wiring of the foundation's seams to it, and the start-up sequence.
#include "app/UInitApplication.h"

#include <QString>

class Tapp : public TInitApp
{
public:
    void CrearFormularios() override;
    // Shows the main window and runs until it is closed.
    int Ejecutar() override;
};

// The title the program runs under.
extern const QString GenCotTitulo;

// What the clerk is told when the demo's agency address was changed with F6:
// where the sendings go, and, on a line of its own so that it never wraps
// mid-word, the whole command that points the demo back at its stand-in
// (program, its path as given, and the demo folder when one is named).
QString AvisoAgenciaCambiada(const QString &url, const QString &program, const QString &folder);

// Hands the start-up banner its system type from the system-information
// service (an unreachable service is logged; the banner then uses its own).
void WireSystemTypeSource();

// The whole run on the kept command line, with the context created before
// the start-up and freed after it; the process's exit code.
int RunGenCot();
