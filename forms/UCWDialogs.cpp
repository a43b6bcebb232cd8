/*
 * Builds Qt's own file and print dialogs, puts Spanish texts on them and runs them modally. Both
 * Execute paths first make sure the translators are installed, then create the dialog on the
 * stack, relabel it through DoShow and hand it to RunModal. File dialogs also get a proxy over
 * Qt's file model that rewrites column titles, sizes, kinds and dates as they are read. Open and
 * save share one Execute, with IsSave and the virtual DoShow making the difference, and they share
 * the last accepted folder, kept for the life of the process. Relabelling finds Qt's inner widgets
 * by object name, and a widget that is not found is skipped.
 */
#include "UCWDialogs.h"

#include "app/ModalRunner.h"
#include "platform/win/KnownFolders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QGroupBox>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPrintDialog>
#include <QPushButton>
#include <QTranslator>

namespace {

// DoShow picks these by position (0, 2, 3 and 4), so the order must not change.
const QStringList kToolTips = {QStringLiteral("Subir un nivel"), QStringLiteral("Ver escritorio"),
                               QStringLiteral("Crear nueva carpeta"), QStringLiteral("Lista"),
                               QStringLiteral("Detalles")};
// The position is the model's column number: headerData answers column 0 with the first title,
// column 1 with the second, and so on.
const QStringList kColumnTitles = {QStringLiteral("Nombre"), QStringLiteral("Tamaño"), QStringLiteral("Tipo"),
                                   QStringLiteral("Modificado"), QStringLiteral("Atributos")};

// What a file is, as a Spanish file list names it.
QString tipoDeArchivo(const QFileInfo &Info)
{
    // Tested before the extension, so a folder called "copia.txt" is still listed as a folder.
    if (Info.isDir())
        return QStringLiteral("Carpeta de archivos");
    // Only the part after the last dot counts, in lower case to match the table: "Datos.XML" gives
    // "xml", and "a.tar.gz" gives "gz", which ends up as "Archivo GZ".
    const QString ext = Info.suffix().toLower();
    static const QHash<QString, QString> conocidos = {
        {QStringLiteral("txt"), QStringLiteral("Documento de texto")},
        {QStringLiteral("xml"), QStringLiteral("Documento XML")},
        {QStringLiteral("xls"), QStringLiteral("Hoja de cálculo de Excel")},
        {QStringLiteral("xlsx"), QStringLiteral("Hoja de cálculo de Excel")},
        {QStringLiteral("pdf"), QStringLiteral("Documento PDF")},
    };
    if (const auto it = conocidos.constFind(ext); it != conocidos.constEnd())
        return *it;
    return ext.isEmpty() ? QStringLiteral("Archivo") : QStringLiteral("Archivo ") + ext.toUpper();
}

// A file's size in whole kilobytes, rounded up, as a Spanish file list shows it.
QString tamanioDeArchivo(qint64 Bytes)
{
    // Adding 1023 before the integer division rounds up: 0 bytes give 0, 1 byte gives 1, 1024 give
    // 1 and 1025 give 2.
    const qint64 kb = (Bytes + 1023) / 1024;
    // The locale is fixed so that thousands are grouped with dots on any system: 1234567 is shown
    // as "1.234.567 KB".
    return QLocale(QLocale::Spanish, QLocale::Argentina).toString(kb) + QStringLiteral(" KB");
}

// The file list in Spanish: its column titles, sizes, kinds and dates,
// whatever the language of the system.
class TListaEnEspanol : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only the text of a horizontal title is replaced; other roles, and sections past the end
        // of the list, go to the base class.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < kColumnTitles.size())
            return kColumnTitles.at(section);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        // Column 0 stays with the model, because the name is the file's real name. Other roles,
        // such as icons and alignment, pass through as well, and so does everything while the
        // source is not a QFileSystemModel.
        if (role != Qt::DisplayRole || !files || index.column() < 1 || index.column() > 3)
            return QIdentityProxyModel::data(index, role);
        // The index belongs to this proxy, so it has to be mapped to the source before the file
        // model can use it.
        const QFileInfo info = files->fileInfo(mapToSource(index));
        switch (index.column()) {
        case 1: return info.isDir() ? QString() : tamanioDeArchivo(info.size());
        case 2: return tipoDeArchivo(info);
        default: return info.lastModified().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
        }
    }
};

