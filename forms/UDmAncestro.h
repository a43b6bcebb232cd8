#pragma once
// Ancestor of the ERP modules' data modules: relabels the module for the
// installation's legislation when it is created, and carries the events
// through which a data module tells the windows that use it that values, the
// header or field properties changed, that printing is prepared or done, and
// that a long process starts or ends. Main thread only.
#include "uDmAncestroInicial.h"

#include <QString>

#include <functional>

// The progress window a process start asks for.
enum TFormWorking { fw_None, fw_Procesando, fw_Imprimiendo };

class TDmAncestro : public TDmAncestroInicial
{
    Q_OBJECT
public:
    using TCambioValores = std::function<void()>;
    using TCambioCabecera = std::function<void()>;
    using TCambioFieldProperties = std::function<void()>;
    using TBeginCriticalSection = std::function<void()>;
    using TEndCriticalSection = std::function<void()>;
    using TOnPrint = std::function<void()>;
    using TOnPrintPrepare = std::function<void()>;
    using TOnInitPrint = std::function<void(bool &Ok)>;
    using TOnInicioProceso =
        std::function<void(TFormWorking FormVisible, const QString &TituloForm, const QString &NombreAvi)>;
    using TOnFinProceso = std::function<void()>;

    explicit TDmAncestro(QObject *AOwner = nullptr);

    virtual void DoCambioValores();
    virtual void DoCambioFieldProperties();
    virtual void DoPrint();
    virtual void DoPreparePrint();
    // The handler's answer; False when no handler is assigned.
    virtual bool DoInitPrint();
    virtual void DoReset();
    virtual void DoCambioCabecera();

    // Relabels the module for the installation's legislation; descendants
    // call it from their own creation handler.
    void DataModuleCreate(QObject *Sender);

    TCambioValores OnCambioValores;
    TCambioCabecera OnCambioCabecera;
    TCambioFieldProperties OnCambioFieldProperties;
    TBeginCriticalSection BeginCriticalSection;
    TEndCriticalSection EndCriticalSection;
    TOnPrint OnPrint;
    TOnPrintPrepare OnPreparePrint;
    TOnInitPrint OnInitPrint;
    TOnPrint OnReset;
    TOnInicioProceso OnInicioProceso;
    TOnFinProceso OnFinProceso;

protected:
    void Loaded() override;
    void DoCreate() override;
};
