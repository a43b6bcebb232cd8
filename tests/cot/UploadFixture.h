#pragma once
// The data module against a fake agency of the tests' own: the agency's
// replies as the tests shape them and the fixture that points the settings
// at the agency.
#include "CotFixture.h"

#include "support/FakeServers.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>

#include <chrono>

struct Remito
{
    QString unico;
    QString procesado;
    QString cot;
    QList<QPair<QString, QString>> errores;
};

// An accepted reply shaped as the agency's: its lists carry class="list", and
// its bytes are ISO-8859-1 (accented letters as single bytes) unless asked for UTF-8.
// It names the file posted (the fake agency fills "@ARCHIVO@" in) unless told another.
inline QByteArray Reply(const QList<Remito> &remitos, const QString &numero = QStringLiteral("104857361"),
                        const QString &integridad = QStringLiteral("9c4e1a7b2f6d8e03a5b1c7d9e2f4a6b8"), bool utf8 = false,
                        const QString &archivo = QStringLiteral("@ARCHIVO@"),
                        const QString &cuit = QStringLiteral("30712345671"))
{
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"%3\"?>\n<TBCOMPROBANTE>\n"
                               "  <cuitEmpresa>%5</cuitEmpresa>\n  <numeroComprobante>%1</numeroComprobante>\n"
                               "  <nombreArchivo>%4</nombreArchivo>\n"
                               "  <codigoIntegridad>%2</codigoIntegridad>\n  <validacionesRemitos class=\"list\">\n")
                    .arg(numero, integridad, utf8 ? QStringLiteral("UTF-8") : QStringLiteral("ISO-8859-1"), archivo, cuit);
    for (const Remito &r : remitos) {
        x += QStringLiteral("    <remito>\n      <numeroUnico>%1</numeroUnico>\n      <procesado>%2</procesado>\n")
                 .arg(r.unico, r.procesado);
        if (!r.cot.isEmpty())
            x += QStringLiteral("      <cot>%1</cot>\n").arg(r.cot);
        if (!r.errores.isEmpty()) {
            x += QStringLiteral("      <errores class=\"list\">\n");
            for (const auto &e : r.errores)
                x += QStringLiteral("        <error>\n          <codigo>%1</codigo>\n          <descripcion>%2</descripcion>\n"
                                    "        </error>\n")
                         .arg(e.first, e.second);
            x += QStringLiteral("      </errores>\n");
        }
        x += QStringLiteral("    </remito>\n");
    }
    x += QStringLiteral("  </validacionesRemitos>\n</TBCOMPROBANTE>\n");
    return utf8 ? x.toUtf8() : x.toLatin1();
}

inline QStringList Rows(TDataSet *ds, const QStringList &fields)
{
    QStringList rows;
    for (int i = 0; i < int(ds->VisibleRows().size()); ++i) {
        QStringList values;
        for (const QString &f : fields)
            values << ds->FieldTextAt(i, ds->FieldByName(f));
        rows << values.join(u'|');
    }
    return rows;
}

inline const char *const kProxyVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};


class Upload : public CotFixture
{
protected:
    void SetUp() override
    {
        for (const char *v : kProxyVariables)
            env.emplace_back(std::make_unique<testsupport::ScopedEnv>(v));
        CotFixture::SetUp();
        for (const char *name : {"TransformationCOT.xtr", "TransformationError.xtr"})
            QFile::copy(QStringLiteral(GENCOT_TEST_SOURCE_DIR "/resources/") + QString::fromLatin1(name),
                        QDir(work()).filePath(QString::fromLatin1(name)));
        dm->ConnectTimeout = std::chrono::seconds(5);
        dm->RequestTimeout = std::chrono::seconds(3);
    }

    void Point(const QString &url)
    {
        conn->Execute(QStringLiteral("UPDATE GVA123 SET URL = ?"), {DbValue(url)});
    }

    void LoadTwo()
    {
        Cargar({{QStringLiteral("FAC"), QStringLiteral("A000100000101")},
                {QStringLiteral("REM"), QStringLiteral("R000100000021")}});
    }

    // The agency's replies kept in the work folder.
    QStringList Respuestas() const { return QDir(work()).entryList({QStringLiteral("*FileLogRentas*")}, QDir::Files); }
    QString Copia(const char *name) const { return QDir(work()).filePath(QString::fromLatin1(name)); }
    int Count(const QString &sql) { return Value(sql).toInt(); }

    std::vector<std::unique_ptr<testsupport::ScopedEnv>> env;
};