// Qt's Spanish is Spain's: the file dialog's texts that say "fichero" read
// as an Argentine user expects. Installed after Qt's translation, so it is
// asked first; anything else is left to Qt's.
class TTextosArgentinos : public QTranslator
{
public:
    using QTranslator::QTranslator;
    // No translation file is loaded here, so the base class would report the translator as empty
    // and Qt would not announce the language change when it is installed.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        struct Texto {
            const char *context, *source, *text;
        };
        // The context and source must match Qt's English text exactly, including line breaks and
        // '&'. An entry that does not match has no effect and the text falls through to the next
        // translator. The %1 marks stay in place for Qt to fill in.
        static const Texto textos[] = {
            {"QFileDialog", "%1 already exists.\nDo you want to replace it?",
             "El archivo %1 ya existe.\n¿Desea reemplazarlo?"},
            {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
             "%1\nNo se encontró el archivo.\nVerifique que el nombre del archivo sea correcto."},
            {"QFileDialog", "All Files (*)", "Todos los archivos (*)"},
            {"QFileDialog", "File &name:", "&Nombre de archivo:"},
            {"QFileDialog", "Files of type:", "Archivos de tipo:"},
            {"QFileDialog", "Show &hidden files", "Mostrar los arc&hivos ocultos"},
            {"QFileSystemModel", "Invalid filename", "Nombre de archivo no válido"},
        };
        if (!context || !sourceText)
            return QString();
        // Key names read in menus as in the keys dialog ("Esc", "Ctrl+L"),
        // not as Qt's Spanish spells them ("Escape", "Control+L").
        if (qstrcmp(context, "QShortcut") == 0) {
            // The context is already known here, so that field is left blank and only the source
            // is compared.
            static const Texto teclas[] = {
                {"", "Backspace", "BkSp"}, {"", "PgDown", "PgDn"}, {"", "Return", "Enter"},
            };
            for (const Texto &t : teclas)
                if (qstrcmp(sourceText, t.source) == 0)
                    return QString::fromUtf8(t.text);
            // Returning the English name itself, not a null string, ends the search: "Ctrl" comes
            // back as "Ctrl" and Qt's Spanish is not asked.
            return QString::fromUtf8(sourceText);
        }
        for (const Texto &t : textos)
            if (qstrcmp(context, t.context) == 0 && qstrcmp(sourceText, t.source) == 0)
                return QString::fromUtf8(t.text);
        // A null string tells Qt that there is no translation here, so it goes on to the
        // translator installed before this one.
        return QString();
    }
};

// The folder the last accepted file dialog of this run was in.
QString &ultimaCarpeta()
{
    // Shared by open and save dialogs, empty until one is accepted, and handed out by reference so
    // that Execute can assign to it.
    static QString carpeta;
    return carpeta;
}

// Searches all levels below the parent. A null parent gives null, so lookups can be chained: if a
// group box is missing, so are the labels looked for inside it.
template <class T>
T *child(QObject *AParent, const char *AName)
{
    return AParent ? AParent->findChild<T *>(QLatin1StringView(AName)) : nullptr;
}

// Accepts null, so the result of a failed lookup can be passed straight in; the overloads below do
// the same.
void setText(QAbstractButton *b, const QString &t)
{
    if (b)
        b->setText(t);
}
void setText(QLabel *l, const QString &t)
{
    if (l)
        l->setText(t);
}
void setTitle(QGroupBox *g, const QString &t)
{
    if (g)
        g->setTitle(t);
}


} // namespace

// The application object must exist before the first call, since the translators are installed on
// it and there is only one try. Later calls just repeat the first answer, which keeps translators
// from piling up each time a dialog opens.
bool LoadQtSpanishTranslation()
{
    static bool loaded = false;
    static bool tried = false;
    if (tried)
        return loaded;
    // Set before loading, so a failed load is not tried again either.
    tried = true;
    auto *t = new QTranslator(QCoreApplication::instance());
    loaded = t->load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
        QCoreApplication::installTranslator(t);
    else
        delete t;
    // Installed even when Qt's file could not be loaded; the result still tells only about Qt's
    // file.
    QCoreApplication::installTranslator(new TTextosArgentinos(QCoreApplication::instance()));
    return loaded;
}

