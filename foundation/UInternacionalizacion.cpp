/*
 * Rewrites the visible texts of a window for Chile, or hides the "giro" controls of some client
 * windows for Argentina. Internacionalizacion() gives the shared TInternacionalizacion, which
 * keeps one TLocalizacion and hands it each window through Frm before calling Localizar. The
 * Chilean path walks the window's object tree with visit and passes texts through CambiarEtiqueta,
 * which searches an ordered list of rules. A set of objects already handled goes along with the
 * walk, because a second pass over one text could replace a further term in it.
 */
#include "UInternacionalizacion.h"

#include "uQvApplication.h"
#include "uQvWriteToLog.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/win/ExeInfo.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QSet>
#include <QStringList>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QWidget>

#include <utility>
#include <vector>

namespace {

using Rule = std::pair<QString, QString>;

// With chile false this gives a search term for buildRules, with chile true its replacement.
// CambiarEtiqueta looks for the first text as one piece, so its wording, bare carriage returns and
// runs of blanks must occur in the label exactly, or nothing is replaced.
QString fiscalMessage(bool chile)
{
    const QString cr = QStringLiteral("\r");
    const QString head = QStringLiteral("Existe un comprobante sin finalizar en el equipo fiscal.") + cr + cr +
                         QString(7, QLatin1Char(' ')) +
                         QStringLiteral("EJECUTAR DIAGNÓSTICO (Ir a la opción Controlador Fiscal dentro de la opción Otros)") +
                         cr + cr +
                         QStringLiteral("Esta acción hará que se termine ese comprobante y el equipo quede preparado para el siguiente.") +
                         cr + cr + QStringLiteral("IMPORTANTE: Luego, ");
    if (!chile)
        return head + QStringLiteral("registre en el sistema el comprobante generado mediante un talonario manual.") + cr +
               QString(12, QLatin1Char(' ')) +
               QStringLiteral("(Para grabar el mismo comprobante ya emitido por el equipo fiscal.)");
    return head + QStringLiteral("dependiendo de cómo terminó el comprobante realice los siguientes pasos:") + cr + cr +
           QString(7, QLatin1Char(' ')) +
           QStringLiteral("- Registre en el sistema el comprobante generado mediante un talonario manual.") + cr +
           QString(9, QLatin1Char(' ')) +
           QStringLiteral("(Para grabar el mismo comprobante ya emitido por el controlador fiscal.)") + cr + cr +
           QString(7, QLatin1Char(' ')) +
           QStringLiteral("- Si la boleta no se generó por el total: emita una nueva boleta fiscal por el valor pendiente.");
}

std::vector<Rule> buildRules()
{
    static const char *const table[][2] = {
        {"Bonificado", "Descontado"}, {"bonificado", "descontado"}, {"Bonificación", "Descuento"},
        {"bonificación", "descuento"}, {"Concepto", "Glosa"}, {"concepto", "glosa"}, {"Bonific.", "Descto."},
        {"bonific.", "descto."}, {"bonif.", "descto."}, {"Bonif.", "Descto."}, {"Bon.", "Dto."}, {"bon.", "dto."},
        {"Leyendas", "Glosas"}, {"leyendas", "glosas"}, {"Leyenda", "Glosa"}, {"leyenda", "glosa"},
        {"Conceptos", "Glosas"}, {"conceptos", "glosas"}, {"Concepto", "Glosa"}, {"concepto", "glosa"},
        {"C.U.I.T.", "R.U.T."}, {"C.&U.I.T.", "R.&U.T."}, {"Provincia", "Región"}, {"Teléfono", "Fono"},
        {"&Tel.", "F&ono"}, {"el depósito", "la bodega"}, {"El depósito", "La bodega"}, {"un depósito", "una bodega"},
        {"del depósito", "de la bodega"}, {"Depósito", "Bodega"}, {"depósito", "bodega"}, {"Fondos", "Tesorería"},
        {"fondos", "tesorería"}, {"Stock", "Inventario"}, {"stock", "inventario"}, {"M&ozo", "&Garzón"},
        {"mozos", "garzones"}, {"Mozos", "Garzones"}, {"Mozo", "Garzón"}, {"mozo", "garzón"},
        {"localidad", "comuna"}, {"Localidad", "Comuna"}, {"localidades", "comunas"}, {"Localidades", "Comunas"},
        {"Loc.", "Com."}, {"loc.", "com."}, {"Prov.", "Reg."}, {"prov.", "reg."}, {"Clearing", "Retención"},
        {"clearing", "retención"}, {"CLEARING", "Retención"}, {"Adicionista", "Cajero"},
        {"punto de venta", "número de caja"}, {"Punto de venta", "Número de caja"}, {"invitación", "cortesía"},
        {"Invitación", "Cortesía"}, {"Invitar", "Cortesía"}, {"Talonario A", "Factura"}, {"Talonario B", "Boleta"},
        {"Actividad", "Giro"}, {"actividad", "giro"}, {"Cajón de dinero abierto.", "Gaveta de dinero abierta."},
    };
    std::vector<Rule> rules;
    for (const auto &row : table) {
        Rule rule{QString::fromUtf8(row[0]), QString::fromUtf8(row[1])};
        // A term must be tried before any shorter term it contains, or
        // "Localidades" would be caught by "Localidad" and lose its plural.
        auto at = rules.begin();
        // With "el depósito" already listed, "del depósito" stops at it and goes in front; the
        // other order would turn "del depósito" into "dla bodega".
        while (at != rules.end() && !rule.first.contains(at->first))
            ++at;
        rules.insert(at, rule);
    }
    // Added after the sorting, as the last rule: a text reaches it only when no single term
    // matched first.
    rules.emplace_back(fiscalMessage(false), fiscalMessage(true));
    return rules;
}

const std::vector<Rule> &chileanRules()
{
    static const std::vector<Rule> rules = buildRules();
    return rules;
}

// Executable names of the restaurant product's programs; this system has none.
const QStringList kRestaurantPrograms;

QString strippedMnemonic(QString text)
{
    text.remove(QLatin1Char('&'));
    return text;
}

void relabelAction(TLocalizacion &loc, QAction *action)
{
    // Both texts are read before setText, because a QAction without a tooltip of its own derives
    // one from its text and would already show the new wording.
    const QString oldText = action->text();
    const QString tip = action->toolTip();
    // A tooltip that only echoes the text follows the text by itself.
    const bool ownTip = tip != strippedMnemonic(oldText);
    action->setText(loc.CambiarEtiqueta(oldText));
    if (ownTip)
        action->setToolTip(loc.CambiarEtiqueta(tip));
}

// Relabels o according to its type, then its children. Subclasses must be tested before their
// bases, QTableWidget before QTableView and plain QWidget last, or the general branch would take
// the object. done holds what was handled, because an action or a dataset can be reached in more
// than one way.
void visit(TLocalizacion &loc, QObject *o, QSet<QObject *> &done)
{
    if (done.contains(o))
        return;
    done.insert(o);
    bool descend = true;
    if (auto *action = qobject_cast<QAction *>(o)) {
        relabelAction(loc, action);
    } else if (auto *group = qobject_cast<QGroupBox *>(o)) {
        group->setTitle(loc.CambiarEtiqueta(group->title()));
    } else if (auto *label = qobject_cast<QLabel *>(o)) {
        label->setText(loc.CambiarEtiqueta(label->text()));
    } else if (auto *check = qobject_cast<QCheckBox *>(o)) {
        check->setText(loc.CambiarEtiqueta(check->text()));
    } else if (auto *tabs = qobject_cast<QTabWidget *>(o)) {
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabText(i, loc.CambiarEtiqueta(tabs->tabText(i)));
    } else if (auto *menu = qobject_cast<QMenu *>(o)) {
        // First-level items only: a submenu keeps its own items as they are.
        for (QAction *item : menu->actions()) {
            if (done.contains(item))
                continue;
            // An action can also be a child of the window; marking it here keeps visit from
            // changing it a second time.
            done.insert(item);
            item->setText(loc.CambiarEtiqueta(item->text()));
        }
        descend = false;
    } else if (auto *combo = qobject_cast<QComboBox *>(o)) {
        for (int i = 0; i < combo->count(); ++i)
            combo->setItemText(i, loc.CambiarEtiqueta(combo->itemText(i)));
        descend = false;
    } else if (auto *table = qobject_cast<QTableWidget *>(o)) {
        for (int i = 0; i < table->columnCount(); ++i) {
            if (QTableWidgetItem *item = table->horizontalHeaderItem(i)) {
                const QString changed = loc.CambiarEtiqueta(item->text());
                if (changed != item->text())
                    item->setText(changed);
            }
        }
    } else if (auto *view = qobject_cast<QTableView *>(o)) {
        // A grid over a model: its column headers. A dataset's grid shows its
        // fields' display labels: the dataset is relabelled once, here or as
        // a component, never twice.
        auto *dataModel = qobject_cast<platform::db::TDataSetModel *>(view->model());
        if (dataModel && dataModel->DataSet()) {
            visit(loc, dataModel->DataSet(), done);
            // Tells the view to read the labels again, even if the dataset was relabelled earlier
            // in the walk. With no columns the last index would be -1, so nothing is emitted.
            if (dataModel->columnCount() > 0)
                emit dataModel->headerDataChanged(Qt::Horizontal, 0, dataModel->columnCount() - 1);
        } else if (QAbstractItemModel *model = view->model()) {
            for (int i = 0; i < model->columnCount(); ++i) {
                const QString text = model->headerData(i, Qt::Horizontal).toString();
                const QString changed = loc.CambiarEtiqueta(text);
                if (changed != text)
                    model->setHeaderData(i, Qt::Horizontal, changed);
            }
        }
    } else if (auto *dataSet = qobject_cast<platform::db::TDataSet *>(o)) {
        for (platform::db::TField *field : dataSet->Fields()) {
            // DisplayLabel is written only on a change, so a field without a replaced term keeps
            // the label it had, set or not.
            const QString label = field->DisplayName();
            const QString changed = loc.CambiarEtiqueta(label);
            if (changed != label)
                field->DisplayLabel = changed;
        }
    } else if (auto *widget = qobject_cast<QWidget *>(o)) {
        if (!widget->toolTip().isEmpty())
            widget->setToolTip(loc.CambiarEtiqueta(widget->toolTip()));
    }
    if (!descend)
        return;
    for (QObject *child : o->children())
        visit(loc, child, done);
}

// names must be in lower case, because each object name is lowered before the comparison. The
// search covers all levels below root but not root itself.
void hideNamed(QObject *root, const QStringList &names)
{
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (names.contains(w->objectName().toLower()))
            w->hide();
    }
}

} // namespace

