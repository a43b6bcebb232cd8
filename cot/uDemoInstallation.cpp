/*
 * Builds a self-contained demo in one folder and later switches its agency address. Create takes
 * the run lock, fills two SQLite databases, writes the installation file, the service records and
 * the agency's own files, and ends with a log line. PointAgencyAt and RestoreAgency then edit the
 * settings row in GVA123 and keep the file direccion in step with it, which is how an address the
 * demo stored is told from one the user typed. Failures of files and folders raise Exception;
 * refusals come back as results.
 */
#include "uDemoInstallation.h"

#include "app/UInitApplication.h"
#include "data/ErpSchema.h"
#include "data/uControlesMirva.h"
#include "foundation/Exceptions.h"
#include "foundation/uQvPaths.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/remoting/SysInfoStore.h"
#include "platform/text/Cp1252.h"
#include "platform/text/DurableFile.h"
#include "platform/win/FileLock.h"
#include "platform/win/Installation.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>

#include <optional>

using platform::win::Installation;

const QString TDemoInstallation::Number = QStringLiteral("0001");
const QString TDemoInstallation::User = QStringLiteral("demo");
const QString TDemoInstallation::Password = QStringLiteral("demo");
const QString TDemoInstallation::Company = QStringLiteral("DEMO");
const QString TDemoInstallation::MenuId = QStringLiteral("5001");

namespace {

void makeFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        throw Exception(QStringLiteral("No se pudo crear la carpeta %1").arg(path));
}

// Makes the parent folder first, so callers can name a file several levels deep, such as
// clients/0001/basic.txt, without preparing anything. A failed write raises Exception, so a caller
// that goes on knows its file was written.
void writeBytes(const QString &path, const QByteArray &data,
                platform::text::DurableFile::Access access = platform::text::DurableFile::UsualAccess)
{
    makeFolder(QFileInfo(path).absolutePath());
    if (!platform::text::DurableFile::write(path, data, platform::text::DurableFile::Replace, nullptr, access))
        throw Exception(QStringLiteral("No se pudo escribir %1").arg(path));
}

void writeFile(const QString &path, const QString &text,
               platform::text::DurableFile::Access access = platform::text::DurableFile::UsualAccess)
{
    writeBytes(path, platform::text::toAnsi(text), access);
}

// Joins each name and value into one line, in the order given: TipoSistema and DORVIKA become
// TipoSistema=DORVIKA, followed by the end mark and CR LF. Nothing is escaped, so a value holding
// the end mark or a line break would be written as it is.
QString record(const QList<QPair<QString, QString>> &values)
{
    QString text;
    for (const auto &v : values)
        text += v.first + QLatin1Char('=') + v.second + QStringLiteral("<S>\r\n");
    return text;
}

QString sqliteConnection(const QString &file)
{
    return QStringLiteral("Provider=SQLite;Data Source=") + file;
}

QString withSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

// Stored in two places that must agree: CreateCompanyDatabase and RestoreAgency put it in the
// FILLER column of GVA123, and Create puts it in agencia.ini. A change here reaches new or
// restored settings, while an agencia.ini already written keeps the old value.
const QString TDemoInstallation::AgencyUser = QStringLiteral("30712345671");
const QString TDemoInstallation::AgencyPassword = QStringLiteral("clave123");

namespace {
const QString kAgencyHost = QStringLiteral("127.0.0.1");
const QString kAgencyPath = QStringLiteral("/TransporteBienes/SeguridadCliente/presentarRemitos.do");
} // namespace

// With port 8443 the host is followed by :8443. With 0 the port is left out, which gives the
// address a new or restored demo holds until PointAgencyAt fills in a real one.
QString TDemoInstallation::StandInAgencyUrl(quint16 port)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(kAgencyHost);
    if (port != 0)
        url.setPort(port);
    url.setPath(kAgencyPath);
    return url.toString();
}