// Turns description and mask pairs into Qt's form: "Textos (*.txt)|*.txt;*.csv" becomes "Textos
// (*.txt *.TXT *.csv *.CSV)".
QStringList TOpenDialogMv::NameFilters(const QString &AFilter)
{
    QStringList r;
    const QStringList parts = AFilter.split(u'|');
    // Needs a complete pair, so a last description without a mask is dropped. An empty filter
    // splits into a single empty part and gives an empty list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts.at(i).trimmed();
        QString masks = parts.at(i + 1).trimmed();
        masks.replace(u';', u' ');
        // Qt takes the patterns in brackets; both letter cases are accepted.
        QStringList both;
        for (const QString &m : masks.split(u' ', Qt::SkipEmptyParts)) {
            both << m.toLower();
            // A mask without letters, such as "*.*", is the same in both cases and is added once.
            if (m.toUpper() != m.toLower())
                both << m.toUpper();
        }
        both.removeDuplicates();
        QString name = desc;
        // The description's own bracket is cut off, as the masks are written again in brackets
        // below.
        const qsizetype open = name.indexOf(u'(');
        if (open >= 0)
            name = name.left(open).trimmed();
        r << QStringLiteral("%1 (%2)").arg(name, both.join(u' '));
    }
    return r;
}

bool TOpenDialogMv::Execute(QWidget *AParent)
{
    LoadQtSpanishTranslation();
    QFileDialog d(AParent);
    d.setObjectName(IsSave() ? QStringLiteral("SaveDialog") : QStringLiteral("OpenDialog"));
    // Set before the other properties, as Qt asks. The proxy and the lookups by object name in
    // DoShow depend on Qt's widget dialog.
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(IsSave() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Opening demands a file that exists, while saving must allow a new name.
    d.setFileMode(IsSave() ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The Qt option is the negative of ours: with ofOverwritePrompt set it becomes false, and Qt
    // asks before replacing a file.
    d.setOption(QFileDialog::DontConfirmOverwrite, !(Options & ofOverwritePrompt));
    d.setProxyModel(new TListaEnEspanol(&d));
    const QStringList filters = NameFilters(Filter);
    if (!filters.isEmpty())
        d.setNameFilters(filters);
    // Qt adds this to a name typed without an extension: with "txt", "datos" comes back as
    // "datos.txt".
    if (!DefaultExt.isEmpty())
        d.setDefaultSuffix(DefaultExt);
    // An InitialDir that is empty or no longer a folder is passed over in favour of
    // CarpetaInicial.
    d.setDirectory(!InitialDir.isEmpty() && QFileInfo(InitialDir).isDir() ? InitialDir : CarpetaInicial());
    // Comes after the folder is set: a plain name is taken inside that folder, while a full path
    // moves the dialog to its own.
    if (!FileName.isEmpty())
        d.selectFile(FileName);
    DoShow(d);
    QObject::connect(&d, &QFileDialog::filterSelected, &d, [&d] { DoTypeChange(d); });
    DoTypeChange(d);
    // On cancel, FileName and the remembered folder keep their earlier values.
    if (RunModal(d) != QDialog::Accepted || d.selectedFiles().isEmpty())
        return false;
    FileName = d.selectedFiles().constFirst();
    ultimaCarpeta() = QFileInfo(FileName).absolutePath();
    return true;
}

QString TOpenDialogMv::CarpetaInicial()
{
    // The remembered folder is checked again because it may have been deleted or unplugged since
    // the last dialog.
    for (const QString &carpeta : {ultimaCarpeta(), platform::win::KnownFolders::documents()})
        if (!carpeta.isEmpty() && QFileInfo(carpeta).isDir())
            return carpeta;
    return QDir::homePath();
}

void TOpenDialogMv::DoShow(QFileDialog &ADialog) const
{
    // Our dialog is never the system's: Qt's own Spanish (which already
    // reads "Cancelar") is replaced by the framework's texts too.
    ADialog.setWindowTitle(Title.isEmpty() ? QStringLiteral("Abrir") : Title);
    ADialog.setLabelText(QFileDialog::Accept, QStringLiteral("&Abrir"));
    ADialog.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    ADialog.setLabelText(QFileDialog::LookIn, QStringLiteral("&Buscar en:"));
    ADialog.setLabelText(QFileDialog::FileName, QStringLiteral("&Nombre:"));
    ADialog.setLabelText(QFileDialog::FileType, QStringLiteral("Archivos de &tipo:"));
    // The labels' '&' mark the key that takes the user to their box.
    const std::pair<const char *, const char *> buddies[] = {
        {"lookInLabel", "lookInCombo"}, {"fileNameLabel", "fileNameEdit"}, {"fileTypeLabel", "fileTypeCombo"}};
    for (const auto &[label, box] : buddies)
        if (auto *l = child<QLabel>(&ADialog, label))
            l->setBuddy(child<QWidget>(&ADialog, box));
    // Qt's dialog has no desktop button; its other tools take their tips.
    const std::pair<const char *, int> tools[] = {
        {"toParentButton", 0}, {"newFolderButton", 2}, {"listModeButton", 3}, {"detailModeButton", 4}};
    for (const auto &[name, k] : tools)
        if (auto *b = child<QAbstractButton>(&ADialog, name))
            b->setToolTip(kToolTips.at(k));
}

void TOpenDialogMv::DoTypeChange(QFileDialog &ADialog)
{
    // The proxy answers the titles; the header only needs repainting.
    if (auto *proxy = ADialog.proxyModel())
        emit proxy->headerDataChanged(Qt::Horizontal, 0, qMax(0, proxy->columnCount() - 1));
}

void TSaveDialogMv::DoShow(QFileDialog &ADialog) const
{
    // Must run first: it sets the opening texts, which the lines below replace with the saving
    // ones. In the other order the button would read "Abrir".
    TOpenDialogMv::DoShow(ADialog);
    ADialog.setWindowTitle(Title.isEmpty() ? QStringLiteral("Guardar como") : Title);
    ADialog.setLabelText(QFileDialog::Accept, QStringLiteral("&Guardar"));
    // The '&' falls on the "u" because "G" is already the key of the Guardar button.
    ADialog.setLabelText(QFileDialog::LookIn, QStringLiteral("G&uardar en:"));
    ADialog.setLabelText(QFileDialog::FileType, QStringLiteral("Guardar c&omo tipo:"));
    auto *label = child<QLabel>(&ADialog, "fileNameLabel");
    if (label && label->text().compare(QStringLiteral("&Nombre de archivo:"), Qt::CaseInsensitive) == 0)
        return;
    ADialog.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
}

bool TPrintDialogMv::Execute(QPrinter &APrinter, QWidget *AParent)
{
    LoadQtSpanishTranslation();
    QPrintDialog d(&APrinter, AParent);
    d.setObjectName(QStringLiteral("PrintDialog"));
    DoShow(d);
    return RunModal(d) == QDialog::Accepted;
}

void TPrintDialogMv::DoShow(QPrintDialog &ADialog)
{
    auto *box = ADialog.findChild<QDialogButtonBox *>();
    QAbstractButton *ok = box ? box->button(QDialogButtonBox::Ok) : nullptr;
    // Also makes a second call harmless: once the button reads "Aceptar" nothing is relabelled and
    // the dialog does not get wider. When no such button is found, the rest still runs.
    if (ok && ok->text().compare(QStringLiteral("Aceptar"), Qt::CaseInsensitive) == 0)
        return;
    // The 50 extra pixels are added to the size hint taken before the texts change.
    ADialog.resize(ADialog.sizeHint().width() + 50, ADialog.sizeHint().height());
    ADialog.setWindowTitle(QStringLiteral("Imprimir"));
    setText(ok, QStringLiteral("Aceptar"));
    setText(box ? box->button(QDialogButtonBox::Cancel) : nullptr, QStringLiteral("Cancelar"));
    auto *range = child<QGroupBox>(&ADialog, "gbPrintRange");
    auto *copies = child<QGroupBox>(&ADialog, "groupBox");
    auto *printer = child<QGroupBox>(&ADialog, "printerGroup");
    setTitle(range, QStringLiteral("Imprimir"));
    setTitle(copies, QStringLiteral("Copias"));
    setTitle(printer, QStringLiteral("Impresora"));
    // Object names such as "label" and "label_3" occur in more than one group, so each is looked
    // up inside its own group and not in the whole dialog.
    setText(child<QLabel>(copies, "label"), QStringLiteral("Número de &copias:"));
    setText(child<QLabel>(printer, "label"), QStringLiteral("&Nombre:"));
    setText(child<QLabel>(printer, "label_3"), QStringLiteral("Tipo:"));
    setText(child<QLabel>(printer, "label_2"), QStringLiteral("Ubicación:"));
    setText(child<QAbstractButton>(range, "printAll"), QStringLiteral("&Todo"));
    setText(child<QAbstractButton>(range, "printSelection"), QStringLiteral("&Selección"));
    setText(child<QAbstractButton>(range, "printRange"), QStringLiteral("&Páginas"));
    setText(child<QLabel>(range, "label_3"), QStringLiteral("a &la"));
    setText(child<QAbstractButton>(printer, "properties"), QStringLiteral("P&ropiedades"));
    setText(child<QAbstractButton>(copies, "collate"), QStringLiteral("&Organizar"));
}
