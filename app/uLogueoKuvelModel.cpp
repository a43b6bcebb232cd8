/*
 * Carries the restaurant log-on to two sources: a log-on object, created in the constructor by the
 * factory or locally, and a system-information client created on first request. LogDomainUser
 * keeps the name and password that LogCompany uses again when a company is refused. Requests reach
 * the log-on object through Client(), which raises when there is none; CloseClient goes round that
 * check so that it can run at any time.
 */
#include "uLogueoKuvelModel.h"

#include "uInicializacion.h"
#include "uLogueoMV.h"

#include "foundation/Exceptions.h"
#include "foundation/uQvSysInfoGW.h"
#include "platform/win/Installation.h"

#include <QFileInfo>

using platform::logon::IRestaurantLogOn;
using platform::logon::LocalRestaurantLogOn;
using platform::win::Installation;

const QString TLogueoKuvelModel::SystemInfoMessage = QStringLiteral("No fue posible inicializar la información del sistema");
const QString TLogueoKuvelModel::NoIdentificationMessage =
    QStringLiteral("La instalación no tiene identificación: no es posible ingresar al sistema de restaurantes.");

namespace {
TRestaurantClientFactory &clientFactory()
{
    static TRestaurantClientFactory f;
    return f;
}
} // namespace

void TLogueoKuvelModel::SetClientFactory(TRestaurantClientFactory Factory)
{
    // Only models constructed afterwards use the new factory; an existing model keeps the object
    // it has.
    clientFactory() = std::move(Factory);
}

TLogueoKuvelModel::TLogueoKuvelModel()
{
    if (!QFileInfo::exists(Installation::fileName()))
        throw Exception(SystemInfoMessage);
    FInstallation = Installation::identification();
    // A blank identification does not stop construction: the model is left without a log-on
    // object, and the first call through Client() raises NoIdentificationMessage.
    if (!FInstallation.trimmed().isEmpty())
        FPelnoCli = clientFactory() ? clientFactory()() : std::make_shared<LocalRestaurantLogOn>();
}

TLogueoKuvelModel::~TLogueoKuvelModel() = default;

IRestaurantLogOn &TLogueoKuvelModel::Client()
{
    if (!FPelnoCli)
        throw Exception(NoIdentificationMessage);
    return *FPelnoCli;
}

TSysClient &TLogueoKuvelModel::SysClient()
{
    // A null result is not remembered, so after a raise the next call asks the service again.
    if (!FSysClient)
        FSysClient = TQvSysInfoGateWay::GetClientNewInstance(Installation::number());
    if (!FSysClient)
        throw Exception(SystemInfoMessage);
    return *FSysClient;
}

QList<platform::logon::RestaurantCompany> TLogueoKuvelModel::ActiveUserCompanies()
{
    return Client().ActiveUser()->Companies_RS();
}

bool TLogueoKuvelModel::LogUser(const QString &User, const QString &Password, QString &Err)
{
    QString user = User;
    QString password = Password;
    return Client().LogWebUser(FInstallation.toLatin1(), user, QString(), password, Err);
}

bool TLogueoKuvelModel::LogCompany(const QString &Company, QVariant &Err)
{
    QString company = Company;
    if (Client().LogWebCompany(company, Err))
        return true;
    QString password = FPass;
    QString idMenu = Inicializacion && Inicializacion->Logueo() ? Inicializacion->Logueo()->IdMenu : QString();
    QString scratch;
    // Reached only when the company was refused; it logs on with the credentials kept by
    // LogDomainUser, and the caller still gets false.
    Client().LogServerUserEx(FInstallation.toLatin1(), 2, LocalRestaurantLogOn::DomainPrefix + FUser, password,
                             company, QString(), 0, 20, idMenu, scratch);
    return false;
}

QString TLogueoKuvelModel::LastUserLogued()
{
    return SysClient().CUConfig().User();
}

QString TLogueoKuvelModel::LastCompanyLogued()
{
    return SysClient().CUConfig().Company();
}

void TLogueoKuvelModel::DropClient()
{
    Client().DropInterface();
}

void TLogueoKuvelModel::CloseClient()
{
    try {
        if (FPelnoCli)
            FPelnoCli->DropInterface();
    } catch (...) {
        // The object goes all the same.
    }
    // Later calls through Client() raise, as the model does not create a second object.
    FPelnoCli.reset();
}

QString TLogueoKuvelModel::StateText(qint32 State)
{
    // The general log-on texts come first. If they have none for state 7, say, the result ends in
    // "(estado 7)".
    const QString text = TLogueoMv::StateText(State);
    if (!text.isEmpty())
        return text;
    return QStringLiteral("No fue posible ingresar al sistema (estado %1).").arg(State);
}

QString TLogueoKuvelModel::LogState()
{
    return StateText(Client().LogState());
}

bool TLogueoKuvelModel::LogDomainUser(const QString &User, const QString &Password, QString &Err)
{
    // Kept without the prefix, because LogCompany adds DomainPrefix itself; storing the prefixed
    // name would double it.
    FUser = User;
    FPass = Password;
    return LogUser(LocalRestaurantLogOn::DomainPrefix + User, Password, Err);
}