// Starts from an empty file each time: what was at the path is removed first, so callers must make
// sure nothing there is worth keeping, as Create does with its check. Rows carry explicit ids,
// which later rows and AddDemoDocuments refer to or continue.
void TDemoInstallation::CreateCompanyDatabase(const QString &file, const QString &agencyUrl)
{
    QFile::remove(file);
    ErpSchema::Create(file);
    // It holds the agency's password: its owner's only, before anything is written into it.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    TCB4DataBaseMV db;
    db.SetConnectionString(sqliteConnection(file));
    db.Open();
    // The data version as the ERP stores it, without points; an older row first.
    QString current = TInitApp::DataVersion;
    current.remove(QLatin1Char('.'));
    db.Execute(QStringLiteral("INSERT INTO [Version] ([ID_Version], [Version]) VALUES (1, '1600005')"));
    db.Execute(QStringLiteral("INSERT INTO [Version] ([ID_Version], [Version]) VALUES (2, ?)"), {current});
    db.Execute(QStringLiteral("INSERT INTO [GVA16] ([ID_GVA16], [CUIT], [SIGLAS_CUI], [CCONTROL], [RAZON_SOCI], "
                              "[DOMICILIO], [LOCALIDAD], [C_POSTAL], [CALLE], [DOMI_NUMER], [DOMI_PISO], [DOMI_DTO], "
                              "[COD_POSTAL], [NRO_PLANTA], [NRO_PUERTA]) VALUES (1, '30-71234567-1', 'CUIT', 0, "
                              "'Empresa de Demostración S.A.', 'Av. San Martín', 'Lanús', '1824', 'Av. San Martín', "
                              "'1500', '2', 'B', '1824', 1, 2)"));
    db.Execute(QStringLiteral("INSERT INTO [MVANUM] ([ID_MVANUM], [CANTIDADES], [IMPORTES], [UNIDADES], "
                              "[CONTABLES], [PRECIOS], [COTIZACION]) VALUES (1, 2, 2, 2, 2, 2, 4)"));
    // Documents are tied together by type and number. Invoice A000100000101 has lines of 100 x 50
    // and 2 x 12500, which make its 30000; its stock movement in STA14 carries 36300, that is
    // 30000 x 1.21. Customer 000000 has no row in GVA14: for its documents B000100000046 and
    // R000100000021, name and address are in GVA38. Dispatch notes (REM) have no row in GVA12, and
    // their lines go into STA20 under TCOMP_IN_S and NCOMP_IN_S. A changed price or quantity needs
    // its totals changed as well.
    const char *const statements[] = {
        "INSERT INTO GVA18 (ID_GVA18, COD_PROVIN, NOMBRE_PRO) VALUES (1, '01', 'Buenos Aires'), "
        "(2, '02', 'Capital Federal')",
        "INSERT INTO GVA05 (ID_GVA05, COD_ZONA, NOMBRE_ZON) VALUES (1, '01', 'Norte'), (2, '02', 'Sur')",
        "INSERT INTO GVA23 (ID_GVA23, COD_VENDED, NOMBRE_VEN, INHABILITA) VALUES (1, '01', 'Juan Pérez', 0), "
        "(2, '02', 'Ana Ruiz', 1)",
        "INSERT INTO STA22 (ID_STA22, COD_SUCURS, NOMBRE_SUC, INHABILITA) VALUES (1, '01', 'Depósito Central', 0)",
        "INSERT INTO GVA24 (ID_GVA24, COD_TRANSP, NOMBRE_TRA, CUIT_TRANS, DOM_TRANS, LOCALIDAD, COD_POSTAL) VALUES "
        "(1, 'T01', 'Transportes del Sur S.A.', '30-70987654-3', 'Av. Mitre 1500', 'Avellaneda', '1870'), "
        "(2, 'T02', 'Logística Oeste S.R.L.', '30-71111222-4', 'Ruta 7 km 45', 'Luján', '6700')",
        "INSERT INTO GVA14 (ID_GVA14, COD_CLIENT, RAZON_SOCI, DOMICILIO, LOCALIDAD, C_POSTAL, CUIT, TIPO_DOC, IVA_L, "
        "IVA_D, COD_PROVIN, COD_ZONA) VALUES "
        "(1, '000001', 'Ferretería El Tornillo S.R.L.', 'Belgrano 345', 'La Plata', '1900', '30-68765432-1', 80, "
        "'S', 'S', '01', '01'), "
        "(2, '000002', 'María González', 'Calle 12 1234', 'Quilmes', '1878', '25123456', 96, 'S', 'N', '01', '02'), "
        "(3, '000003', 'Distribuidora Pampa S.A.', 'Rivadavia 2020', 'Mar del Plata', '7600', '30-55555555-5', 80, "
        "'S', 'N', '01', '02'), "
        "(4, '000004', 'John Smith', 'Córdoba 99', 'Tigre', '1648', 'AB123456', 94, 'S', 'N', '02', '01'), "
        "(5, '000005', 'Cooperativa Agrícola | Sur', 'Ruta 3 km 20', 'Cañuelas', '1814', '1234', 99, 'N', 'N', "
        "'01', '01')",
        "INSERT INTO DIRECCION_ENTREGA (ID_DIRECCION_ENTREGA, COD_CLIENTE, DIRECCION, LOCALIDAD, CODIGO_POSTAL) VALUES "
        "(1, '000001', 'Calle 50 800', 'La Plata', '1900')",
        "INSERT INTO GVA15 (ID_GVA15, IDENT_COMP, DESCRIPCIO, IVA_VTAS, TIPO_COMP) VALUES "
        "(1, 'FAC', 'Factura', 'S', 'F'), (2, 'N/D', 'Nota de débito', 'S', 'D'), "
        "(3, 'N/C', 'Nota de crédito', 'S', 'C'), (4, 'PRE', 'Presupuesto', 'N', 'F')",
        "INSERT INTO MEDIDA (ID_MEDIDA, SIGLA_MEDIDA) VALUES (1, 'UNI'), (2, 'KG'), (3, 'M2')",
        "INSERT INTO GVA125 (ID_GVA125, RENTA_PROD, DESCRIPCIO) VALUES (1, '011234', 'Bulonería'), "
        "(2, '021010', 'Cemento'), (3, '031500', 'Chapas')",
        "INSERT INTO STA11 (ID_STA11, COD_ARTICU, DESCRIPCIO, RENTA_PROD, RENTA_UM_S, RENTA_UM_V, RENTA_EQ_S, "
        "RENTA_EQ_V, PRODUCTO_TERMINADO_COT) VALUES "
        "(1, 'ART001', 'Tornillo hexagonal 1/4', '011234', '7', '1', 1, 0.01, 'S'), "
        "(2, 'ART002', 'Cemento portland 50 kg', '021010', '1', '1', 50, 50, 'S'), "
        "(3, 'ART003', 'Chapa galvanizada', '031500', '3', '3', 1, 1, 'N')",
        // Invoices, notes and their stock movements.
        "INSERT INTO GVA12 (ID_GVA12, T_COMP, N_COMP, ESTADO, SENIA, ID_A_RENTA, IMPORTE, FECHA_EMIS, COD_CLIENT, "
        "COD_TRANSP, COD_VENDED, COD_SUCURS, TCOMP_IN_V, AFEC_STK, ID_DIRECCION_ENTREGA) VALUES "
        "(1, 'FAC', 'A000100000101', 'EMI', 0, 0, 30000, '2026-12-10 00:00:00', '000001', 'T01', '01', '01', 'FR', 1, 1), "
        "(2, 'FAC', 'B000100000045', 'EMI', 0, 0, 15000, '2026-12-10 00:00:00', '000002', 'T01', '01', '01', 'FR', 1, NULL), "
        "(3, 'FAC', 'B000100000046', 'EMI', 0, 0, 50000, '2026-12-10 00:00:00', '000000', 'T02', '01', '01', 'FR', 1, NULL), "
        "(4, 'FAC', 'E000100000007', 'EMI', 0, 0, 2000, '2026-12-11 00:00:00', '000003', 'T02', '01', '01', 'FR', 1, NULL), "
        "(5, 'FAC', 'z000100000008', 'EMI', 0, 0, 45000, '2026-12-11 00:00:00', '000004', 'T01', '01', '01', 'FR', 1, NULL), "
        "(6, 'FAC', 'T000100000009', 'EMI', 0, 0, 1234.5, '2026-12-11 00:00:00', '000005', 'T01', '01', '01', 'FR', 0, NULL), "
        "(7, 'N/D', 'A000100000011', 'EMI', 0, 0, 500, '2026-12-11 00:00:00', '000001', 'T01', '01', '01', 'FR', 1, NULL), "
        "(8, 'N/C', 'A000100000101', 'EMI', 0, 0, 800, '2026-12-11 00:00:00', '000001', 'T01', '01', '01', 'DC', 1, NULL), "
        "(9, 'FAC', 'A000100000102', 'ANU', 0, 0, 999, '2026-12-11 00:00:00', '000001', 'T01', '01', '01', 'FR', 1, NULL)",
        "INSERT INTO STA14 (ID_STA14, T_COMP, N_COMP, TCOMP_IN_S, NCOMP_IN_S, COD_PRO_CL, ESTADO_MOV, FECHA_MOV, "
        "ID_A_RENTA, FILLER, IMPORTE_TOTAL_CON_IMPUESTOS, CANTIDAD_KILOS, COD_TRANSP, ID_DIRECCION_ENTREGA) VALUES "
        "(1, 'FAC', 'A000100000101', 'FR', '00000101', '000001', 'P', '2026-12-10 00:00:00', 0, '', 36300, 120, 'T01', 1), "
        "(2, 'FAC', 'B000100000045', 'FR', '00000045', '000002', 'P', '2026-12-10 00:00:00', 0, '', 18150, 30, 'T01', NULL), "
        "(3, 'FAC', 'B000100000046', 'FR', '00000046', '000000', 'P', '2026-12-10 00:00:00', 0, '', 60500, 800, 'T02', NULL), "
        "(4, 'FAC', 'E000100000007', 'FR', '00000007', '000003', 'P', '2026-12-11 00:00:00', 0, '', 2420, 5000, 'T02', NULL), "
        "(5, 'FAC', 'z000100000008', 'FR', '00000008', '000004', 'P', '2026-12-11 00:00:00', 0, '', 45000.01, 10, 'T01', NULL), "
        "(6, 'FAC', 'T000100000009', 'FR', '00000009', '000005', 'P', '2026-12-11 00:00:00', 0, '', 1493.75, 4500, 'T01', NULL), "
        "(7, 'N/D', 'A000100000011', 'FR', '00000011', '000001', 'P', '2026-12-11 00:00:00', 0, '', 605, 2, 'T01', NULL), "
        "(8, 'N/C', 'A000100000101', 'DC', '00000012', '000001', 'P', '2026-12-11 00:00:00', 0, '', 968, 3, 'T01', NULL), "
        "(9, 'REM', 'X000100000020', 'FR', '00000020', '000003', 'P', '2026-12-11 00:00:00', 0, '', 12100, 900, 'T02', NULL), "
        "(10, 'REM', 'R000100000021', 'RE', '00000021', '000000', 'P', '2026-12-11 00:00:00', 0, '', 3630, 40, 'T01', NULL), "
        "(11, 'REM', 'R000100000022', 'FR', '00000022', '000001', 'A', '2026-12-11 00:00:00', 0, '', 100, 1, 'T01', NULL)",
        "INSERT INTO GVA38 (ID_GVA38, T_COMP, N_COMP, N_CUIT, RAZON_SOCI, TIPO_DOC, IVA_L, IVA_D, LOCALIDAD, DOMICILIO, "
        "C_POSTAL, COD_PROVIN, LOCALIDAD_ENTREGA, DIRECCION_ENTREGA) VALUES "
        "(1, 'FAC', 'B000100000046', '20304050', 'Roberto Díaz', 96, 'S', 'N', 'Berazategui', 'Mitre 55', '1884', "
        "'01', NULL, NULL), "
        "(2, 'REM', 'R000100000021', '20-17654321-9', 'Obras Norte', 80, 'S', 'S', 'Pilar', 'Ruta 8 km 50', "
        "'1629', '01', NULL, NULL)",
        "INSERT INTO GVA53 (ID_GVA53, T_COMP, N_COMP, COD_ARTICU, CANTIDAD, PRECIO_PAN, CAN_EQUI_V, ID_MEDIDA_VENTAS) "
        "VALUES "
        "(1, 'FAC', 'A000100000101', 'ART001', 100, 50, 1, 1), (2, 'FAC', 'A000100000101', 'ART002', 2, 12500, 1, 2), "
        "(3, 'FAC', 'B000100000045', 'ART002', 1.5, 10000, 1, 2), (4, 'FAC', 'B000100000046', 'ART003', 10, 5000, 2, 3), "
        "(5, 'FAC', 'E000100000007', 'ART002', 100, 20, 1, 2), (6, 'FAC', 'z000100000008', 'ART001', 9000, 5, 1, 1), "
        "(7, 'FAC', 'T000100000009', 'ART001', 24.69, 50, 1, 1), (8, 'N/D', 'A000100000011', 'ART002', 1, 500, 1, 2), "
        "(9, 'N/C', 'A000100000101', 'ART001', -16, 50, 1, 1)",
        "INSERT INTO STA20 (ID_STA20, TCOMP_IN_S, NCOMP_IN_S, COD_ARTICU, CANTIDAD, PRECIO, EQUIVALENC, "
        "ID_MEDIDA_VENTAS) VALUES "
        "(1, 'FR', '00000020', 'ART002', 18, 550, 1, 2), (2, 'FR', '00000020', 'ART003', 5, 400, 1, 3), "
        "(3, 'RE', '00000021', 'ART001', 300, 10, 1, 1), (4, 'RE', '00000021', 'ART002', 0.5, 1200, 2, 2)",
        // The customers' classifier: wholesale and retail branches, a folder of
        // the potential customers only and one of the stock module only.
        "INSERT INTO GVA14FLD (ID_GVA14FLD, IDFOLDER, IDPARENT, DESCRIP, MODULES, CLASIFMU) VALUES "
        "(1, '01', '(', 'Mayoristas', 'V', 0), (2, '0101', '01', 'Ferreterías y corralones', 'V', 0), "
        "(3, '0102', '01', 'Distribuidoras', 'V', 0), (4, '02', '(', 'Minoristas', 'V', 1), "
        "(5, '0201', '02', 'Consumidores finales', 'V', 1), (6, '0202', '02', 'Clientes del exterior', 'V', 1), "
        "(7, '03', '(', 'Clientes potenciales', 'Z', 0), (8, '04', '(', 'Rubros de artículos', 'K', 0)",
        "INSERT INTO GVA14ITC (ID_GVA14ITC, CODE, IDFOLDER) VALUES (1, '000001', '0101'), (2, '000003', '0101'), "
        "(3, '000005', '0102'), (4, '000002', '0201'), (5, '000004', '0202')",
        "INSERT INTO GVA14REL (ID_GVA14REL, IDRELATION, DESCRIP) VALUES (1, 1, 'Clasificación principal')",
    };
    // The literals are UTF-8 text with accents, so fromUtf8 keeps names such as Juan Pérez intact.
    // Each array element is one statement made of adjacent pieces that the compiler joins, so a
    // comma left out between two statements would merge them into one.
    for (const char *sql : statements)
        db.Execute(QString::fromUtf8(sql));
    // The main window's keys, as the suite installs them for the program.
    db.Execute(QStringLiteral(
        "INSERT INTO TRA71 (ID_TRA71, ACCION, FORM, ORDEN, TECLAS, TECLAS_DEF) VALUES "
        "(1, 'ActAceptar', 'ACCION;FORM_TfrmMain', 1, 'F10', 'F10'), "
        "(2, 'actSalir', 'ACCION;FORM_TfrmMain', 2, 'Esc', 'Esc'), "
        "(3, 'actBorrar', 'ACCION;FORM_TfrmMain', 3, 'F2', 'F2'), "
        "(4, 'actLimpiarGrilla', 'ACCION;FORM_TfrmMain', 4, 'Ctrl+L', 'Ctrl+L'), "
        "(5, 'actEnviarExcel', 'ACCION;FORM_TfrmMain', 5, 'Ctrl+E', 'Ctrl+E'), "
        "(6, 'ActConfigConsulta', 'ACCION;FORM_TfrmMain', 6, 'F6', 'F6'), "
        "(7, 'actConfigurarTeclas', 'ACCION;FORM_TfrmMain', 7, 'Ctrl+F1', 'Ctrl+F1')"));
    // The column names do not tell what is kept in them: the agency user goes into FILLER and its
    // password into USER_CONT. The values are bound in the order of the question marks, that is
    // user, address, password. RestoreAgency writes the same columns and must be changed together
    // with this row.
    db.Execute(QStringLiteral("INSERT INTO GVA123 (AUT_BASICA, FILLER, PROXY_CONT, PORT_HTTP, PORT_PROXY, SERVIDOR, URL, "
                              "USER_CONT, USER_PROXY, USER_RENTA) VALUES (0, ?, '', 0, 0, '', ?, ?, '', 0)"),
               {AgencyUser, agencyUrl, AgencyPassword});
    db.Close();
}

