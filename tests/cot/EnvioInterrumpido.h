#pragma once
// What a sending killed after posting leaves in the work folder: its COT
// file, its record and, when the agency's answer had been saved, the reply.
#include "cot/uEnvioCOT.h"

#include "support/TempDir.h"

#include <QDir>

// A sending of the demo company (plant 7, door 12) of one invoice, FAC A000100000101.
inline TEnvioCOT EnvioDeUnaFactura(const QString &secuencia)
{
    TEnvioCOT e;
    e.Archivo = QStringLiteral("TB_30712345671_007012_20261212_") + secuencia + QStringLiteral(".txt");
    e.Secuencia = secuencia;
    e.Cuit = QStringLiteral("30712345671");
    e.Planta = 7;
    e.Puerta = 12;
    e.FechaSalida = QDateTime(QDate(2026, 12, 12), QTime(0, 0));
    e.HoraSalida = QStringLiteral("0830");
    e.TipoRecorrido = QStringLiteral("U");
    e.PatenteT = QStringLiteral("AA000AA");
    TDocumentoEnviado d;
    d.Tipo = QStringLiteral("FAC");
    d.Numero = QStringLiteral("A000100000101");
    d.Codigo = QStringLiteral("01 A000100000101");
    d.Fecha = QDate(2026, 12, 10);
    d.ConImpuesto = 36300;
    d.Kilos = 120;
    e.Documentos << d;
    return e;
}

// The files of that sending in the folder; a reply file only when a reply is given.
inline void DejarEnvioInterrumpido(const QString &folder, const TEnvioCOT &e, const QByteArray &reply,
                                   bool record = true, bool error = false)
{
    testsupport::writeAll(QDir(folder).filePath(e.Archivo), QByteArrayLiteral("01|30712345671\r\n"));
    if (record)
        testsupport::writeAll(QDir(folder).filePath(e.ArchivoEnvio()), e.ToJson());
    if (!reply.isNull())
        testsupport::writeAll(QDir(folder).filePath(error ? e.ArchivoRespuestaError() : e.ArchivoRespuesta()), reply);
}
