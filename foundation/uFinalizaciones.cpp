/*
 * Runs the closing steps of several units one after another; a step that throws inside logged is
 * written to the log and the next one still runs.
 */
#include "uFinalizaciones.h"

#include "UInternacionalizacion.h"
#include "UQvRepositoryImages.h"
#include "uQvRadUtils.h"
#include "uQvSysInfoGW.h"
#include "uQvWriteToLog.h"

namespace {

// Writes ltStart, runs finalize and writes ltDown even after a failure, since both handlers
// swallow what finalize threw.
template <typename F>
void logged(const QString &name, F &&finalize)
{
    TManagedLogFile::Write(ltStart, name);
    try {
        finalize();
    } catch (const std::exception &e) {
        TManagedLogFile::Write(ltError, name, e);
    } catch (...) {
        TManagedLogFile::Write(ltError, name + QStringLiteral(": error desconocido"));
    }
    TManagedLogFile::Write(ltDown, name);
}

} // namespace

void FinalizeUnits()
{
    logged(QStringLiteral("TQvSysInfoGateWay.FreeCurrentRecords"), [] { TQvSysInfoGateWay::FreeCurrentRecords(); });
    logged(QStringLiteral("TQvRepositoryImages.finalization"), [] { FinalizeRepositoryImages(); });
    logged(QStringLiteral("TRadUtils.finalization"), [] { FinalizeRadUtils(); });
    // Logs its own lines.
    FinalizeInternacionalizacion();
}