// Ids go on from those CreateCompanyDatabase used: GVA12 ended at 9, so these are 10 and 11; STA14
// ended at 11, so these are 12 and 13. It therefore has to run once, after that method and on the
// same file, and new rows there need these ids moved.
void TDemoInstallation::AddDemoDocuments(const QString &file)
{
    TCB4DataBaseMV db;
    db.SetConnectionString(sqliteConnection(file));
    db.Open();
    // A000100000100 is the invoice already sent: 52 x 1000 gives its 52000, and its ID_A_RENTA 1
    // is also the value in the GVA124 row. Create writes that 1 and the invoice number into the
    // agency's files numero and informados, so these rows and both files have to change together.
    // B000100000047 is still unsent, with ID_A_RENTA 0 and 60 x 800 = 48000.
    const char *const statements[] = {
        "INSERT INTO GVA12 (ID_GVA12, T_COMP, N_COMP, ESTADO, SENIA, ID_A_RENTA, IMPORTE, FECHA_EMIS, COD_CLIENT, "
        "COD_TRANSP, COD_VENDED, COD_SUCURS, TCOMP_IN_V, AFEC_STK, ID_DIRECCION_ENTREGA) VALUES "
        "(10, 'FAC', 'A000100000100', 'EMI', 0, 1, 52000, '2026-12-09 00:00:00', '000003', 'T02', '01', '01', 'FR', 1, "
        "NULL), "
        "(11, 'FAC', 'B000100000047', 'EMI', 0, 0, 48000, '2026-12-11 00:00:00', '000005', 'T02', '01', '01', 'FR', 1, "
        "NULL)",
        "INSERT INTO STA14 (ID_STA14, T_COMP, N_COMP, TCOMP_IN_S, NCOMP_IN_S, COD_PRO_CL, ESTADO_MOV, FECHA_MOV, "
        "ID_A_RENTA, FILLER, IMPORTE_TOTAL_CON_IMPUESTOS, CANTIDAD_KILOS, COD_TRANSP, ID_DIRECCION_ENTREGA) VALUES "
        "(12, 'FAC', 'A000100000100', 'FR', '00000100', '000003', 'P', '2026-12-09 00:00:00', 0, '', 62920, 2600, "
        "'T02', NULL), "
        "(13, 'FAC', 'B000100000047', 'FR', '00000047', '000005', 'P', '2026-12-11 00:00:00', 0, '', 58080, 300, "
        "'T02', NULL)",
        "INSERT INTO GVA53 (ID_GVA53, T_COMP, N_COMP, COD_ARTICU, CANTIDAD, PRECIO_PAN, CAN_EQUI_V, ID_MEDIDA_VENTAS) "
        "VALUES (10, 'FAC', 'A000100000100', 'ART002', 52, 1000, 1, 2), (11, 'FAC', 'B000100000047', 'ART003', 60, 800, "
        "1, 3)",
        "INSERT INTO GVA124 (ID_GVA124, COD_INTEG, COT, FECHA_SAL, FILLER, HORA_SAL, ID_A_RENTA, NCOMP_RENT, "
        "NRO_PLANTA, NRO_PUERTA, PATENTE_AC, PATENTE_TR, REC_CALLE, REC_LOCALI, REC_RUTA, REC_TIPO) VALUES "
        "(1, '5d41402abc4b2a76b9719d911017c592', '', '2026-12-09 00:00:00', '000001', '160000', 1, 1, 1, 2, '', "
        "'AB123CD', '', '', '', 'U')",
    };
    for (const char *sql : statements)
        db.Execute(QString::fromUtf8(sql));
    db.Close();
}

