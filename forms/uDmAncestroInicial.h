#pragma once
// First ancestor of the ERP modules' data modules: its creation step only
// calls the creation handler. Main thread only.
#include "platform/ui/DataModule.h"

class TDmAncestroInicial : public platform::ui::TDataModule
{
    Q_OBJECT
public:
    explicit TDmAncestroInicial(QObject *AOwner = nullptr);

protected:
    void DoCreate() override;
};
