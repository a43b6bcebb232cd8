// The COT data module's sending: the file composed, posted to the agency in
// turns with the installation's other workstations, and what is told when
// the upload fails.
#include "udmGeneracionCOT.h"
#include "udmGeneracionCOT_p.h"

#include "uInicializacionsGENCOT.h"

#include "foundation/uQvWriteToLog.h"
#include "platform/net/CredentialMask.h"
#include "platform/net/HttpClient.h"
#include "platform/text/Cp1252.h"
#include "platform/text/DurableFile.h"
#include "platform/win/FileLock.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>

using namespace platform::db;
using namespace GeneracionCOT;

namespace {

// A page of the server's own: UTF-8 when it reads as such, else the ANSI code page.
QString TextoRespuesta(const QByteArray &body)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(body);
    return utf8.hasError() ? platform::text::fromAnsi(body) : text;
}

// The CA file the agency's certificate is checked against; empty: the system's.
QString ArchivoCa(const QString &propio)
{
    if (!propio.isEmpty())
        return propio;
    if (auto *vexa = dynamic_cast<TInicializacionVexa *>(Inicializacion))
        return vexa->CaBundleRentas;
    return QString();
}

// A size as the clerk reads it.
QString Tamano(qint64 bytes)
{
    const qint64 mb = qint64(1024) * 1024;
    return bytes >= mb && bytes % mb == 0 ? QStringLiteral("%1 MB").arg(bytes / mb)
                                          : QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace

bool TdmGenCOT::GenerarASCII()
{
    return GenerarEnvio().RespuestaProcesada();
}

TResultadoEnvio TdmGenCOT::GenerarEnvio()
{
    Log(QStringLiteral("TdmGenCOT.GenerarASCII entre"));
    FResultado = TResultadoEnvio();
    // The lists of an earlier sending never stand for this one, however it ends.
    for (TCustomMemDataMv *t : {cmdAceptados, cmdErrores, cmdTBError}) {
        t->Close();
        t->Open();
    }
    FEnvio = TEnvioCOT();
    FIndiceEnvio.clear();
    FRespuesta.clear();
    FRespuestaGuardada.clear();
    FRespuestaConClave = false;
    FSecuencia.clear();
    FAvisosCarpeta.clear();
    FNoBorrados.clear();
    FSinEmpresa.clear();
    FSinRetencion.clear();
    if (!FPreguntado)
        FOtrasEmpresas.reset();
    auto fallo = [this](TEstadoEnvio estado, const QString &mensaje) {
        FResultado.Estado = estado;
        FResultado.Mensaje = mensaje;
    };
    bool publicado = false;
    // What the agency may have of this sending is lost if an error escapes now.
    auto interrumpido = [&](const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.GenerarASCII "), e);
        if (!FResultado.RespuestaProcesada() && FResultado.Mensaje.isEmpty()) {
            if (publicado)
                fallo(TEstadoEnvio::RespuestaNoInterpretada,
                      QStringLiteral("El archivo se envió a Rentas, pero su respuesta no pudo procesarse: ") + MessageOf(e)
                          + u'\n' + kPuedeHaberloProcesado);
            else
                fallo(TEstadoEnvio::ArchivoNoGenerado, QStringLiteral("No se pudo generar el archivo para Rentas: ") + MessageOf(e));
        }
    };
    try {
        FStrListCOT.clear();
        QString largos;
        if (!CargarGva123()) {
            fallo(TEstadoEnvio::ConfiguracionNoLeida,
                  QStringLiteral("No se pudo leer la configuración de conexión a Rentas (tabla GVA123). "
                                 "Verifíquela en Configuración; el archivo no se envió."));
        } else if (largos = DatosQueNoEntran(); !largos.isEmpty()) {
            // The agency would give numbers the ERP cannot record.
            TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.GenerarASCII ") + largos);
            fallo(TEstadoEnvio::ArchivoNoGenerado,
                  QStringLiteral("Datos del viaje más largos que lo que se puede registrar:\n") + largos
                      + QStringLiteral("\nEl archivo no se envió a Rentas."));
        } else {
            // Asked before the turn, so no clerk's answer holds up another workstation.
            if (!FPreguntado) {
                FReclamados = ConfirmarRegistrosSinEmpresa();
                FConfirmados = ConfirmarReenvioInciertos();
            }
            FPreguntado = false;
            // One sending at a time per installation: another workstation's goes first.
            platform::win::FileLock turno(CarpetaEnvio(kTurnoEnvio));
            platform::win::FileLock::Result r = turno.lock(0);
            if (r == platform::win::FileLock::TimedOut) {
                Log(QStringLiteral("TdmGenCOT.GenerarASCII Esperando el envío de otra estación de trabajo"));
                if (AvisoEspera)
                    AvisoEspera(QStringLiteral("Esperando el envío de otra estación..."));
                const int limite = int(qMin<qint64>(EsperaOtroEnvio.count(), std::numeric_limits<int>::max()));
                auto esperar = [&turno, &r, limite] { r = turno.lock(limite); };
                if (EsperaTurno)
                    EsperaTurno(esperar);
                else
                    esperar();
                if (AvisoEspera)
                    AvisoEspera(QString());
            }
            if (r == platform::win::FileLock::Unavailable) {
                // A link planted under the turn's name is never followed: the sending stops here.
                const QString porque = turno.errorString();
                TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.GenerarASCII Turno de envío no disponible: ") + porque);
                fallo(TEstadoEnvio::ArchivoNoGenerado, QStringLiteral("No se pudo grabar el archivo para Rentas en la carpeta ")
                                                           + PathFile
                                                           + (porque.isEmpty() ? QString() : QStringLiteral(" (") + porque + u')')
                                                           + QStringLiteral(". El archivo no se envió."));
            } else if (r == platform::win::FileLock::TimedOut) {
                fallo(TEstadoEnvio::ArchivoNoGenerado,
                      QStringLiteral("Otra estación de trabajo no terminó su envío a Rentas. El archivo no se envió; "
                                     "vuelva a intentarlo."));
            } else {
                FTurno = &turno;
                try {
                    EnviarConTurno(publicado);
                } catch (const std::exception &e) {
                    interrumpido(e);
                }
                FTurno = nullptr;
                // Before the turn is released: another workstation must never
                // find this sending's record and take it for an interrupted one.
                // The sending ends here, however its closing went: its record,
                // if it stays, is of unknown outcome or waits for the next one.
                try {
                    CerrarEnvio();
                } catch (...) {
                    FRegistroVivo.reset();
                    throw;
                }
                FRegistroVivo.reset();
                // A sending of unknown outcome whose documents are all recorded now leaves nothing behind.
                try {
                    DocumentosRetenidos();
                } catch (const std::exception &e) {
                    LogError(QStringLiteral("TdmGenCOT.GenerarASCII "), e);
                }
            }
        }
    } catch (const std::exception &e) {
        interrumpido(e);
    }
    FConfirmados.clear();
    FPreguntados.clear();
    FReclamados.clear();
    FSinConstancia.clear();
    FPreguntado = false;
    adsSTA20->Close();
    adsGVA53->Close();
    adsParametros->Close();

    QStringList partes;
    if (!FResultado.Recuperacion.isEmpty())
        partes << FResultado.Recuperacion;
    if (!FResultado.NoEnviados.isEmpty())
        partes << QStringLiteral("Estos comprobantes no se enviaron: ya se registraron con un número de Rentas después "
                                 "de cargarlos en la grilla.\n")
                      + FResultado.NoEnviados.join(u'\n');
    if (!FResultado.Retenidos.isEmpty()) {
        partes << QStringLiteral("Estos comprobantes no se enviaron: un envío anterior puede haberlos hecho llegar a "
                                 "Rentas.\n")
                      + FResultado.Retenidos.join(u'\n')
                      + QStringLiteral(".\nVerifíquelos en Rentas antes de enviarlos otra vez.");
        // Whatever became of the file, these documents have no outcome yet.
        if (FResultado.Estado == TEstadoEnvio::Procesado)
            FResultado.Estado = TEstadoEnvio::ComprobantesRetenidos;
    }
    if (!FResultado.Mensaje.isEmpty())
        partes << FResultado.Mensaje;
    if (const QString avisos = AvisosCarpeta(); !avisos.isEmpty())
        partes << avisos;
    FResultado.Mensaje = partes.join(QStringLiteral("\n\n"));
    TManagedLogFile::Write(FResultado.Estado == TEstadoEnvio::Procesado ? ltMsg : ltError,
                           QStringLiteral("TdmGenCOT.GenerarASCII ") + FResultado.Linea());
    Log(QStringLiteral("TdmGenCOT.GenerarASCII Sali"));
    return FResultado;
}

void TdmGenCOT::PreguntarReenvioInciertos()
{
    FPreguntado = false;
    FOtrasEmpresas.reset();
    FReclamados.clear();
    try {
        FReclamados = ConfirmarRegistrosSinEmpresa();
        FConfirmados = ConfirmarReenvioInciertos();
        FPreguntado = true;
    } catch (const std::exception &e) {
        // The sending asks again, and says what failed.
        LogError(QStringLiteral("TdmGenCOT.GenerarASCII "), e);
    }
}

void TdmGenCOT::EnviarConTurno(bool &Publicado)
{
    auto fallo = [this](TEstadoEnvio estado, const QString &mensaje) {
        FResultado.Estado = estado;
        FResultado.Mensaje = mensaje;
    };
    // The records the clerk claimed become this company's before anything settles them.
    QHash<QString, QString> reclamoFallido;
    ReclamarRegistros(reclamoFallido);
    FResultado.Recuperacion = RecuperarPendientes();
    BorrarTemporales();
    BorrarHuerfanos();
    // A document that an earlier sending may have brought to the agency is
    // held back, unless the clerk said to send it again.
    QHash<QString, TRetenido> retenidos = DocumentosRetenidos();
    // The agency has a document another company of the CUIT recorded: held
    // back like one of unknown outcome, unless the clerk said to send it.
    for (const auto &[clave, dicho] : RegistradosEnOtrasEmpresas()) {
        TRetenido &t = retenidos[clave];
        if (!t.motivo.isEmpty() && !t.confirmable)
            continue;
        t.motivo = t.motivo.isEmpty() ? dicho : t.motivo + QStringLiteral("; ") + dicho;
        t.confirmable = true;
        t.archivos << dicho;
    }
    // What the claim found says more than a hold lost at the answer: it is told last.
    for (const QHash<QString, QString> *h : {&FSinConstancia, &reclamoFallido})
        for (auto r = h->cbegin(); r != h->cend(); ++r) {
            TRetenido &t = retenidos[r.key()];
            t.motivo = r.value();
            t.confirmable = false;
        }
    // A record that cannot be read may name any document: none goes.
    if (!FIlegibles.isEmpty()) {
        fallo(TEstadoEnvio::ArchivoNoGenerado, AvisoIlegibles() + QStringLiteral("\nEl archivo no se envió a Rentas."));
        return;
    }

    // A document another workstation recorded since it was loaded is not sent again.
    QSet<QString> fuera;
    QHash<QString, qint64> vinculos;
    TCustomMemDataMv *g = cmdSeleccionComprobantes;
    int filas = 0;
    if (g->Active()) {
        if (g->State() == dsEdit || g->State() == dsInsert)
            g->Post();
        const ReadBatch lecturas(Conexion()->Backend());
        const TField *tipo = g->FieldByName(u"T_Comp");
        const TField *numero = g->FieldByName(u"N_Comp");
        for (int i = 0; i < int(g->VisibleRows().size()); ++i, ++filas) {
            const QString t = g->FieldValueAt(i, tipo).toString();
            const QString n = g->FieldValueAt(i, numero).toString();
            const qint64 actual = VinculoActual(t, n);
            const qint64 alCargar = FVinculosAlCargar.value(Clave(t, n), actual);
            if (actual >= 0 && actual != alCargar) {
                fuera.insert(Clave(t, n));
                FResultado.NoEnviados << t + u' ' + n;
                TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.GenerarASCII %1 %2 registrado después de "
                                                               "cargarlo (Id_A_Renta %3); no se envía")
                                                    .arg(t, n)
                                                    .arg(actual));
            } else if (const auto r = retenidos.constFind(Clave(t, n)); r != retenidos.cend()) {
                // The clerk's Yes covers the sendings he was shown, no other.
                const auto dicho = FConfirmados.constFind(Clave(t, n));
                bool cubierto = r->confirmable && dicho != FConfirmados.cend();
                for (const QString &a : r->archivos)
                    cubierto = cubierto && dicho->contains(a);
                if (!cubierto) {
                    QString motivo = r->motivo;
                    if (r->confirmable && dicho != FConfirmados.cend())
                        motivo += QStringLiteral(" (un envío de resultado desconocido que lo incluye apareció después "
                                                 "de su respuesta; se le preguntará otra vez en el próximo envío)");
                    else if (r->confirmable && !FPreguntados.contains(Clave(t, n)))
                        motivo += QStringLiteral(" (no se le preguntó en este envío; se le preguntará en el próximo "
                                                 "si enviarlo otra vez)");
                    fuera.insert(Clave(t, n));
                    FResultado.Retenidos << t + u' ' + n + QStringLiteral(" - ") + motivo;
                    TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.GenerarASCII %1 %2 retenido: %3")
                                                        .arg(t, n, motivo));
                }
            }
            vinculos.insert(Clave(t, n), qMax<qint64>(actual, 0));
        }
    }
    if (filas > 0 && fuera.size() >= filas) {
        // An interrupted sending settled just now recorded them all: that is this sending's result.
        if (!FResultado.Recuperacion.isEmpty() && FResultado.Retenidos.isEmpty()
            && FResultado.NoEnviados.size() == fuera.size()) {
            FResultado.Estado = TEstadoEnvio::Procesado;
            return;
        }
        fallo(TEstadoEnvio::ArchivoNoGenerado, QStringLiteral("No quedó ningún comprobante para enviar a Rentas."));
        return;
    }

    QString motivo;
    try {
        motivo = ReservarNombre();
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.GenerarASCII "), e);
        motivo = QStringLiteral("No se puede registrar el resultado del envío: ") + CausaBaseDeDatos(e) + u'.';
    }
    if (!motivo.isEmpty()) {
        fallo(TEstadoEnvio::ArchivoNoGenerado, motivo + QStringLiteral(" El archivo no se envió a Rentas."));
        return;
    }

    try {
        ComponerArchivo(fuera, vinculos);
    } catch (const ERangoCot &e) {
        const QString mensaje = QString::fromStdString(e.what());
        TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.GenerarASCII ") + mensaje);
        fallo(TEstadoEnvio::ArchivoNoGenerado, mensaje + QStringLiteral(" El archivo no se envió a Rentas."));
        return;
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.GenerarASCII "), e);
        fallo(TEstadoEnvio::ArchivoNoGenerado, QStringLiteral("No se pudo generar el archivo para Rentas: ") + MessageOf(e));
        return;
    }
    // A file that could not be written whole is never sent, and never reported as sent.
    if (!Generar_Archivo_Txt()) {
        fallo(TEstadoEnvio::ArchivoNoGenerado,
              FFalloArchivo.isEmpty() ? QStringLiteral("No se pudo grabar el archivo para Rentas en la carpeta ") + PathFile
                                            + QStringLiteral(". El archivo no se envió.")
                                            + (FCausaArchivo.isEmpty() ? QString()
                                               : QStringLiteral(" Causa: ") + FCausaArchivo
                                                     + (FCausaArchivo.endsWith(u'.') ? QString() : QStringLiteral(".")))
                                      : FFalloArchivo + QStringLiteral(" El archivo no se envió a Rentas."));
        return;
    }
    // The turn's file removed or replaced since it was taken: another
    // workstation may have taken the turn. Nothing goes; having never left,
    // the file and its record go as for any sending that did not post, and
    // another workstation's running sending keeps its own documents.
    if (FTurno && !FTurno->holdsName()) {
        TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.GenerarASCII El turno de envío %1 se borró o se "
                                                       "reemplazó durante el envío; no se envía %2")
                                            .arg(FTurno->fileName(), FEnvio.Archivo));
        fallo(TEstadoEnvio::ArchivoNoGenerado,
              QStringLiteral("El archivo %1 no se envió a Rentas: mientras se preparaba, alguien borró o reemplazó el "
                             "archivo de turno %2, y otra estación de trabajo puede estar enviando al mismo tiempo. "
                             "Nada llegó a Rentas: puede enviar sus comprobantes nuevamente.")
                  .arg(FEnvio.Archivo, FTurno->fileName()));
        return;
    }
    // Before the name can reach the agency: no company of the CUIT is given it
    // again. A counter already at this name or past it means another sending
    // took it meanwhile (the turn's file was removed by hand): this file does
    // not go, and the counter is never moved back.
    if (const QString motivo = AvanzarContador(); !motivo.isEmpty()) {
        fallo(TEstadoEnvio::ArchivoNoGenerado, motivo + QStringLiteral(" El archivo no se envió a Rentas."));
        return;
    }
    Publicado = true;
    if (!Enviar_Archivo_a_Rentas()) {
        if (!FFormularioSalio) {
            // The name never reached the agency: the next sending takes it
            // again, unless another sending has counted past it meanwhile.
            qint64 ahora = 0;
            QString porque;
            if (LeerContador(FEnvio.Cuit, ahora, porque) && ahora == FSecuencia.toLongLong())
                GrabarContador(FContadorAnterior);
            fallo(TEstadoEnvio::EnvioFallido,
                  QStringLiteral("No se pudo establecer la conexión con el servidor de Rentas.\n") + FFalloEnvio
                      + QStringLiteral("\nEl archivo no llegó a Rentas: puede enviarlo nuevamente."));
        } else {
            FResultado.RespuestaGuardada = FCopiaRecibida;
            fallo(TEstadoEnvio::EnvioSinRespuesta,
                  QStringLiteral("El archivo %1 se envió a Rentas, pero no se recibió su respuesta: %2.\n")
                          .arg(FEnvio.Archivo, FFalloEnvio)
                      + kPuedeHaberloProcesado
                      + (FCopiaRecibida.isEmpty() ? QString()
                                                  : QStringLiteral("\nLo que respondió el servidor se guardó en ")
                                                        + FCopiaRecibida
                                                        + (FCopiaCortada ? QStringLiteral(" (solo sus primeros %1).")
                                                                               .arg(Tamano(FCopiaCortada))
                                                                         : QStringLiteral("."))));
        }
        return;
    }
    const QString nombreRespuesta = FRespuestaError ? FEnvio.ArchivoRespuestaError() : FEnvio.ArchivoRespuesta();
    QString nota;
    if (FRespuestaGuardada.isEmpty())
        nota = QStringLiteral("La respuesta de Rentas no pudo guardarse en la carpeta ") + PathFile
               + QStringLiteral("; se procesó desde la memoria.");
    if (FRespuesta.size() > TopeRespuesta) {
        // Too large to process here: kept whole for the user.
        const QString copia = GuardarCopiaRespuesta();
        TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.GenerarASCII Respuesta de Rentas de %1 bytes: no se procesa")
                                            .arg(FRespuesta.size()));
        fallo(TEstadoEnvio::RespuestaNoInterpretada,
              QStringLiteral("La respuesta de Rentas tiene %1 bytes, más de los %2 que el programa procesa; no se procesó. ")
                      .arg(FRespuesta.size())
                      .arg(TopeRespuesta)
                  + (copia.isEmpty() ? QStringLiteral("No se pudo guardar; consulte el registro.")
                                     : QStringLiteral("Se guardó en ") + copia + u'.')
                  + u'\n' + kPuedeHaberloProcesado);
    } else if (!ConvertirRespuesta(FRespuesta, FRespuestaError, nombreRespuesta)) {
        // Whatever the agency said is kept for the user, never silently dropped.
        const QString copia = GuardarCopiaRespuesta();
        fallo(TEstadoEnvio::RespuestaNoInterpretada,
              QStringLiteral("La respuesta de Rentas no pudo interpretarse. ")
                  + (copia.isEmpty() ? QStringLiteral("No se pudo guardar una copia; consulte el registro.")
                                     : QStringLiteral("Se guardó en ") + copia + u'.')
                  + u'\n' + kPuedeHaberloProcesado);
    } else {
        ProcesarCot();
        if (FEstadoHttp != 0) {
            // The status said failure while the reply said what happened: the reply counts, and the user hears both.
            const QString copia = GuardarCopiaRespuesta();
            const QString aviso = QStringLiteral("Rentas respondió con el estado HTTP %1, pero su respuesta trae el "
                                                 "resultado del archivo y se procesó. ")
                                      .arg(FEstadoHttp)
                                  + (copia.isEmpty() ? QString() : QStringLiteral("La respuesta se guardó en ") + copia + u'.');
            FResultado.Mensaje = FResultado.Mensaje.isEmpty() ? aviso : aviso + u'\n' + FResultado.Mensaje;
        }
    }
    if (!nota.isEmpty())
        FResultado.Mensaje = FResultado.Mensaje.isEmpty() ? nota : FResultado.Mensaje + u'\n' + nota;
}