// Removes and rebuilds the file like CreateCompanyDatabase, but with the tables that
// SystemTables() gives. Its one row names GVA14FLD, GVA14ITC and GVA14REL, which are filled in the
// company database, so renaming one of them has to be done in both places.
void TDemoInstallation::CreateSystemDatabase(const QString &file)
{
    QFile::remove(file);
    ErpSchema::Create(file, ErpSchema::Options{}, ErpSchema::SystemTables());
    TCB4DataBaseMV db;
    db.SetConnectionString(sqliteConnection(file));
    db.Open();
    db.Execute(QStringLiteral("INSERT INTO ada20 (ID_ada20, MASTER, TblFolder, TblItClasi, TblRelat) VALUES "
                              "(1, 'GVV14C', 'GVA14FLD', 'GVA14ITC', 'GVA14REL')"));
    db.Close();
}

QString TDemoInstallation::DefaultFolder()
{
    const QString env = qEnvironmentVariable("GENCOT_DEMO_DIR");
    if (!env.trimmed().isEmpty())
        return QDir::cleanPath(env);
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           + QStringLiteral("/gencot/demo"));
}

QString TDemoInstallation::InstallationFile(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("installation.ini"));
}

QString TDemoInstallation::CompanyDatabase(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("data/empresa.db"));
}

