#pragma once
// The classifier's folder dialog: picks one folder, marks several
// (multi-select), or marks where one item is to be classified (insert mode).
// It opens its own two connections (system and company database) from the
// log-on's enciphered connection strings and keeps its tree, marks and
// connections between showings; Reload decides whether the next showing
// rebuilds the tree. Created once by the classifier service (TClasificador).
// Main thread only.
#include "uFrameArbolClasificador.h"

#include "controls/URadPureThemeStyler.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QAction;
class QLabel;
class QPushButton;
class QToolBar;
class QToolButton;
class QWidget;

// The item to classify.
struct TItemAClasificar
{
    QString Codigo;
    QString Descripcion;
};

class TfrmSeleccionRubros : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSeleccionRubros(QWidget *AOwner = nullptr);
    ~TfrmSeleccionRubros() override;

    QWidget *pnlTituloDisponibles;
    QLabel *lblTitulo;
    QWidget *pnlMasterDisponibles;
    TFrameArbolClasificador *FrameArbolClasificador;
    QWidget *pnlMasterSelector;
    QPushButton *btnAceptar, *btnCancelar;
    QAction *actOK, *actCancel;
    QToolBar *dxBarManager1Bar1;
    QToolButton *dxBarButtonSeleccionar, *dxBarButtonDeseleccionar;
    TCB4DataBaseMV *cbSystemDatabase, *cbCurrentDatabase;

    // Prepares the showing (FormShow) and shows the dialog modally; a
    // failure while loading has already been shown and answers Rejected.
    int Execute();

    QString CurrentDatabasePath, ConfigDir, ActiveServer;
    QString MasterTableeName, MasterIndexName, FolderIndexName, ModuleChar;
    bool MultiSelect = false;
    bool Reload = true;
    bool InsertMode() const { return FInsertMode; }
    void SetInsertMode(bool Value);
    TItemAClasificar &ItemAClasificar() { return FItemAClasificar; }
    QString SelectedFolder, SelectedIDFolder;
    QString JoinCodesForMaster;
    // As the log-on server hands them out: enciphered hexadecimal text.
    QString DatabaseConnectionString, SystemConnectionString;

    QStringList SelectedItems();
    QStringList SelectedFoldersNames() const;
    QString WhereSentence() { return FrameArbolClasificador->WhereSentence(); }
    void CloseDatabases();

    // Answers false when the loading failed (the message was shown).
    bool FormShow();
    void FormActivate();
    // Whether the dialog may close with that result (OK runs the checks).
    bool FormCloseQuery(int Result);

    void done(int Result) override;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    TRadPureThemeStyler FTheme;
    TItemAClasificar FItemAClasificar;
    bool FInsertMode = false;
};
