#pragma once
// Adapts windows designed with Argentine words to the installation's
// legislation: for Chile, replaces terms in captions, hints, items and labels;
// for Argentina, hides the Chilean "giro" controls of the client windows.
// Main thread only.
#include <QString>

#include <memory>

class QObject;

enum TLegislacion { lArg, LChile };

class TLocalizacion
{
public:
    virtual ~TLocalizacion() = default;
    virtual QString CambiarEtiqueta(const QString &etiqueta) = 0;
    virtual void CambiarTextos(QObject *c);
    virtual void Localizar();

    QObject *Frm = nullptr;
};

class TLocalizaChile : public TLocalizacion
{
public:
    QString CambiarEtiqueta(const QString &etiqueta) override;
};

class TLocalizaArg : public TLocalizacion
{
public:
    QString CambiarEtiqueta(const QString &etiqueta) override { return etiqueta; }
    void Localizar() override;
};

class TInternacionalizacion
{
public:
    void Internacionalizar(QObject *afrm, TLegislacion aLegislacion);
    void Internacionalizar(QString &str, TLegislacion aLegislacion);

    TLocalizacion *Localizacion() const { return FLocalizacion.get(); }
    TLegislacion Legislacion() const { return FLegislacion; }

private:
    std::unique_ptr<TLocalizacion> FLocalizacion;
    TLegislacion FLegislacion = lArg;
};

// The process's one relabeller.
TInternacionalizacion &Internacionalizacion();
// Frees it at the end of the run.
void FinalizeInternacionalizacion();

// Sets the process's number separators to "." for decimals and "," for
// thousands. Run once at start-up, after the user's own separators were
// recorded and before the application sets its regional formats.
void SetProcessNumberSeparators();