QString TDemoInstallation::SysInfoStore(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("sysinfo"));
}

QString TDemoInstallation::CommonAppData(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("appdata/common"));
}

QString TDemoInstallation::UserAppData(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("appdata/user"));
}

QString TDemoInstallation::AgencyFolder(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("agencia"));
}

namespace {

// The addresses the demo itself gave the agency settings, one a line: the
// last one, and while a new one is being stored that one too, so a run killed
// between the two writes still knows both. Anything else stored there was
// typed by the user. Absent in a demo built before it was kept.
QString givenFile(const QString &folder)
{
    return QDir(TDemoInstallation::AgencyFolder(folder)).filePath(QStringLiteral("direccion"));
}

// No value and an empty list mean different things to PointAgencyAt: no value, when the file
// cannot be opened, falls back to comparing host and path, while an empty list makes every stored
// address the user's. Blank lines are dropped, which matters because the writers may pass an empty
// earlier address. Reading stops at 16 KiB.
std::optional<QStringList> readGiven(const QString &folder)
{
    QFile f(givenFile(folder));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList urls;
    for (const QByteArray &line : f.read(16 * 1024).split('\n'))
        if (!line.trimmed().isEmpty())
            urls << QString::fromUtf8(line.trimmed());
    return urls;
}

// Replaces the whole list rather than adding to it, which is how the second call in PointAgencyAt
// and in RestoreAgency forgets the former address.
void writeGiven(const QString &folder, const QStringList &urls)
{
    writeBytes(givenFile(folder), urls.join(u'\n').toUtf8() + '\n');
}

// Separates two outcomes: a lock reported as Unavailable raises Exception with the reason, while
// one that was merely not obtained returns normally. Callers therefore must check isLocked() right
// after, as RestoreAgency and Create do.
void lockOrRefuse(platform::win::FileLock &lock)
{
    if (lock.lock(0) == platform::win::FileLock::Unavailable)
        throw Exception(lock.errorString());
}

} // namespace

