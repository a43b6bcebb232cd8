/*
 * Runs the restaurant log-on between a model and a view, both created anew by each Logueo call. It
 * first tries a silent log-on and, if that does not complete, shows the view, whose events come
 * back to the On... handlers. The handlers leave their outcome in FUser, FCompany, FCancelo and
 * FSuccessfulLog, which Logueo reads once ShowView returns. The success callback then decides
 * whether the program goes on or terminates.
 */
#include "uLogueoKuvelPresenter.h"

#include "uFrmLogueoKuvel.h"
#include "uLogueoKuvelModel.h"
#include "uMirvaMessage.h"

#include "foundation/uQvWriteToLog.h"
#include "platform/ui/ApplicationShell.h"

const QString TLogueoKuvelPresenter::SilentPassword = QStringLiteral("BL_QRTZ");
const QString TLogueoKuvelPresenter::NoCompanyMessage = QStringLiteral("Seleccione una empresa para ingresar.");

namespace {
TLogueoKuvelModelFactory &modelFactory()
{
    static TLogueoKuvelModelFactory f;
    return f;
}
TLogueoKuvelViewFactory &viewFactory()
{
    // Created on the first call, so a factory can be set from other static initialisation without
    // depending on its order.
    static TLogueoKuvelViewFactory f;
    return f;
}
} // namespace

void TLogueoKuvelPresenter::SetModelFactory(TLogueoKuvelModelFactory Factory)
{
    modelFactory() = std::move(Factory);
}

void TLogueoKuvelPresenter::SetViewFactory(TLogueoKuvelViewFactory Factory)
{
    viewFactory() = std::move(Factory);
}

TLogueoKuvelPresenter::TLogueoKuvelPresenter() = default;

TLogueoKuvelPresenter::~TLogueoKuvelPresenter()
{
    // The view goes first because its callbacks hold this presenter and use FModel; the log-on
    // object is closed only when no event can reach it.
    FView.reset();
    if (FModel)
        FModel->CloseClient();
    FModel.reset();
}

QString TLogueoKuvelPresenter::CompanyId() const
{
    // Before the first Logueo there is no view, and without a selection there is no company; both
    // give an empty text.
    const TCompany *c = FView ? FView->Company() : nullptr;
    return c ? c->Id : QString();
}

QString TLogueoKuvelPresenter::Password() const
{
    return FView ? FView->Password() : QString();
}

QString TLogueoKuvelPresenter::UserLogued() const
{
    return FView ? FView->User() : QString();
}

// User and Companie are both input and output: they go into the silent attempt and come back with
// what the handlers stored. Err returns "Cancelo" when the user leaves.
void TLogueoKuvelPresenter::Logueo(int, const QString &, QString &User, QString &Companie, QString &Err,
                                   TFinishedEvent aOnSuccessful)
{
    QVariant silentError = QString();
    FCancelo = false;
    FModel = modelFactory() ? modelFactory()() : std::make_shared<TLogueoKuvelModel>();
    FView = viewFactory() ? viewFactory()() : std::make_unique<TfrmLogueoKuvel>();
    FView->SetOnLogUser([this] { OnLogUser(); });
    FView->SetOnLogCompany([this] { OnLogCompany(); });
    FView->SetOnExitLog([this] { OnExitLog(); });
    FView->SetOnPreview([this] { OnPreview(); });
    FView->SetUser(FModel->LastUserLogued());
    // A blank company becomes "-1" for the silent attempt. A Companie of "  " therefore also comes
    // back as "-1" if the user cancels before choosing one.
    if (Companie.trimmed().isEmpty())
        Companie = QStringLiteral("-1");
    FUser = User;
    FCompany = Companie;
    FOnSuccessfulLog = std::move(aOnSuccessful);

    // Three outcomes: an accepted user goes on to the company; a refusal with an error text has it
    // replaced by the log-on state's text; a refusal without one opens the user page.
    if (FModel->LogUser(User, SilentPassword, Err)) {
        if (FModel->LogCompany(Companie, silentError)) {
            FSuccessfulLog = true;
            QString error;
            // The view has not been shown on this path, so the callback runs here and the return
            // skips ShowView and the steps after it.
            if (FOnSuccessfulLog)
                FOnSuccessfulLog(FUser, FCompany, error);
            DesactivarVista();
            return;
        }
        // The user is already accepted and only the company is lacking, so the view starts on the
        // company page with the user entry disabled. The silent error is not shown.
        LoadCompanies();
        FView->SetInicializeView(tvCompany);
        FView->EnableUserLog(false);
    } else if (!Err.isEmpty()) {
        Err = FModel->LogState();
    } else {
        FView->SetInicializeView(tvUser);
    }

    FView->ShowView();
    // Read only after ShowView, since the handlers change these fields while the view is open.
    if (FCancelo)
        Err = QStringLiteral("Cancelo");
    User = FUser;
    Companie = FCompany;
    // The program runs from here, once the view's own modal display is over.
    if (FSuccessfulLog)
        SetSuccessfulLog(true);
}