bool TdmGenCOT::Enviar_Archivo_a_Rentas()
{
    Log(QStringLiteral("TdmGenCOT.Enviar_Archivo_a_Rentas Entre"));
    bool result = false;
    FRespuesta.clear();
    FRespuestaGuardada.clear();
    FRespuestaConClave = false;
    FFormularioSalio = false;
    FFalloEnvio.clear();
    FEstadoHttp = 0;
    FCopiaRecibida.clear();
    FCopiaCortada = 0;
    QByteArray cuerpo;
    bool llegoAlgo = false;
    // Only the beginning of a reply past the limit came: never taken for the agency's answer.
    bool cortada = false;
    try {
        platform::net::HttpClient client;
        platform::net::HttpClient::Proxy proxy;
        if (BasicAuthentication) {
            proxy.mode = platform::net::HttpClient::ProxyMode::Explicit;
            proxy.host = ProxyServer();
            proxy.port = ProxyPuerto;
            proxy.user = ProxyUsername();
            proxy.password = ProxyPassword();
            proxy.basicAuthentication = true;
        } else {
            // Without the settings' proxy the request goes straight to the server.
            proxy.mode = platform::net::HttpClient::ProxyMode::None;
        }
        client.setProxy(proxy);
        client.setCaBundle(ArchivoCa(CaBundle));
        client.setConnectTimeout(ConnectTimeout);
        client.setTimeout(RequestTimeout);
        // Never more than can be processed: neither in memory nor kept in the shared folder.
        client.setMaxReplySize(TopeRespuesta);
        client.setFollowRedirects(platform::net::HttpClient::isHttps(http));

        platform::net::MultipartForm form;
        form.addField(QStringLiteral("user"), QByteArray::number(Usuario_Rentas));
        form.addField(QStringLiteral("password"), platform::text::toAnsi(Pass_Rentas()));
        // The bytes composed and recorded, never the file read back from the shared folder.
        form.addFileData(QStringLiteral("file"), FUltimoArchivo, FBytesArchivo);
        try {
            std::optional<platform::net::HttpReply> recibida;
            std::exception_ptr falla;
            const QString url = http;
            auto transferencia = [&client, &form, &url, &recibida, &falla] {
                try {
                    recibida = client.post(url, form);
                } catch (...) {
                    falla = std::current_exception();
                }
            };
            if (EsperaTransferencia)
                EsperaTransferencia(transferencia);
            else
                transferencia();
            if (falla)
                std::rethrow_exception(falla);
            if (!recibida)
                throw std::runtime_error("la transferencia no se realizó");
            const platform::net::HttpReply reply = *recibida;
            cuerpo = reply.body;
            FFormularioSalio = true;
            llegoAlgo = true;
        } catch (const platform::net::HttpError &e) {
            TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.Enviar_Archivo_a_Rentas ")
                                                + platform::net::maskCredentials(e.message(), Credenciales()));
            // Only a form that never left is safe to send again; one that left
            // may have been processed, whatever came back.
            FFormularioSalio = e.requestSent();
            FFalloEnvio = CausaFalloEnvio(e);
            FEstadoHttp = e.httpStatus();
            cuerpo = e.body();
            cortada = e.kind() == platform::net::HttpError::Kind::TooLarge;
            if (e.kind() == platform::net::HttpError::Kind::Proxy && !e.requestSent()) {
                // The proxy's own page: logged, never taken for the agency's answer.
                if (!cuerpo.isEmpty())
                    TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.Enviar_Archivo_a_Rentas Respuesta del proxy (")
                                                        + TextoParaRegistro(cuerpo) + u')');
                cuerpo.clear();
            }
            llegoAlgo = !cuerpo.isEmpty();
        }

        // The agency's reply is its XML, whatever status came with it.
        const bool aceptada = !cortada && cuerpo.contains("TBCOMPROBANTE");
        const bool error = !cortada && !aceptada && cuerpo.contains("TBError");
        if (!aceptada && !error) {
            if (llegoAlgo) {
                TManagedLogFile::Write(ltError,
                                       QStringLiteral("TdmGenCOT.Enviar_Archivo_a_Rentas - Error en la respuesta del servidor (")
                                           + TextoParaRegistro(cuerpo) + u')');
                if (FFalloEnvio.isEmpty())
                    FFalloEnvio = QStringLiteral("lo que respondió el servidor no es una respuesta de Rentas que el "
                                                 "programa pueda leer");
                // Kept for the user under this sending's name; of a huge one only its head,
                // so each leaves no more than that in the shared folder.
                const QByteArray cabeza = cuerpo.left(TopeCopiaRecibida);
                FCopiaCortada = (cortada || cabeza.size() < cuerpo.size()) ? cabeza.size() : 0;
                FCopiaRecibida = GuardarCopia(cabeza,
                                              (FEnvio.Archivo.isEmpty() ? QStringLiteral("TB") : FEnvio.Base())
                                                  + QStringLiteral("_RespuestaRentas.txt"));
            }
        } else {
            if (FEstadoHttp != 0)
                TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.Enviar_Archivo_a_Rentas Rentas respondió HTTP %1 "
                                                               "con su respuesta; se procesa la respuesta")
                                                    .arg(FEstadoHttp));
            // Held in memory for the conversion; on disk, under this sending's
            // name and as received (its XML declaration names the encoding),
            // so an interrupted write-back can be finished later.
            FRespuesta = cuerpo;
            FRespuestaError = error;
            const QString nombre = error ? FEnvio.ArchivoRespuestaError() : FEnvio.ArchivoRespuesta();
            QString fallo;
            const QByteArray enCarpeta = RespuestaParaCarpeta(FRespuesta, error);
            FRespuestaConClave = platform::net::maskCredentials(enCarpeta, Credenciales()) != enCarpeta;
            if (platform::text::DurableFile::write(CarpetaEnvio(nombre), enCarpeta, platform::text::DurableFile::NoReplace,
                                                  &fallo))
                FRespuestaGuardada = nombre;
            else
                TManagedLogFile::Write(ltError, QStringLiteral("TdmGenCOT.Enviar_Archivo_a_Rentas No se pudo guardar la "
                                                               "respuesta de Rentas: ")
                                                    + fallo + QStringLiteral(" - Respuesta: ") + TextoParaRegistro(FRespuesta));
            FFalloEnvio.clear();
            result = true;
        }
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.Enviar_Archivo_a_Rentas "), e);
        if (FFalloEnvio.isEmpty())
            FFalloEnvio = MessageOf(e);
    }
    Log(QStringLiteral("TdmGenCOT.Enviar_Archivo_a_Rentas Sali"));
    return result;
}