// Reads the stored address, decides whose it is, and replaces it only when it is the demo's. For
// example, a new demo holds the address without a port and direccion lists the same; with port
// 8443 both end up holding the address with :8443, and the next run recognises that one in turn.
// When the address is the user's, storedUrl returns it as read, untrimmed. The method takes no
// lock itself.
bool TDemoInstallation::PointAgencyAt(const QString &folder, quint16 port, QString &storedUrl)
{
    TCB4DataBaseMV db;
    db.SetConnectionString(sqliteConnection(CompanyDatabase(folder)));
    db.Open();
    const auto rs = db.OpenQuery(QStringLiteral("SELECT URL FROM GVA123"));
    storedUrl = rs->isEmpty() ? QString() : rs->value(0).toString();
    // A URL the user typed (F6) is theirs: the demo never overrides it.
    const QString stored = storedUrl.trimmed();
    const std::optional<QStringList> given = readGiven(folder);
    const QUrl url(stored);
    // The record decides when there is one, by exact text, so a typed address that differs only in
    // its port still counts as the user's. Without a record only host and path are compared,
    // because the port can differ from run to run.
    const bool ours = given ? given->contains(stored) : url.host() == kAgencyHost && url.path() == kAgencyPath;
    if (!rs->isEmpty() && !ours) {
        db.Close();
        return false;
    }
    storedUrl = StandInAgencyUrl(port);
    // Has to come before the UPDATE: with the order reversed, a run stopped in between would leave
    // the new address stored but unlisted, and the next call would take it for the user's and
    // return false.
    writeGiven(folder, {stored, storedUrl});
    db.Execute(QStringLiteral("UPDATE GVA123 SET URL = ?"), {storedUrl});
    db.Close();
    // Only now can the former address go: kept on record, it would be taken for the demo's if the
    // user later typed it again.
    writeGiven(folder, {storedUrl});
    return true;
}

