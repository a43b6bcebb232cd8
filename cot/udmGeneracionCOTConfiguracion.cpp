// The COT data module's agency settings: the gva123 row read into the
// module's properties and written back from them.
#include "udmGeneracionCOT.h"
#include "udmGeneracionCOT_p.h"

#include "foundation/Exceptions.h"

using namespace platform::db;
using namespace GeneracionCOT;

// Moves one row of connection settings between gva123 and the module's properties, through the
// single dataset adsGva123 that both methods close before and after use. The load fills the
// properties that a sending then uses, and GenerarEnvio sends nothing when it returns false. The
// save writes the same eight columns back inside a transaction. Both log a std::exception and
// report it as false.
bool TdmGenCOT::CargarGva123()
{
    Log(QStringLiteral("TdmGenCOT.CargarGva123 Entre"));
    bool result = false;
    try {
        adsGva123->Close();
        adsGva123->SetCommandText(QStringLiteral("Select * from gva123 with (nolock) "));
        adsGva123->Open();
        // An empty table is not a failure: the properties keep the values they had and the load
        // still returns true.
        if (!adsGva123->IsEmpty()) {
            const QString filler = Texto(adsGva123, "FILLER");
            bool ok = false;
            const qint64 usuario = filler.toLongLong(&ok);
            // Checked before the first assignment, so a user number that does not parse leaves all
            // the properties as they were.
            if (!ok)
                throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(filler));
            Usuario_Rentas = usuario;
            FPass_Rentas = Texto(adsGva123, "USER_CONT");
            http = Texto(adsGva123, "URL");
            ProxyPuerto = int(Numero(adsGva123, "PORT_PROXY"));
            FProxyUsername = Texto(adsGva123, "USER_PROXY");
            FProxyServer = Texto(adsGva123, "SERVIDOR");
            FProxyPassword = Texto(adsGva123, "PROXY_CONT");
            BasicAuthentication = adsGva123->FieldByName(u"AUT_BASICA")->AsBoolean();
        }
        adsGva123->Close();
        result = true;
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.CargarGva123 "), e);
        adsGva123->Close();
    }
    Log(QStringLiteral("TdmGenCOT.CargarGva123 Sali"));
    return result;
}

bool TdmGenCOT::Grabar_Gva123()
{
    Log(QStringLiteral("TdmGenCOT.Grabar_Gva123 entre"));
    // Filled only when a value is too long; after any other failure it stays empty and the cause
    // is just in the log.
    FMensajeGva123.clear();
    bool result = false;
    TCB4DatabaseMV_SQL *db = nullptr;
    try {
        db = Conexion();
        db->StartTransaction();
        adsGva123->Close();
        adsGva123->SetCommandText(QStringLiteral("Select * from gva123 with (nolock) "));
        adsGva123->Open();
        // The table is kept to one settings row: the first save inserts it, later ones edit the
        // first row found.
        if (adsGva123->IsEmpty())
            adsGva123->Append();
        else {
            adsGva123->First();
            adsGva123->Edit();
        }
        // A value longer than its column is refused, never cut to fit.
        const struct
        {
            const char *columna;
            const char *nombre;
            QString valor;
        } textos[] = {
            {"FILLER", "Usuario", QString::number(Usuario_Rentas)},
            {"USER_CONT", "Contraseña", Pass_Rentas()},
            {"URL", "URL", http},
            {"USER_PROXY", "Usuario del proxy", ProxyUsername()},
            {"SERVIDOR", "Servidor del proxy", ProxyServer()},
            {"PROXY_CONT", "Contraseña del proxy", ProxyPassword()},
        };
        for (const auto &t : textos) {
            TField *f = adsGva123->FieldByName(QString::fromLatin1(t.columna));
            // A column reporting size 0 has no limit here. With a size of 20, 20 characters pass
            // and 21 are refused.
            if (f->Size() > 0 && t.valor.size() > f->Size()) {
                FMensajeGva123 = QStringLiteral("El campo %1 admite como máximo %2 caracteres.")
                                     .arg(QString::fromUtf8(t.nombre))
                                     .arg(f->Size());
                // Fields already set in this loop are still unposted, so the handler below
                // discards them with the rest.
                throw Exception(FMensajeGva123);
            }
            f->SetAsString(t.valor);
        }
        adsGva123->FieldByName(u"PORT_PROXY")->SetAsInteger(ProxyPuerto);
        adsGva123->FieldByName(u"AUT_BASICA")->SetAsBoolean(BasicAuthentication);
        adsGva123->Post();
        db->Commit();
        adsGva123->Close();
        result = true;
    } catch (const std::exception &e) {
        LogError(QStringLiteral("TdmGenCOT.Grabar_Gva123 "), e);
        // A failing cancel or rollback is logged here, so it does not escape in place of the false
        // result.
        try {
            if (adsGva123->Active() && (adsGva123->State() == dsEdit || adsGva123->State() == dsInsert))
                adsGva123->Cancel();
            // db is still null when Conexion() itself threw.
            if (db && db->InTransaction())
                db->Rollback();
        } catch (const std::exception &e2) {
            LogError(QStringLiteral("TdmGenCOT.Grabar_Gva123 "), e2);
        }
        adsGva123->Close();
    }
    Log(QStringLiteral("TdmGenCOT.Grabar_Gva123 Sali"));
    return result;
}