void TLogueoKuvelPresenter::DesactivarVista()
{
    if (FView)
        FView->OcultarLogueo();
}

void TLogueoKuvelPresenter::LoadCompanies()
{
    FView->SetNameUserLogued(FView->User());
    const auto companies = FModel->ActiveUserCompanies();
    // With no companies the list and its selection stay as they were.
    if (companies.isEmpty())
        return;
    FView->ClearCompanyList();
    for (const auto &row : FModel->ActiveUserCompanies()) {
        auto company = std::make_unique<TCompany>();
        company->Descripcion = row.description;
        company->Id = row.id;
        FView->SetCompany(std::move(company));
    }
    // Selection follows the filling, because the list was cleared and the last company can only be
    // matched against cards already added.
    FView->SelectCompany(FModel->LastCompanyLogued());
}

void TLogueoKuvelPresenter::OnLogUser()
{
    QString err;
    if (FModel->LogDomainUser(FView->User(), FView->Password(), err)) {
        LoadCompanies();
        FView->ShowViewCompanyLog();
        // Set only after acceptance, so a refused attempt leaves the earlier name to be returned
        // to the caller.
        FUser = FView->User();
    } else {
        FView->InvalidUser(err);
    }
}

void TLogueoKuvelPresenter::OnLogCompany()
{
    const TCompany *company = FView->Company();
    if (!company || company->Id.trimmed().isEmpty()) {
        MirvaMessageBox(NoCompanyMessage, QString(), MB_ICONWARNING);
        return;
    }
    // A copy of the id serves the log-on, the log line and FCompany, so none of them depends on
    // the view's company object after this point.
    const QString id = company->Id;
    QVariant error = QString();
    if (!FModel->LogCompany(id, error)) {
        // The user reads why and may choose another company or leave.
        QString text = error.toString().trimmed();
        // The error text takes precedence; the log-on state is asked only when that text is blank,
        // so the message still gives a reason.
        if (text.isEmpty())
            text = FModel->LogState();
        TManagedLogFile::Write(ltFail, QStringLiteral("TLogueoKuvelPresenter.OnLogCompany: %1 %2").arg(id, text));
        // The card is left free: the next tap on it tries again.
        FView->DeselectCompany();
        MirvaMessageBox(text, QString(), MB_ICONERROR);
        return;
    }
    // The success callback is not called here: these fields are left for Logueo, which runs it
    // through SetSuccessfulLog after the view closes.
    FSuccessfulLog = true;
    FCompany = id;
    FView->Inicializando(true);
    FView->SuccessfulLog(true);
}

// With a callback set, true from it hides the view, while false logs its error and ends the
// program with exit code 1. Without a callback only the flag is stored.
void TLogueoKuvelPresenter::SetSuccessfulLog(bool Value)
{
    FSuccessfulLog = Value;
    if (!Value || !FOnSuccessfulLog)
        return;
    QString error;
    if (FOnSuccessfulLog(FUser, FCompany, error)) {
        DesactivarVista();
        return;
    }
    TManagedLogFile::Write(ltError, error);
    platform::ui::ApplicationShell::Terminate(1);
}

void TLogueoKuvelPresenter::OnExitLog()
{
    // Makes Logueo return "Cancelo" in Err, and the cleared success flag keeps it from running the
    // callback.
    FCancelo = true;
    FSuccessfulLog = false;
    FView->SuccessfulLog(false);
}

void TLogueoKuvelPresenter::OnPreview()
{
    // Drops the log-on object's interface but keeps the object in the model, so the user page can
    // log on again through the same one.
    FModel->DropClient();
    FView->ClearCompanyList();
    FView->ShowViewUserLog();
}