QString TDemoInstallation::RunLockFile(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("run-demo.lock"));
}

QString TDemoInstallation::AgencyLockFile(const QString &folder)
{
    return QDir(AgencyFolder(folder)).filePath(QStringLiteral("agencia.lock"));
}

// Takes both locks, run before agency, overwrites the settings whatever they hold, and shortens
// the record to the address without a port. Each refusal returns before the database is opened.
// The lock objects are locals and live until the method returns, so they cover the last writeGiven
// too.
TDemoInstallation::RestoreResult TDemoInstallation::RestoreAgency(const QString &folder)
{
    if (!QFileInfo::exists(CompanyDatabase(folder)))
        throw Exception(QStringLiteral("%1 no tiene una instalación de demostración").arg(folder));
    // Held while the settings change, so that no run starts meanwhile.
    platform::win::FileLock run(RunLockFile(folder));
    lockOrRefuse(run);
    if (!run.isLocked())
        return DemoRunning;
    platform::win::FileLock agency(AgencyLockFile(folder));
    lockOrRefuse(agency);
    if (!agency.isLocked())
        return AgencyInUse;
    TCB4DataBaseMV db;
    db.SetConnectionString(sqliteConnection(CompanyDatabase(folder)));
    db.Open();
    const auto rs = db.OpenQuery(QStringLiteral("SELECT URL FROM GVA123"));
    const QString before = rs->isEmpty() ? QString() : rs->value(0).toString().trimmed();
    // The address found here may be one the user typed. Listing it means that, if the run stops
    // before the UPDATE, the next PointAgencyAt treats it as the demo's and replaces it, which is
    // what the restore was called for.
    writeGiven(folder, {before, StandInAgencyUrl()});
    // The stand-in is reached directly, never through a proxy; the port is
    // the one the next run's stand-in gets (PointAgencyAt).
    db.Execute(QStringLiteral("UPDATE GVA123 SET URL = ?, FILLER = ?, USER_CONT = ?, AUT_BASICA = 0, PORT_PROXY = 0, "
                              "SERVIDOR = '', USER_PROXY = '', PROXY_CONT = ''"),
               {StandInAgencyUrl(), AgencyUser, AgencyPassword});
    db.Close();
    writeGiven(folder, {StandInAgencyUrl()});
    return Restored;
}

