#pragma once
// What one sending (TdmGenCOT::GenerarASCII) came to, for the main window to
// read: how far it got, the counts of the agency's reply, the message to show
// the user and where a copy of the agency's reply was kept. A plain value:
// the data module fills it and never shows it; the window decides how.
#include <QString>
#include <QStringList>

enum class TEstadoEnvio {
    SinEnvio,                // no sending has run yet
    ConfiguracionNoLeida,    // the agency settings could not be read: nothing was posted
    ArchivoNoGenerado,       // the COT file could not be composed or written: nothing was posted
    EnvioFallido,            // no connection: nothing reached the agency, sending again is safe
    EnvioSinRespuesta,       // the file went out (or may have) but no reply of the agency came back
    RespuestaNoInterpretada, // a reply came but could not be converted
    ErrorDeArchivo,          // the agency refused the whole file (TBError)
    AceptadosSinGrabar,      // the agency accepted documents that are not recorded in the ERP
    RespuestaIncierta,       // the reply leaves documents unsettled, or is another sending's
    ComprobantesRetenidos,   // the reply was processed, but documents of the grid were held back:
                             // an earlier sending of unknown outcome may have brought them to the agency
    Procesado,               // the reply was processed: every accepted document is recorded
};

struct TResultadoEnvio
{
    TEstadoEnvio Estado = TEstadoEnvio::SinEnvio;
    int Aceptados = 0;  // documents the agency accepted
    int Grabados = 0;   // of those, recorded in the ERP database (committed)
    int Rechazados = 0; // documents the agency rejected
    // For the user; empty when the result lists say it all (processed, file-level errors).
    QString Mensaje;
    // Full path of the copy of the agency's reply kept for the user; empty when none was kept.
    QString RespuestaGuardada;
    // The accepted documents not recorded, "type number" each.
    QStringList NoGrabados;
    // Documents of the grid left out of the file because another workstation
    // recorded them after they were loaded, "type number" each.
    QStringList NoEnviados;
    // Documents of the grid left out of the file because a sending whose
    // outcome is unknown, or whose reply is not recorded yet, names them,
    // "type number - why" each.
    QStringList Retenidos;
    // Documents whose fate the reply does not settle, each with what the reply said.
    QStringList Inciertos;
    // What was found of sendings interrupted before this one, for the user.
    QString Recuperacion;

    // The agency's reply was read and the result lists hold it (what GenerarASCII answers).
    bool RespuestaProcesada() const;
    // The selection grid may be emptied: no file-level error and every accepted document recorded.
    bool VaciarSeleccion() const { return Estado == TEstadoEnvio::Procesado; }
    // One line for the log and the command-line driver.
    QString Linea() const;

    static QString NombreEstado(TEstadoEnvio Estado);
};
