// Runs one whole sending without windows, on an installation:
//
//   gencot-e2e <installation folder> <user> <company> <trip-data file> <documents file> [<CA bundle>]
//
// The trip-data file holds "name=value" lines with the trip data of the
// sending (Nro_Planta, Nro_Puerta, Direccion, Hora_Salida, Fecha_Salida as
// dd/mm/yyyy, Razon_Social, Domicilio, Nro, Piso, Dto, C_Postal, Localidad,
// Tipo_Recorrido, R_Localidad, R_Ruta, R_Calle, Patente_T, Patente_A,
// Transporte); the documents file one document per line, its type and number
// separated by blanks. Prints the outcome of the sending (one line: the state,
// the counts, where the reply was kept and the message for the user), the file
// it sent and the three result tables as tab-separated text; message boxes go
// to the error output and take their default answer (Yes to a question when
// GENCOT_E2E_SI is set: to every question of the sending, whether to send
// again documents of unknown outcome and whether a record naming no company
// is this company's). Exit code 0 only when the
// reply was processed and every document the agency accepted is recorded.
// A documents file that names documents none of which could be loaded sends
// nothing, as the window never sends an empty grid.
//
// What a window does at start (finishing interrupted sendings) is printed as
// "[al iniciar]" when there was something. For tests that start several
// drivers at once: GENCOT_E2E_LISTO names a file the driver creates once its
// documents are loaded, GENCOT_E2E_PARTIDA a file it waits for (at most 60 s)
// before it sends, GENCOT_E2E_ESPERANDO a file it creates when its sending
// waits for another workstation's. GENCOT_E2E_PREGUNTADO names a file it
// creates once the sending's questions are answered, asked first as the window
// asks them before "Procesando...", so a test can change the folder between
// the answer and the sending.
#include "cot/uInicializacionsGENCOT.h"
#include "cot/udmGeneracionCOT.h"

#include "app/MessageBoxPresenter.h"
#include "foundation/uQvPaths.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/text/IniFile.h"
#include "platform/win/Installation.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QThread>

#include <cstdio>

namespace {

class StderrMessages : public IMessageBoxPresenter
{
public:
    int Present(const TMessageBoxRequest &request) override
    {
        std::fprintf(stderr, "MENSAJE: %s\n", request.Text.toLocal8Bit().constData());
        if (FSi && request.Buttons().contains(IDYES))
            return IDYES;
        return request.DefaultAnswer();
    }
    // The clerk says Yes to every question (GENCOT_E2E_SI).
    bool FSi = !qEnvironmentVariableIsEmpty("GENCOT_E2E_SI");
};

void PrintTable(QTextStream &out, const char *title, platform::db::TDataSet *ds)
{
    out << "[" << title << "]\n";
    QStringList names;
    for (const auto *f : ds->Fields())
        if (f->FieldName() != QLatin1String("RecId"))
            names << f->FieldName();
    out << names.join(u'\t') << '\n';
    if (!ds->Active())
        return;
    for (int i = 0; i < int(ds->VisibleRows().size()); ++i) {
        QStringList values;
        for (const QString &n : names)
            values << ds->FieldTextAt(i, ds->FieldByName(n));
        out << values.join(u'\t') << '\n';
    }
}

bool ReadTrip(const QString &path, TdmGenCOT &dm, QString &error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("No se pudo leer ") + path;
        return false;
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) {
            error = QStringLiteral("Línea sin '=': ") + line;
            return false;
        }
        const QString k = line.left(eq).trimmed();
        const QString v = line.mid(eq + 1).trimmed();
        if (k == QLatin1String("Nro_Planta")) dm.Nro_Planta = v.toInt();
        else if (k == QLatin1String("Nro_Puerta")) dm.Nro_Puerta = v.toInt();
        else if (k == QLatin1String("Direccion")) dm.SetDireccion(v);
        else if (k == QLatin1String("Hora_Salida")) dm.SetHora_Salida(v);
        else if (k == QLatin1String("Fecha_Salida"))
            dm.Fecha_Salida = QDateTime(QDate::fromString(v, QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
        else if (k == QLatin1String("Razon_Social")) dm.SetRazon_Social(v);
        else if (k == QLatin1String("Domicilio")) dm.SetDomicilio(v);
        else if (k == QLatin1String("Nro")) dm.SetNro(v);
        else if (k == QLatin1String("Piso")) dm.SetPiso(v);
        else if (k == QLatin1String("Dto")) dm.SetDto(v);
        else if (k == QLatin1String("C_Postal")) dm.C_Postal = v;
        else if (k == QLatin1String("Localidad")) dm.SetLocalidad(v);
        else if (k == QLatin1String("Tipo_Recorrido")) dm.SetTipo_Recorrido(v);
        else if (k == QLatin1String("R_Localidad")) dm.SetR_Localidad(v);
        else if (k == QLatin1String("R_Ruta")) dm.SetR_Ruta(v);
        else if (k == QLatin1String("R_Calle")) dm.SetR_Calle(v);
        else if (k == QLatin1String("Patente_T")) dm.SetPatente_T(v);
        else if (k == QLatin1String("Patente_A")) dm.SetPatente_A(v);
        else if (k == QLatin1String("Transporte")) dm.Transporte = v;
        else {
            error = QStringLiteral("Dato de viaje desconocido: ") + k;
            return false;
        }
    }
    return true;
}

int Run(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() < 6) {
        err << "uso: gencot-e2e <instalación> <usuario> <empresa> <datos del viaje> <comprobantes> [<CA>]\n";
        return 2;
    }
    const QString folder = QDir(args.at(1)).absolutePath();
    platform::win::Installation::setFileName(QDir(folder).filePath(QStringLiteral("installation.ini")));
    StderrMessages messages;
    SetMessageBoxPresenter(&messages);

