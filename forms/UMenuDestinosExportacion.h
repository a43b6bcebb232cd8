#pragma once
// The destination menu of the "Enviar a" dialog: a flat list of the offered
// destinations, one line each with its 32-pixel image and caption. The
// selection follows the hover; Enter, F10, a click or a destination's hot key
// chooses a line, which is handed to the owner's procedure. Owned by the
// dialog form. Main thread only.
#include "UDestinoExportacion.h"
#include "UQvFlatListView.h"

#include <functional>

class TListViewDestinosExportacion : public TQvFlatListView<TDestinoExportacion>
{
public:
    using TQvFlatListView<TDestinoExportacion>::TQvFlatListView;
};

using TOnExecuteDestinoExportacionSelectedItem = std::function<void(TDestinoExportacion ADestino)>;

class TMenuDestinosExportacion
{
public:
    TMenuDestinosExportacion(QWidget *AContainer, TOnExecuteDestinoExportacionSelectedItem AProcedure);
    ~TMenuDestinosExportacion();
    TMenuDestinosExportacion(const TMenuDestinosExportacion &) = delete;
    TMenuDestinosExportacion &operator=(const TMenuDestinosExportacion &) = delete;

    void AddDestino(TDestinoExportacion ADestino);
    void SelectDestino(TDestinoExportacion AValue);
    void SelectFirst();
    bool HasSelected() const { return FListView->HasSelected(); }
    void SetFocus() { FListView->SetFocus(); }
    void DoDestinoDeExportacionSelectedItemProcedure();

    TListViewDestinosExportacion *ListView() const { return FListView; }

private:
    void HotKeyDown(int &AKey);
    void Choose(TDestinoExportacion ADestino);

    TListViewDestinosExportacion *FListView;
    TOnExecuteDestinoExportacionSelectedItem FDestinoDeExportacionProcedure;
};
