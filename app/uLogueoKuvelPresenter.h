#pragma once
// The restaurant log-on: a silent attempt first (the user as the caller gave
// it, with the restaurant product's marker in place of a password), and only
// when that fails the touch view, on its user page or, when the user was
// accepted, on its company page. When a company is entered, the success
// callback completes the program's own log-on and runs the program; it runs
// after the view's modal display has ended. Main thread only.
#include "uILogueoKuvelView.h"
#include "uInicializacion.h"

#include <QString>

#include <functional>
#include <memory>

class ILogueoKuvelModel;

using TLogueoKuvelModelFactory = std::function<std::shared_ptr<ILogueoKuvelModel>()>;
using TLogueoKuvelViewFactory = std::function<std::unique_ptr<ILogueoKuvelView>()>;

class TLogueoKuvelPresenter
{
public:
    static const QString SilentPassword;
    static const QString NoCompanyMessage;

    TLogueoKuvelPresenter();
    ~TLogueoKuvelPresenter();
    TLogueoKuvelPresenter(const TLogueoKuvelPresenter &) = delete;
    TLogueoKuvelPresenter &operator=(const TLogueoKuvelPresenter &) = delete;

    // Module and InfoStr are not used. On return User, Companie and Err hold the outcome.
    void Logueo(int Module, const QString &InfoStr, QString &User, QString &Companie, QString &Err,
                TFinishedEvent aOnSuccessful);
    void DesactivarVista();

    bool SuccessfulLog() const { return FSuccessfulLog; }
    void SetSuccessfulLog(bool Value);
    bool Cancelo() const { return FCancelo; }
    QString CompanyId() const;
    QString Password() const;
    QString UserLogued() const;
    void SetOnSuccessfulLog(TFinishedEvent Value) { FOnSuccessfulLog = std::move(Value); }
    ILogueoKuvelView *View() const { return FView.get(); }

    // Tests and the program's own road: what the presenter creates.
    static void SetModelFactory(TLogueoKuvelModelFactory Factory);
    static void SetViewFactory(TLogueoKuvelViewFactory Factory);

private:
    void LoadCompanies();
    void OnLogUser();
    void OnLogCompany();
    void OnExitLog();
    void OnPreview();

    QString FUser;
    QString FCompany;
    bool FSuccessfulLog = false;
    bool FCancelo = false;
    TFinishedEvent FOnSuccessfulLog;
    std::unique_ptr<ILogueoKuvelView> FView;
    std::shared_ptr<ILogueoKuvelModel> FModel;
};