    int code = 1;
    {
        TInicializacionVexa context;
        Inicializacion = &context;
        ConnectMessageContext(&context);
        if (args.size() > 6)
            context.CaBundleRentas = args.at(6);
        QString error;
        if (!context.Logueo()->ActivateLogon(1, QStringLiteral("gencot-e2e"), args.at(2), args.at(3),
                                             QStringLiteral("5001"), error)) {
            err << "No se pudo ingresar: " << error << '\n';
        } else {
            try {
                context.dbConnection();
                std::unique_ptr<TdmGenCOT> dm(platform::ui::TDataModule::Create<TdmGenCOT>());
                dmGenCOT = dm.get();
                QString system = context.SystemDir();
                if (QDir::isRelativePath(system))
                    system = QDir(folder).filePath(system);
                dm->PathFile = system;
                const QString alIniciar = dm->RecuperarEnviosInterrumpidos();
                if (!alIniciar.isEmpty())
                    out << "[al iniciar]\t" << QString(alIniciar).replace(u'\n', u' ') << '\n';
                if (!ReadTrip(args.at(4), *dm, error)) {
                    err << error << '\n';
                    return 2;
                }
                QFile docs(args.at(5));
                if (!docs.open(QIODevice::ReadOnly)) {
                    err << "No se pudo leer " << args.at(5) << '\n';
                    return 2;
                }
                dm->Tipo_Carga = 3;
                int pedidos = 0, cargados = 0;
                for (const QString &raw : QString::fromUtf8(docs.readAll()).split(u'\n')) {
                    const QStringList parts = raw.simplified().split(u' ', Qt::SkipEmptyParts);
                    if (parts.size() < 2)
                        continue;
                    ++pedidos;
                    if (dm->CargarManualEnGrilla(parts.at(0), parts.at(1)))
                        ++cargados;
                    else
                        err << "No se cargó " << parts.at(0) << ' ' << parts.at(1) << '\n';
                }
                const bool vacia = pedidos > 0 && cargados == 0;
                if (const QString preguntado = qEnvironmentVariable("GENCOT_E2E_PREGUNTADO");
                    !vacia && !preguntado.isEmpty()) {
                    dm->PreguntarReenvioInciertos();
                    QFile f(preguntado);
                    f.open(QIODevice::WriteOnly);
                }
                if (const QString listo = qEnvironmentVariable("GENCOT_E2E_LISTO"); !listo.isEmpty()) {
                    QFile f(listo);
                    f.open(QIODevice::WriteOnly);
                }
                if (const QString partida = qEnvironmentVariable("GENCOT_E2E_PARTIDA"); !partida.isEmpty()) {
                    const QDeadlineTimer limite(60000);
                    while (!QFile::exists(partida) && !limite.hasExpired())
                        QThread::msleep(10);
                }
                if (const QString esperando = qEnvironmentVariable("GENCOT_E2E_ESPERANDO"); !esperando.isEmpty())
                    dm->AvisoEspera = [esperando](const QString &aviso) {
                        if (!aviso.isEmpty()) {
                            QFile f(esperando);
                            f.open(QIODevice::WriteOnly);
                        }
                    };
                TResultadoEnvio resultado;
                if (vacia) {
                    resultado.Estado = TEstadoEnvio::ArchivoNoGenerado;
                    resultado.Mensaje = QStringLiteral("No quedó ningún comprobante para enviar a Rentas.");
                } else {
                    resultado = dm->GenerarEnvio();
                }
                out << "[resultado]\t" << resultado.Linea() << '\n';
                // The result's message with its lines, as the window's box shows it.
                if (const QString mensaje = qEnvironmentVariable("GENCOT_E2E_MENSAJE"); !mensaje.isEmpty()) {
                    QFile f(mensaje);
                    if (f.open(QIODevice::WriteOnly))
                        f.write(resultado.Mensaje.toUtf8());
                }
                out << "[archivo]\t" << dm->UltimoArchivoCOT() << '\n';
                // The file as composed: a finished sending's file is gone from the folder.
                if (!dm->UltimoArchivoCOT().isEmpty())
                    for (const QString &line : dm->StrListCOT())
                        out << line << '\n';
                PrintTable(out, "aceptados", dm->cmdAceptados);
                PrintTable(out, "errores", dm->cmdErrores);
                PrintTable(out, "errores de archivo", dm->cmdTBError);
                out.flush();
                code = resultado.Estado == TEstadoEnvio::Procesado ? 0 : 1;
            } catch (const std::exception &e) {
                err << "Error: " << e.what() << '\n';
            }
        }
        context.Logueo()->DeActivateLogon();
        ConnectMessageContext(nullptr);
        Inicializacion = nullptr;
    }
    SetMessageBoxPresenter(nullptr);
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return Run(app.arguments());
}
