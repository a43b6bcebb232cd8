/*
 * Answers questions about a sending's outcome from its own fields and puts it into words for the
 * log. Linea starts from the name NombreEstado gives, adds the three counts, then the saved
 * reply's path and the message when there are any.
 */
#include "uResultadoEnvio.h"

// True for the states from ErrorDeArchivo on, a refused file included; a state added later counts
// as not processed until it is listed here.
bool TResultadoEnvio::RespuestaProcesada() const
{
    return Estado == TEstadoEnvio::ErrorDeArchivo || Estado == TEstadoEnvio::AceptadosSinGrabar
           || Estado == TEstadoEnvio::RespuestaIncierta || Estado == TEstadoEnvio::ComprobantesRetenidos
           || Estado == TEstadoEnvio::Procesado;
}

QString TResultadoEnvio::NombreEstado(TEstadoEnvio Estado)
{
    switch (Estado) {
    case TEstadoEnvio::SinEnvio: return QStringLiteral("SinEnvio");
    case TEstadoEnvio::ConfiguracionNoLeida: return QStringLiteral("ConfiguracionNoLeida");
    case TEstadoEnvio::ArchivoNoGenerado: return QStringLiteral("ArchivoNoGenerado");
    case TEstadoEnvio::EnvioFallido: return QStringLiteral("EnvioFallido");
    case TEstadoEnvio::EnvioSinRespuesta: return QStringLiteral("EnvioSinRespuesta");
    case TEstadoEnvio::RespuestaNoInterpretada: return QStringLiteral("RespuestaNoInterpretada");
    case TEstadoEnvio::ErrorDeArchivo: return QStringLiteral("ErrorDeArchivo");
    case TEstadoEnvio::AceptadosSinGrabar: return QStringLiteral("AceptadosSinGrabar");
    case TEstadoEnvio::RespuestaIncierta: return QStringLiteral("RespuestaIncierta");
    case TEstadoEnvio::ComprobantesRetenidos: return QStringLiteral("ComprobantesRetenidos");
    case TEstadoEnvio::Procesado: return QStringLiteral("Procesado");
    }
    // Reached only by a value outside the enumeration; its name is empty.
    return QString();
}

QString TResultadoEnvio::Linea() const
{
    QString line = NombreEstado(Estado)
                   + QStringLiteral(" aceptados=%1 grabados=%2 rechazados=%3").arg(Aceptados).arg(Grabados).arg(Rechazados);
    if (!RespuestaGuardada.isEmpty())
        line += QStringLiteral(" respuesta=") + RespuestaGuardada;
    // The replacement works on a copy, since the method is const; newlines become blanks to keep
    // the entry on one line.
    if (!Mensaje.isEmpty())
        line += QStringLiteral(" | ") + QString(Mensaje).replace(u'\n', u' ');
    return line;
}