// Works in a fixed order: folder, lock, check for an existing demo, databases, installation file,
// service and agency files, transformations, log. The installation file comes after the databases,
// so a failure while filling them leaves none behind. An Exception undoes nothing: once one of the
// three checked files exists, a folder where a build stopped midway answers DemoExists next time.
TDemoInstallation::CreateResult TDemoInstallation::Create(const QString &folder)
{
    // Made absolute because the connection strings and the WorkingDir and CommonFilesQuarvClient
    // records keep it in files, and the program may be started from another folder.
    const QString root = QDir(folder).absolutePath();
    const QString companyDb = CompanyDatabase(root);
    const QString systemDb = QDir(root).filePath(QStringLiteral("system/sistema.db"));
    // Held while building, so that no run starts on a half-built folder.
    makeFolder(root);
    // The lock file lies inside root, so the folder has to exist before this. The check for an
    // existing demo comes after the lock, so that two builders started together cannot both find
    // the folder empty.
    platform::win::FileLock run(RunLockFile(root));
    lockOrRefuse(run);
    if (!run.isLocked())
        return CreateWhileRunning;
    for (const QString &file : {InstallationFile(root), companyDb, systemDb})
        if (QFileInfo::exists(file))
            return DemoExists;
    for (const char *sub : {"data", "system", "config", "common", "trabajo"})
        makeFolder(QDir(root).filePath(QString::fromLatin1(sub)));

    CreateCompanyDatabase(companyDb);
    AddDemoDocuments(companyDb);
    CreateSystemDatabase(systemDb);

    platform::win::InstallationContents contents;
    contents.values = {
        {QStringLiteral("Number"), Number},
        {QStringLiteral("Identification"), QStringLiteral("GENCOT-DEMO-") + Number},
        {QStringLiteral("Legislation"), QStringLiteral("ARG")},
        {QStringLiteral("Edition"), QStringLiteral("G")},
        {QStringLiteral("Country"), QStringLiteral("ARGENTINA")},
        {QStringLiteral("Modules"), QString()},
        {QStringLiteral("Version"), TInitApp::DataVersion},
        {QStringLiteral("SystemName"), QStringLiteral("SISTEMA")},
        {QStringLiteral("SystemConnectionString"), sqliteConnection(systemDb)},
        {QStringLiteral("ActiveServer"), QStringLiteral("localhost")},
        {QStringLiteral("SystemDir"), QStringLiteral("system")},
        {QStringLiteral("ConfigDir"), QStringLiteral("config")},
        {QStringLiteral("CommonDir"), QStringLiteral("common")},
        // The stand-in agency's certificate is signed by this CA only.
        {QStringLiteral("AgencyCaFile"), QStringLiteral("agencia/ca.pem")},
    };
    platform::win::InstallationUser user;
    user.logOnName = User;
    user.id = QStringLiteral("1");
    user.name = QStringLiteral("Usuario de demostración");
    user.companies = {Company};
    user.menus = {QStringLiteral("*")};
    user.password = Password;
    contents.users = {user};
    platform::win::InstallationCompany company;
    company.code = Company;
    company.id = QStringLiteral("1");
    company.name = QStringLiteral("Empresa de Demostración S.A.");
    company.dataDir = QStringLiteral("DEMO");
    company.connectionString = sqliteConnection(companyDb);
    contents.companies = {company};
    if (!Installation::create(InstallationFile(root), contents))
        throw Exception(QStringLiteral("No se pudo escribir %1").arg(InstallationFile(root)));

    // The records the system-information service hands out for this installation.
    const QString store = SysInfoStore(root);
    if (!platform::remoting::SysInfoStore(store).ensureLayout())
        throw Exception(QStringLiteral("No se pudo crear la carpeta %1").arg(store));
    writeFile(QDir(store).filePath(QStringLiteral("clients/") + Number + QStringLiteral("/basic.txt")),
              record({{QStringLiteral("Description"), QStringLiteral("Instalación de demostración")},
                      {QStringLiteral("TipoSistema"), QStringLiteral("DORVIKA")},
                      {QStringLiteral("CountryCustomization"), QStringLiteral("AR")},
                      {QStringLiteral("PlataformaCliente"), QStringLiteral("MIRVA")},
                      {QStringLiteral("WorkingDir"), withSlash(QDir(root).filePath(QStringLiteral("trabajo")))}}));
    writeFile(QDir(store).filePath(QStringLiteral("platform/client.txt")),
              record({{QStringLiteral("CommonFilesQuarvClient"),
                       withSlash(QDir(root).filePath(QStringLiteral("common")))}}));

    // What the stand-in agency takes: the demo company's user and password,
    // at the path of the agency's service; its numbers and the documents it
    // accepted go on from the sending recorded above. It holds the agency's
    // password: its owner's only, like the company database.
    const QString agency = AgencyFolder(root);
    writeFile(QDir(agency).filePath(QStringLiteral("agencia.ini")),
              QStringLiteral("[Agencia]\r\nUser=") + AgencyUser + QStringLiteral("\r\nPassword=") + AgencyPassword
                  + QStringLiteral("\r\nPath=") + kAgencyPath + QStringLiteral("\r\n"),
              platform::text::DurableFile::OwnerOnly);
    // Matches the ID_A_RENTA 1 that AddDemoDocuments stored with the sent invoice, so the agency's
    // number and the database start from the same sending.
    writeFile(QDir(agency).filePath(QStringLiteral("numero")), QStringLiteral("1\n"));
    writeFile(QDir(agency).filePath(QStringLiteral("informados")), QStringLiteral("01 A000100000100\n"));
    // CreateCompanyDatabase stored this same address through its default argument. Listing it lets
    // the first PointAgencyAt recognise it as the demo's by exact text.
    writeGiven(root, {StandInAgencyUrl()});

    // The agency's reply transformations belong to the system folder.
    for (const char *name : {"TransformationCOT.xtr", "TransformationError.xtr"}) {
        const QString target = QDir(root).filePath(QStringLiteral("system/") + QString::fromLatin1(name));
        QFile source(QStringLiteral(GENCOT_RESOURCES_DIR "/") + QString::fromLatin1(name));
        QByteArray data;
        if (source.open(QIODevice::ReadOnly))
            data = source.readAll();
        // One test covers three cases: a file that did not open leaves data empty, an empty file
        // does too, and a read that broke off partway is caught by error(), because readAll itself
        // reports none. The target is written only after it, so partial data is not stored.
        if (data.isEmpty() || source.error() != QFileDevice::NoError)
            throw Exception(QStringLiteral("No se pudo leer %1").arg(source.fileName()));
        writeBytes(target, data);
    }

    // Log.Ini comes from the log's first line.
    if (qEnvironmentVariableIsEmpty("GENCOT_COMMON_APPDATA")) {
        // Changes the environment of the whole process, and of programs it starts later, not just
        // of this call. The two resets have to follow it: anything kept from before the change
        // would still belong to the old folder. When the variable was already set, this is skipped
        // and the caller's folder is used.
        qputenv("GENCOT_COMMON_APPDATA", QFile::encodeName(CommonAppData(root)));
        TQvPaths::ResetCache();
        TManagedLogFile::ClearThreadData();
    }
    makeFolder(qEnvironmentVariable("GENCOT_COMMON_APPDATA"));
    TManagedLogFile::Write(ltAudit, QStringLiteral("Instalación de demostración creada en %1").arg(root));
    return Created;
}

// With the default user this gives MENU, GENCOT, demo, DEMO, 5001. The values go by position, and
// neither a program name nor the password is among them.
QStringList TDemoInstallation::CommandLine(const QString &user)
{
    return {QStringLiteral("MENU"), QStringLiteral("GENCOT"), user, Company, MenuId};
}
