#pragma once
// The file and print dialogs of the framework, in Spanish: Qt's own
// (non-native) dialogs with Qt's Spanish translation, relabelled with the
// framework's texts when they are shown (the print dialog unless its OK
// button already reads "Aceptar"); the file list shows its sizes, kinds and
// dates in Spanish too. Used like components: set the properties, call
// Execute. Each showing goes through RunModal, so tests can look at the
// dialog and answer it. Main thread only.
#include <QString>
#include <QStringList>

#include <functional>

class QFileDialog;
class QPrintDialog;
class QPrinter;
class QWidget;

// Loads Qt's Spanish translation of its own texts (dialogs, the fields'
// context menus) once per process, with the Argentine wording of its file
// texts over it; answers whether Qt's translation is loaded.
bool LoadQtSpanishTranslation();

// Open-file dialog options that the framework uses.
enum TOpenOption { ofOverwritePrompt = 1, ofFileMustExist = 2, ofReadOnly = 4 };

class TOpenDialogMv
{
public:
    TOpenDialogMv() = default;
    virtual ~TOpenDialogMv() = default;

    QString FileName;
    // "Description|*.ext|Description|*.ext", as the components write it.
    QString Filter;
    QString Title;
    QString DefaultExt;
    QString InitialDir;
    int Options = 0;

    // True when the user accepted; FileName then holds the chosen file.
    bool Execute(QWidget *AParent = nullptr);

    // Relabels a file dialog that is being shown; exposed for tests.
    virtual void DoShow(QFileDialog &ADialog) const;
    static void DoTypeChange(QFileDialog &ADialog);

    // The filter as Qt's name filters.
    static QStringList NameFilters(const QString &AFilter);
    // Where a dialog without a usable InitialDir opens: the folder of the
    // last file chosen in this run, else the user's documents.
    static QString CarpetaInicial();

protected:
    virtual bool IsSave() const { return false; }
};

class TSaveDialogMv : public TOpenDialogMv
{
public:
    void DoShow(QFileDialog &ADialog) const override;

protected:
    bool IsSave() const override { return true; }
};

class TPrintDialogMv
{
public:
    // True when the user accepted; the printer then holds the choices.
    bool Execute(QPrinter &APrinter, QWidget *AParent = nullptr);
    static void DoShow(QPrintDialog &ADialog);
};
