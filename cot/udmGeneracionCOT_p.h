#pragma once
// What the files of the COT data module (udmGeneracionCOT*.cpp) share and no
// one else uses: the log, the reading of dataset values, and the finding of a
// reply's document among those the file carried.
#include "uEnvioCOT.h"

#include <QHash>
#include <QList>
#include <QString>

#include <exception>

namespace platform::db {
class TDataSet;
}

namespace GeneracionCOT {

// What the user is told whenever the agency may have the file without its result here.
inline const QString kPuedeHaberloProcesado = QStringLiteral(
    "Rentas puede haber procesado el archivo: antes de enviarlo nuevamente, verifique en Rentas si sus "
    "comprobantes ya tienen COT.");
// Held while a sending of the installation runs, so sendings take turns.
inline const QString kTurnoEnvio = QStringLiteral("EnvioCOT.lock");

void Log(const QString &text);
void LogError(const QString &prefix, const std::exception &e);
QString MessageOf(const std::exception &e);

// A column whose every value is null may come without a type, and so without
// a field: it reads as missing.
QString Texto(const platform::db::TDataSet *ds, const char *name);
double Numero(const platform::db::TDataSet *ds, const char *name);
bool EsNulo(const platform::db::TDataSet *ds, const char *name);
// The same of a field found once for many rows (null: missing).
QString Texto(const platform::db::TField *f);
double Numero(const platform::db::TField *f);
bool EsNulo(const platform::db::TField *f);
const platform::db::TField *Campo(const platform::db::TDataSet *ds, const char *name);

QString ConBarra(const QString &path);

// A text of the agency's for a message or the log: whole up to Tope
// characters, otherwise its beginning and its length (the kept reply holds it all).
QString Acotado(const QString &Texto, qsizetype Tope = 500);

// Why the company database refused a write, for the user.
QString CausaBaseDeDatos(const std::exception &e);

// A unique code as the sending's index keys it: type code, one blank, the number trimmed.
QString ClaveCodigo(const QString &CodigoUnico);
// The document of the sending that a unique code of the reply names; null,
// with the reason, when none or more than one does.
const TDocumentoEnviado *Ubicar(const TEnvioCOT &Envio, const QHash<QString, QList<int>> &Indice,
                                const QString &CodigoUnico, QString &Motivo);

} // namespace GeneracionCOT
