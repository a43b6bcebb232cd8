// The record of a sending, kept in the work folder until its reply is
// recorded: read back whole, and written as the JSON reader itself writes it
// indented, whatever its texts and numbers hold.
#include "cot/uEnvioCOT.h"

#include <QJsonDocument>

#include <gtest/gtest.h>


namespace {

TEnvioCOT Envio(const QString &texto, double numero, qint64 vinculo, int documentos)
{
    TEnvioCOT e;
    e.Archivo = QStringLiteral("TB_30712345671_007012_20261212_000001.txt");
    e.Secuencia = QStringLiteral("000001");
    e.Cuit = QStringLiteral("30712345671");
    e.Planta = 7;
    e.Puerta = -12;
    e.FechaSalida = QDateTime(QDate(2026, 12, 12), QTime(8, 30));
    e.HoraSalida = QStringLiteral("0830");
    e.TipoRecorrido = QStringLiteral("U");
    e.RLocalidad = texto;
    e.RCalle = texto;
    e.PatenteT = QStringLiteral("AB123CD");
    for (int i = 0; i < documentos; ++i) {
        TDocumentoEnviado d;
        d.Tipo = QStringLiteral("FAC");
        d.Numero = QStringLiteral("A000300000%1").arg(i);
        d.Codigo = QStringLiteral("01 ") + d.Numero;
        if (i == 0)
            d.Fecha = QDate(2026, 12, 10);
        d.Localidad = texto;
        d.Domicilio = texto;
        d.ConImpuesto = numero;
        d.Kilos = -numero;
        d.Vinculo = vinculo;
        e.Documentos << d;
    }
    return e;
}

} // namespace

TEST(SendingRecord, IsWrittenAsTheReaderWritesItAndReadsBackWhole)
{
    const struct
    {
        const char *name;
        QString texto;
        double numero;
        qint64 vinculo;
        int documentos;
    } cases[] = {
        {"plain", QStringLiteral("Calle 12"), 1210.6, 104857361, 2},
        {"accents and signs", QStringLiteral("Peñaloza \"El Ñandú\" \\ 1/2 €"), 0.1, 0, 1},
        {"control characters", QStringLiteral("a\tb\nc\rd\be\ff") + QChar(0x01) + QChar(0x1F) + QChar(0x7F), 12, -1, 1},
        {"empty texts", QString(), -0.0, 0, 1},
        {"whole and large numbers", QStringLiteral("x"), 1e16, (1LL << 62) + 1, 1},
        {"tiny and huge numbers", QStringLiteral("x"), 1.5e-7, 1LL << 53, 1},
        {"numbers beyond whole ones", QStringLiteral("x"), 1e300, -(1LL << 40), 1},
        {"no documents", QStringLiteral("x"), 1, 0, 0},
    };
    for (const auto &c : cases) {
        const TEnvioCOT e = Envio(c.texto, c.numero, c.vinculo, c.documentos);
        const QByteArray json = e.ToJson();
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << c.name << " " << error.errorString().toStdString();
        EXPECT_EQ(json, doc.toJson(QJsonDocument::Indented)) << c.name;

        TEnvioCOT leido;
        ASSERT_TRUE(TEnvioCOT::FromJson(json, leido)) << c.name;
        EXPECT_EQ(leido.ToJson(), json) << c.name;
        EXPECT_EQ(leido.RCalle, c.texto) << c.name;
        ASSERT_EQ(leido.Documentos.size(), c.documentos) << c.name;
        if (c.documentos > 0) {
            EXPECT_EQ(leido.Documentos[0].Domicilio, c.texto) << c.name;
            EXPECT_EQ(leido.Documentos[0].ConImpuesto, c.numero) << c.name;
            EXPECT_EQ(leido.Documentos[0].Fecha, QDate(2026, 12, 10)) << c.name;
        }
    }
}