void TLocalizacion::CambiarTextos(QObject *c)
{
    if (!c)
        return;
    if (auto *w = qobject_cast<QWidget *>(c); w && w->isWindow())
        w->setWindowTitle(CambiarEtiqueta(w->windowTitle()));
    // The set is new for each call, so calling twice on one window applies the rules again to
    // texts already changed.
    QSet<QObject *> done;
    done.insert(c);
    for (QObject *child : c->children())
        visit(*this, child, done);
}

void TLocalizacion::Localizar()
{
    TQvApplication::SetTitle(CambiarEtiqueta(TQvApplication::Title()));
    CambiarTextos(Frm);
}

// Replaces one occurrence of the first rule that matches and stops, so a label gets at most one
// change per call. "Stock por depósito" becomes "Stock por bodega", because "depósito" stands
// before "Stock" in the rules.
QString TLocalizaChile::CambiarEtiqueta(const QString &etiqueta)
{
    for (const Rule &rule : chileanRules()) {
        const qsizetype at = etiqueta.indexOf(rule.first);
        if (at >= 0) {
            QString out = etiqueta;
            out.replace(at, rule.first.size(), rule.second);
            return out;
        }
    }
    return etiqueta;
}

// Does not call the base version, so texts and the application title stay as designed. Window
// names are compared in upper case, so their letter case in the form does not matter.
void TLocalizaArg::Localizar()
{
    if (!Frm)
        return;
    const QString name = Frm->objectName().toUpper();
    if (name == QStringLiteral("FRMCLIENTE") || name == QStringLiteral("FRMALTACLIENTE")) {
        // The names are searched only inside the frame, so equally named controls elsewhere in the
        // window stay visible.
        for (QObject *frame : Frm->findChildren<QObject *>()) {
            if (frame->objectName().toLower() == QStringLiteral("frameabmcliente"))
                hideNamed(frame, {QStringLiteral("lblgiro"), QStringLiteral("dbedtgiro")});
        }
    } else if (name == QStringLiteral("FRMCLIENTEOCASIONAL")) {
        hideNamed(Frm, {QStringLiteral("lblgiro"), QStringLiteral("edtgiro")});
        if (auto *w = qobject_cast<QWidget *>(Frm))
            w->resize(w->width(), 270);
    } else if (name == QStringLiteral("FRMCLIENTEHABITUAL")) {
        hideNamed(Frm, {QStringLiteral("lblgiro"), QStringLiteral("lbltitulogiro")});
    }
}

