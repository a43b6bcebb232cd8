#pragma once
// The restaurant log-on's view as its presenter sees it: a user page (name
// and password) and a company page (one card per company), four events
// back, and the operations that switch pages and end the view.
#include <QString>

#include <functional>
#include <memory>

enum TipoDeVista { tvUser, tvCompany };

struct TCompany
{
    QString Descripcion;
    QString Id;
};

using TViewEvent = std::function<void()>;

class ILogueoKuvelView
{
public:
    virtual ~ILogueoKuvelView() = default;
    virtual QString User() const = 0;
    virtual void SetUser(const QString &Value) = 0;
    virtual QString Password() const = 0;
    virtual void SetPassword(const QString &Value) = 0;
    // The selected company; null when no card is selected.
    virtual const TCompany *Company() const = 0;
    // Adds a company; the view owns it.
    virtual void SetCompany(std::unique_ptr<TCompany> Value) = 0;
    virtual void SetOnLogUser(TViewEvent Value) = 0;
    virtual void SetOnLogCompany(TViewEvent Value) = 0;
    virtual void SetOnExitLog(TViewEvent Value) = 0;
    virtual void SetOnPreview(TViewEvent Value) = 0;
    // Modal display; true when it ended with OK.
    virtual bool ShowView() = 0;
    virtual void InvalidUser(const QString &AError) = 0;
    virtual void ShowViewCompanyLog() = 0;
    virtual void ShowViewUserLog() = 0;
    virtual void ClearCompanyList() = 0;
    // Ends the modal display: OK when true, Cancel when false.
    virtual void SuccessfulLog(bool Value) = 0;
    virtual void SelectCompany(const QString &ACompany) = 0;
    // Takes the tick off the chosen card, so that a tap on it chooses it again.
    virtual void DeselectCompany() = 0;
    virtual void SetNameUserLogued(const QString &Value) = 0;
    virtual void EnableUserLog(bool Value) = 0;
    virtual TipoDeVista InicializeView() const = 0;
    virtual void SetInicializeView(TipoDeVista Value) = 0;
    virtual void Inicializando(bool Value) = 0;
    // Hides the window without ending its modal display.
    virtual void OcultarLogueo() = 0;
};