QStringList TdmGenCOT::Credenciales() const
{
    // A proxy may show the basic authentication header it got, and an
    // agency's page the form in base64.
    return platform::net::credentialForms({Pass_Rentas(), ProxyPassword()},
                                          {QString::number(Usuario_Rentas), ProxyUsername()});
}

QString TdmGenCOT::TextoParaRegistro(const QByteArray &Cuerpo, qsizetype Tope) const
{
    // Enough to tell what the server said; a page that echoes the request
    // never puts a password into the log, in whatever form it echoes it. The
    // masking looks a little past the cut, so no password is left half shown.
    qsizetype largo = 0;
    for (const QString &clave : Credenciales())
        largo = qMax(largo, clave.size());
    const qsizetype leido = Tope * 4 + largo * 12;
    QString texto = platform::net::maskCredentials(TextoRespuesta(Cuerpo.left(leido)), Credenciales());
    if (texto.size() > Tope || Cuerpo.size() > leido)
        texto = texto.left(Tope) + QStringLiteral("... [%1 bytes en total]").arg(Cuerpo.size());
    return texto;
}

QString TdmGenCOT::CausaFalloEnvio(const platform::net::HttpError &e) const
{
    using Kind = platform::net::HttpError::Kind;
    // The library's own words stay in the log; the user reads what happened.
    const QString servidor = QUrl(http.trimmed()).host();
    if (!e.requestSent()) {
        switch (e.kind()) {
        case Kind::HostNotFound:
            return QStringLiteral("No se encontró el servidor %1.").arg(servidor);
        case Kind::ConnectionFailed:
            return QStringLiteral("El servidor %1 no aceptó la conexión.").arg(servidor);
        case Kind::Tls:
            switch (e.tlsProblem()) {
            case platform::net::HttpError::TlsProblem::Expired:
                return QStringLiteral("El certificado del servidor %1 está vencido: la conexión no es segura.")
                    .arg(servidor);
            case platform::net::HttpError::TlsProblem::NotYetValid:
                return QStringLiteral("El certificado del servidor %1 todavía no es válido: verifique la fecha y la "
                                      "hora de esta computadora.")
                    .arg(servidor);
            case platform::net::HttpError::TlsProblem::WrongHost:
                return QStringLiteral("El servidor %1 presentó un certificado emitido para otro servidor: la conexión "
                                      "no es segura.")
                    .arg(servidor);
            case platform::net::HttpError::TlsProblem::Untrusted:
                return QStringLiteral("El certificado del servidor %1 no está firmado por una autoridad de "
                                      "certificación de confianza: la conexión no es segura.")
                    .arg(servidor);
            case platform::net::HttpError::TlsProblem::CaFileUnusable:
            {
                const QString ca = ArchivoCa(CaBundle);
                return (QFileInfo::exists(ca) ? QStringLiteral("No se pudo leer el archivo de autoridades de "
                                                               "certificación %1.")
                                              : QStringLiteral("No existe el archivo de autoridades de "
                                                               "certificación %1."))
                    .arg(QDir::toNativeSeparators(ca));
            }
            default:
                return QStringLiteral("No se pudo establecer una conexión segura con %1: su certificado o su "
                                      "protocolo no son aceptados.")
                    .arg(servidor);
            }
        case Kind::Timeout:
            return QStringLiteral("El servidor %1 no respondió a tiempo.").arg(servidor);
        case Kind::Proxy:
        {
            // The proxy is named: the agency's server was never reached.
            const QString proxy = e.proxy().isEmpty() ? QStringLiteral("proxy") : QStringLiteral("proxy ") + e.proxy();
            if (e.httpStatus() == 407)
                return QStringLiteral("El %1 rechazó el usuario o la contraseña configurados.").arg(proxy);
            if (e.httpStatus() != 0)
                return QStringLiteral("El %1 no dejó pasar el envío a %2 (HTTP %3).").arg(proxy, servidor).arg(e.httpStatus());
            return QStringLiteral("No se pudo conectar con el %1.").arg(proxy);
        }
        default:
            return e.message();
        }
    }
    switch (e.kind()) {
    case Kind::Timeout:
        return QStringLiteral("Rentas no respondió dentro del tiempo de espera");
    case Kind::HttpStatus:
        return QStringLiteral("el servidor de Rentas respondió con un error (HTTP %1)").arg(e.httpStatus());
    case Kind::Redirect:
        return QStringLiteral("el servidor de Rentas derivó el envío a otra dirección (HTTP %1)").arg(e.httpStatus());
    case Kind::TooLarge:
        return QStringLiteral("la respuesta del servidor pasó de los %1 que el programa lee, y se dejó de leer allí")
            .arg(Tamano(TopeRespuesta));
    default:
        return QStringLiteral("la comunicación con Rentas se interrumpió antes de recibir su respuesta completa");
    }
}