// The relabeller is created at the first need and then reused, whatever legislation later calls
// pass; only FLegislacion follows each window call. With kRestaurantPrograms empty, a Chilean call
// creates none here and acts only through one that already exists.
void TInternacionalizacion::Internacionalizar(QObject *afrm, TLegislacion aLegislacion)
{
    FLegislacion = aLegislacion;
    if (!FLocalizacion) {
        if (aLegislacion == LChile) {
            if (kRestaurantPrograms.contains(platform::win::ExeInfo::programName().toUpper()))
                FLocalizacion = std::make_unique<TLocalizaChile>();
        } else {
            FLocalizacion = std::make_unique<TLocalizaArg>();
        }
    }
    if (FLocalizacion) {
        FLocalizacion->Frm = afrm;
        FLocalizacion->Localizar();
    }
}

// Works on one text without a window and leaves it untouched for Argentina. It may create the
// Chilean relabeller that later window calls then reuse, and it does not set FLegislacion.
void TInternacionalizacion::Internacionalizar(QString &str, TLegislacion aLegislacion)
{
    if (aLegislacion != LChile)
        return;
    if (!FLocalizacion)
        FLocalizacion = std::make_unique<TLocalizaChile>();
    str = FLocalizacion->CambiarEtiqueta(str);
}

namespace {
std::unique_ptr<TInternacionalizacion> g_internacionalizacion;
}

TInternacionalizacion &Internacionalizacion()
{
    if (!g_internacionalizacion)
        g_internacionalizacion = std::make_unique<TInternacionalizacion>();
    return *g_internacionalizacion;
}

void FinalizeInternacionalizacion()
{
    // Two log entries enclose the destruction, so a start without its down entry shows that the
    // run stopped in between.
    TManagedLogFile::Write(ltStart, QStringLiteral("TInternacionalizacion.finalization"));
    g_internacionalizacion.reset();
    TManagedLogFile::Write(ltDown, QStringLiteral("TInternacionalizacion.finalization"));
}

void SetProcessNumberSeparators()
{
    QLocale separators(QLocale::C);
    // The C locale leaves out the thousands separator by default; resetting the number options
    // brings it back, so 1234567 is written "1,234,567" and not "1234567". The new default applies
    // to QLocale objects made without an explicit locale.
    separators.setNumberOptions(QLocale::DefaultNumberOptions);
    QLocale::setDefault(separators);
}
