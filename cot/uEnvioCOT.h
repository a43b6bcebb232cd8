#pragma once
// One sending's own record: the documents its COT file carries and the trip
// data its write-back records, with the names of every file that sending
// owns in the work folder (the COT file itself, the agency's reply and this
// record, kept beside them while the sending runs). A sending that is
// interrupted after posting, or whose reply could not be recorded yet,
// leaves its record and its reply behind; the next sending of the
// installation finds them and finishes its write-back. A sending whose
// outcome is not known (the file may have reached the agency without a
// reply that settles it) keeps its record under the name of an unknown
// outcome while any of its documents is unrecorded: no sending posts those
// documents again without the clerk's word.
// A plain value; reading and writing files is the caller's.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

struct TDocumentoEnviado
{
    QString Tipo, Numero; // T_Comp and N_Comp as the grid holds them
    QString Codigo;       // the unique code of record 02, its number trimmed ("01 A000100000101")
    QDate Fecha;
    QString Localidad, Domicilio; // of the destination
    double ConImpuesto = 0, Kilos = 0;
    qint64 Vinculo = 0; // its link (Id_A_Renta) when the file was composed
};

struct TEnvioCOT
{
    QString Archivo;   // the COT file's name, without folder
    QString Secuencia; // the reserved sequence, six digits
    QString Cuit;      // the company's CUIT as the file name carries it
    // The installation's code of the company that sent it: companies of one
    // CUIT share the file names, never each other's sendings. Empty in
    // records of earlier versions, which every company of the CUIT reads.
    QString Empresa;
    int Planta = 0, Puerta = 0;
    QDateTime FechaSalida;
    QString HoraSalida; // hhmm
    QString TipoRecorrido, RLocalidad, RCalle, RRuta, PatenteT, PatenteA;
    QList<TDocumentoEnviado> Documentos;

    // The COT file's name without ".txt": every other file of the sending begins with it.
    QString Base() const;
    QString ArchivoRespuesta() const { return Base() + SufijoRespuesta(); }
    QString ArchivoRespuestaError() const { return Base() + SufijoRespuestaError(); }
    QString ArchivoEnvio() const { return Base() + SufijoEnvio(); }
    QString ArchivoIncierto() const { return Base() + SufijoIncierto(); }
    // A company's own hold on the documents of a sending that another company
    // of the CUIT took for its own while this company's clerk also said it
    // was his: the documents stay of unknown outcome here until he settles
    // them, whatever the other company does with its record. Empty for a
    // code that cannot be part of a file name.
    QString ArchivoRetencion(const QString &Empresa) const;
    // A copy of a reply set aside for the user: the reply's name with the date and time.
    static QString NombreApartado(const QString &Respuesta, const QDateTime &Momento);

    // The documents by unique code (number trimmed); more than one means the
    // code cannot tell them apart.
    QHash<QString, QList<int>> Indice() const;

    QByteArray ToJson() const;
    // False, with the reason, for text that is not a whole record or holds a
    // value of another kind than the program writes there.
    static bool FromJson(const QByteArray &Json, TEnvioCOT &Envio, QString *Error = nullptr);
    // The record read from the file named Nombre (without folder) of the
    // company of that CUIT: every name of the sending derives from that name
    // by the program's own rule. A name of another form, or contents that
    // disagree with it (another file, another company, another sequence), are
    // refused with the reason.
    static bool LeerRegistro(const QString &Nombre, const QByteArray &Json, const QString &Cuit, TEnvioCOT &Envio,
                             QString *Error = nullptr);
    // Whether a base name is one the program gives a sending of that company:
    // TB_<CUIT>_<plant and door>_<yyyyMMdd>_<sequence>.
    static bool BaseValida(const QString &Base, const QString &Cuit);
    static QString SecuenciaDe(const QString &Base);
    // The base name of a record's name (of its sending, of unknown outcome, or a hold).
    static QString SinSufijo(const QString &Registro);
    // Whether the record says it is another company's than the one of that
    // code. A record without a company says nothing: whose it is, only the
    // company databases can tell.
    bool DeOtraEmpresa(const QString &Codigo) const
    {
        return !Empresa.isEmpty() && !Codigo.isEmpty() && Empresa != Codigo;
    }
    // The most documents a sending is built for. One trip's load is tens of
    // documents; 5,000 is what the COT file's composition is measured at.
    static constexpr qint64 DocumentosPorEnvio = 5000;
    // A document at its heaviest in the record: its texts at their grid
    // widths (type 3, number 13, code 17, date 10, locality 50, address 30:
    // 123 characters), each character written as a six-byte escape (738);
    // its three numbers at their longest (24, 24 and 20: 68); its keys,
    // quotes and indentation (about 260): under 1,100 bytes. The trip's data,
    // at the widths of their columns, add a few KiB.
    static constexpr qint64 DocumentoMasPesado = 1100;
    // A record is never larger than this: the heaviest record of the largest
    // sending (5.5 MB) with room to spare, and a planted file of junk costs
    // little to refuse. A sending whose record would be larger is not sent.
    static constexpr qint64 TopeRegistro = qint64(8) * 1024 * 1024;
    static_assert(DocumentosPorEnvio * DocumentoMasPesado + 64 * 1024 < TopeRegistro);

    static QString SufijoRespuesta() { return QStringLiteral("_FileLogRentas.xml"); }
    static QString SufijoRespuestaError() { return QStringLiteral("_FileLogRentasError.xml"); }
    static QString SufijoEnvio() { return QStringLiteral("_Envio.json"); }
    static QString SufijoIncierto() { return QStringLiteral("_Incierto.json"); }
    // "_Incierto_<company code>.json"; empty for a code that cannot be part of a file name.
    static QString SufijoRetencion(const QString &Empresa);
    // A company code fit for a file name: 1 to 32 letters, digits or dashes.
    static bool EmpresaParaNombre(const QString &Empresa);

    // The base names of the sendings of the company of that CUIT (11 digits)
    // that left a record or a reply in the folder, oldest sequence first;
    // anything under such a name counts, a link or a folder too, so it is told.
    static QStringList Pendientes(const QString &Carpeta, const QString &Cuit);
    // The base names of the sendings of that company whose outcome is unknown, oldest sequence first.
    static QStringList Inciertos(const QString &Carpeta, const QString &Cuit);
    // The base names of the sendings the company of that code holds documents
    // of under a hold of its own, oldest sequence first.
    static QStringList Retenciones(const QString &Carpeta, const QString &Cuit, const QString &Empresa);
    // The base names of the sendings any company of the CUIT holds documents of under a hold.
    static QSet<QString> ConRetencion(const QString &Carpeta, const QString &Cuit);
};
