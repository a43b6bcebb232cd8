// The ancestor window's set-up of its controls: combos emptied by a double
// click, the grids' menus and colours, and the lookup combos' orders with
// the choice kept per user.
#include "uFrmAncestroInicialERP.h"
#include "uFrmAncestroInicialERP_p.h"

#include "app/uInicializacion.h"
#include "controls/UCWDBCombos.h"
#include "controls/UdxDBGrid.h"
#include "data/uControlesMirva.h"
#include "platform/db/MemData.h"
#include "foundation/uQvRadUtils.h"
#include "platform/ui/ApplicationShell.h"

#include <QComboBox>
#include <QMenu>
#include <QTreeWidget>

using platform::ui::ApplicationShell;
using namespace AncestroInicialERP;

namespace {

// Empties a combo on a double click.
class TLimpiarConDobleClick : public QObject
{
public:
    // The combo is the filter's QObject parent, so the filter goes away with it and m_combo never
    // outlives its target.
    explicit TLimpiarConDobleClick(QComboBox *combo) : QObject(combo), m_combo(combo) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        // An editable combo can hold typed text that matches no item, so the text is cleared as
        // well as the index.
        if (m_combo->isEditable())
            m_combo->clearEditText();
        m_combo->setCurrentIndex(-1);
        // Returning true swallows the double click, so a line edit underneath does not go on to
        // select a word.
        return true;
    }

private:
    QComboBox *m_combo;
};

} // namespace

// Works once per window: after a complete pass the flag makes later calls return, whatever
// container they bring. The flag is set last, so a pass cut short by an exception is repeated by
// the next call.
void TfrmAncestroInicialERP::SetControlsProperties(QObject *Container)
{
    LogStep log("SetControlsProperties");
    if (ComponentesInicializados)
        return;
    RecorrerComponentes(Container);
    ComponentesInicializados = true;
}

// Walks the tree depth first and hands each recognised control to its own set-up method. The list
// of children is a copy because that set-up creates menus and actions parented to the window or a
// frame, which changes the live list during the loop.
void TfrmAncestroInicialERP::RecorrerComponentes(QObject *Container)
{
    if (!Container)
        return;
    // The window's components are its descendants: controls in panels and
    // pages, and the parts of its frames.
    const QObjectList children = Container->children();
    for (QObject *c : children) {
        // The match is by class name and includes descendants of the class. The set-up method
        // casts again with qobject_cast and returns if that fails.
        if (c->inherits("TDBLookupComboBoxMv")) {
            ConfigurarLookupComboBox(static_cast<QWidget *>(c));
            continue;
        }
        // Action lists are only gathered, and the test keeps a list that is already there from
        // being entered twice.
        if (auto *list = qobject_cast<TActionList *>(c)) {
            if (!FlstAction.contains(list))
                FlstAction << list;
            continue;
        }
        if (auto *combo = qobject_cast<QComboBox *>(c)) {
            ConfigurarComboBox(combo);
            continue;
        }
        if (auto *grid = qobject_cast<TdxDBGrid *>(c)) {
            ConfigurarGrilla(grid);
            continue;
        }
        // The window's own query datasets make floating-point fields of decimals.
        if (auto *ds = qobject_cast<TADODataSetMV *>(c)) {
            ds->EnableBCD = false;
            continue;
        }
        // Recognised controls have already left through continue, so the inner parts of a combo or
        // a grid, such as its line edit, are not visited as controls in their own right.
        if (c->isWidgetType())
            RecorrerComponentes(c);
    }
}

void TfrmAncestroInicialERP::ConfigurarComboBox(QWidget *Combo)
{
    LogStep log("ConfigurarComboBox");
    auto *combo = qobject_cast<QComboBox *>(Combo);
    // A combo with a double-click handler of its own keeps it.
    if (!combo || combo->property("OnDblClick").toBool())
        return;
    // The property also marks this method's own work, so a second call on the same combo returns
    // early and installs no second filter.
    combo->setProperty("OnDblClick", true);
    auto *limpiar = new TLimpiarConDobleClick(combo);
    // In an editable combo the mouse events go to the inner line edit, so the filter must sit
    // there too. A combo that is not editable has no line edit.
    combo->installEventFilter(limpiar);
    if (combo->lineEdit())
        combo->lineEdit()->installEventFilter(limpiar);
    if (combo->toolTip().trimmed().isEmpty())
        combo->setToolTip(QStringLiteral("Doble click para limpiar"));
}

void TfrmAncestroInicialERP::ConfigurarGrilla(QWidget *Grid)
{
    LogStep log("ConfigurarGrilla");
    auto *grid = qobject_cast<TdxDBGrid *>(Grid);
    if (!grid)
        return;
    // The grid's menu gets a separator between any two items that have none.
    if (QMenu *menu = grid->PopupMenu) {
        // The list is taken before anything is inserted, so i and i + 1 stay neighbours of the
        // original menu. With items A, B, separator, C, only the pair A and B gets a new
        // separator. A second run finds every pair separated and adds nothing.
        const QList<QAction *> items = menu->actions();
        for (int i = 0; i + 1 < items.size(); ++i) {
            if (!items.at(i)->isSeparator() && !items.at(i + 1)->isSeparator()) {
                QAction *separator = new QAction(grid);
                separator->setSeparator(true);
                menu->insertAction(items.at(i + 1), separator);
            }
        }
    }
    // The suite's colours: the group panel in the active caption's light
    // blue, white text on it, white header, footer and group rows. (The grid
    // offers no delete of its own to switch off.)
    auto paint = [](QWidget *w, QPalette::ColorRole role, const QColor &colour) {
        // A part the grid does not have is skipped. The widget's current palette is read, changed
        // in one role and written back, so the two calls for the group panel add up instead of the
        // second undoing the first.
        if (!w)
            return;
        QPalette p = w->palette();
        p.setColor(role, colour);
        w->setPalette(p);
        w->setAutoFillBackground(true);
    };
    paint(grid->GroupPanel(), QPalette::Window, QColor(0xB9, 0xD1, 0xEA));
    paint(grid->GroupPanel(), QPalette::WindowText, Qt::white);
    if (QTreeWidget *view = grid->View()) {
        paint(view->header(), QPalette::Button, Qt::white);
        paint(view, QPalette::Base, Qt::white);
    }
    paint(grid->Footer(), QPalette::Window, Qt::white);
}

// ---------------------------------------------------------------------------
// Lookup-combo orders

namespace {

// The frame a control belongs to ("" for the window's own controls).
QString prefijoFrame(QWidget *Control)
{
    // Takes the nearest frame only and stops before the window itself. A combo cbZona in a frame
    // fraDatos is stored as "fraDatos.cbZona", which keeps combos of the same name in two frames
    // apart. Reading and saving the choice both build the key this way and must keep doing so.
    for (QWidget *p = Control ? Control->parentWidget() : nullptr; p && !p->isWindow(); p = p->parentWidget()) {
        if (qobject_cast<TFrame *>(p))
            return p->objectName() + QLatin1Char('.');
    }
    return QString();
}

// The owner of a control's order items: its frame, else its window.
QObject *duenioItems(QWidget *Control)
{
    // combosDelItem searches downwards from an item's parent, so the owner has to be an ancestor
    // of the combo. The last return is reached only by a control with no parent widget.
    for (QWidget *p = Control->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<TFrame *>(p) || p->isWindow())
            return p;
    }
    return Control;
}

platform::db::TDataSet *datasetDeLista(TDBLookupComboBoxMv *Combo)
{
    // A list source takes precedence even when its dataset is null; the field's lookup dataset is
    // used only when there is no list source at all. Callers must expect null.
    if (platform::db::TDataSource *ls = Combo->ListSource())
        return ls->DataSet();
    if (platform::db::TField *f = Combo->Field())
        return f->LookupDataSet;
    return nullptr;
}

bool esMemoria(platform::db::TDataSet *ds)
{
    return dynamic_cast<platform::db::TMemData *>(ds) != nullptr;
}

QString sinAmpersand(QString text)
{
    // Drops the shortcut marks of menu texts, so "&Nombre" and "Nombre" compare equal. The text
    // comes in by value and the caller's string is untouched.
    return text.remove(QLatin1Char('&'));
}

// Gives -1 when the name is not in the list. OnDBLookupOrderClick passes that on as it is, while
// OnMemDataOrderClick replaces it with the number of fields.
int posicionCampo(const QStringList &Fields, const QString &Name)
{
    for (int i = 0; i < Fields.size(); ++i) {
        if (Fields.at(i).compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The lookup combos, among the item's owner's, whose menu holds the item.
QList<TDBLookupComboBoxMv *> combosDelItem(QAction *Item)
{
    // Goes from a clicked item back to its combos: the item's parent is the frame or window that
    // duenioItems chose. More than one combo is returned when they share a menu, and an item
    // without a parent gives an empty list.
    QList<TDBLookupComboBoxMv *> out;
    QObject *owner = Item ? Item->parent() : nullptr;
    if (!owner)
        return out;
    for (TDBLookupComboBoxMv *c : owner->findChildren<TDBLookupComboBoxMv *>()) {
        QMenu *menu = PopupMenuOf(c);
        if (menu && menu->actions().contains(Item))
            out << c;
    }
    return out;
}

// Leaves Item as the only ticked entry. Qt toggles a checkable action before it emits triggered,
// so choosing the current order again would untick it without the last line. The combo must have a
// menu, which combosDelItem ensures.
void marcar(TDBLookupComboBoxMv *Combo, QAction *Item)
{
    for (QAction *a : PopupMenuOf(Combo)->actions())
        a->setChecked(false);
    Item->setChecked(true);
}

} // namespace

void TfrmAncestroInicialERP::ConfigurarLookupComboBox(QWidget *Combo)
{
    LogStep log("ConfigurarLookupComboBox");
    auto *combo = qobject_cast<TDBLookupComboBoxMv *>(Combo);
    if (!combo)
        return;
    // A handler set beforehand is kept, and then the hint about the double click is not added
    // either.
    if (!combo->OnDblClick) {
        combo->OnDblClick = [this](TDBLookupComboBoxMv *c) { OnLookupDblClick(c); };
        if (combo->toolTip().trimmed().isEmpty())
            combo->setToolTip(QStringLiteral("Doble click para limpiar"));
    }
    platform::db::TDataSource *ls = combo->ListSource();
    platform::db::TDataSet *ds = ls ? ls->DataSet() : nullptr;
    // Order items are made only for a table or memory dataset reached through the list source, and
    // only when ListField names several fields. Other combos go on below with whatever menu they
    // already have.
    if (ds && (qobject_cast<TCB4TableMV *>(ds) || esMemoria(ds)) && combo->ListField().contains(QLatin1Char(';'))) {
        QStringList fields;
        QString text = combo->ListField();
        SepararCampos(fields, text);
        if (fields.size() > 1) {
            AddPopupToControl(combo);
            CreateItemsOrder(combo, fields);
        }
    }
    QMenu *menu = PopupMenuOf(combo);
    const QList<QAction *> items = menu ? menu->actions() : QList<QAction *>();
    // With nothing stored, the first item's text is the default, so the first order is applied on
    // opening.
    const QString def = items.isEmpty() ? QString() : items.first()->text();
    TRadUtils *ru = RadUtils();
    const QString value = ru ? ru->ReadStringDef(PathConfigForm(), QStringLiteral("General.ini"), QStringLiteral("MAIN"),
                                                 prefijoFrame(combo) + combo->objectName(), def, ptHKCU)
                             : def;
    if (value.isEmpty())
        return;
    for (QAction *item : items) {
        // The stored text has no ampersands, so both sides are stripped before comparing.
        // Triggering the item runs the same handler as a user's click, which sets the tick, the
        // list field and the sort together. A stored text that matches no item leaves the order as
        // it is.
        if (!item->isSeparator() && sinAmpersand(item->text()).compare(sinAmpersand(value), Qt::CaseInsensitive) == 0) {
            item->trigger();
            break;
        }
    }
}

// A control that already has a menu keeps it, with a separator before the order items that
// CreateItemsOrder appends. A new menu belongs to the window.
void TfrmAncestroInicialERP::AddPopupToControl(QWidget *Control)
{
    LogStep log("AddPopupToControl");
    if (QMenu *menu = PopupMenuOf(Control)) {
        menu->addSeparator();
        return;
    }
    auto *menu = new QMenu(this);
    menu->setObjectName(Control->objectName() + QStringLiteral("Orden"));
    SetPopupMenu(Control, menu);
}

void TfrmAncestroInicialERP::CreateItemsOrder(QWidget *Combo, const QStringList &Fields)
{
    LogStep log("CreateItemsOrder");
    auto *combo = qobject_cast<TDBLookupComboBoxMv *>(Combo);
    QMenu *menu = PopupMenuOf(Combo);
    platform::db::TDataSet *ds = combo && combo->ListSource() ? combo->ListSource()->DataSet() : nullptr;
    if (!combo || !menu || !ds)
        return;
    QObject *owner = duenioItems(combo);
    auto *table = qobject_cast<TCB4TableMV *>(ds);
    // For a table the orders come from tblOrden, so without Inicializacion no item is made. A
    // memory dataset needs no such list, as it can be sorted by the field itself.
    TADODataSetMV *orden = table && Inicializacion ? Inicializacion->tblOrden() : nullptr;
    for (int i = 0; i < Fields.size(); ++i) {
        QAction *item = nullptr;
        if (table) {
            // A list field without a row for this table gets no item, so the menu can be shorter
            // than ListField.
            if (orden && orden->Locate(QStringLiteral("Archivo;Campo"),
                                       {platform::db::DbValue(table->TableName().toUpper()),
                                        platform::db::DbValue(Fields.at(i).toUpper())},
                                       0)) {
                item = new QAction(orden->FieldByName(u"DESCRIPCIO")->AsString(), owner);
                connect(item, &QAction::triggered, this,
                        [this, item] { ApplicationShell::Guard(this, [&] { OnDBLookupOrderClick(item); }); });
            }
        } else {
            platform::db::TField *field = ds->FieldByName(Fields.at(i));
            item = new QAction(field->DisplayName(), owner);
            // The object name carries the field name to OnMemDataOrderClick, because the visible
            // text is only the display name.
            item->setObjectName(Fields.at(i));
            connect(item, &QAction::triggered, this,
                    [this, item] { ApplicationShell::Guard(this, [&] { OnMemDataOrderClick(item); }); });
        }
        if (!item)
            continue;
        item->setCheckable(true);
        menu->addAction(item);
        // The test is on the field's position, not the item's: when the first field has no order,
        // nothing is added to FIMF.
        if (i == 0)
            FIMF << item;
        // With a font of 12 points or more, three fields with items give separators after the
        // first and second. A font sized in pixels reports -1 points and gets none.
        if (i < Fields.size() - 1 && combo->font().pointSizeF() >= 12)
            menu->addSeparator();
    }
}

// Uses up Text while appending to List, so callers pass a copy of ListField. "NOMBRE; CODIGO"
// gives NOMBRE and CODIGO and leaves Text empty. A closing semicolon adds no entry, but two in a
// row add an empty one.
void TfrmAncestroInicialERP::SepararCampos(QStringList &List, QString &Text)
{
    while (!Text.isEmpty()) {
        const int semi = Text.indexOf(QLatin1Char(';'));
        if (semi < 0) {
            List << Text.trimmed();
            Text.clear();
        } else {
            List << Text.left(semi).trimmed();
            Text.remove(0, semi + 1);
        }
    }
}

void TfrmAncestroInicialERP::OnDBLookupOrderClick(QAction *Item)
{
    for (TDBLookupComboBoxMv *combo : combosDelItem(Item)) {
        // The tick comes before the checks on the dataset, so the choice is shown, and later
        // saved, even when no order can be applied.
        marcar(combo, Item);
        QStringList fields;
        QString text = combo->ListField();
        SepararCampos(fields, text);
        auto *ds = qobject_cast<TCustomADODataSetMV_SQL *>(datasetDeLista(combo));
        if (!ds || !Inicializacion)
            continue;
        TADODataSetMV *orden = Inicializacion->tblOrden();
        QElapsedTimer timer;
        timer.start();
        // A table's item carries only its description, so the row is looked up again by table and
        // description to get the field behind it.
        const bool found = orden->Locate(QStringLiteral("Archivo;Descripcio"),
                                         {platform::db::DbValue(ds->TableName().toUpper()),
                                          platform::db::DbValue(sinAmpersand(Item->text()))},
                                         0);
        WriteMessageLog(QStringLiteral("TfrmAncestroInicialERP.OnDBLookupOrderClick"),
                        QStringLiteral("LocateOrden: ") + QString::number(timer.elapsed()), QStringLiteral("OR"));
        if (!found)
            continue;
        const QString campo = orden->FieldByName(u"CAMPO")->AsString();
        // The one field name sets both the column the combo works with and the dataset's index,
        // which keeps the two in step.
        combo->SetListFieldIndex(posicionCampo(fields, campo));
        ds->SetIndexName(campo);
    }
}

void TfrmAncestroInicialERP::OnMemDataOrderClick(QAction *Item)
{
    for (TDBLookupComboBoxMv *combo : combosDelItem(Item)) {
        marcar(combo, Item);
        QStringList fields;
        QString text = combo->ListField();
        SepararCampos(fields, text);
        auto *mem = dynamic_cast<platform::db::TMemData *>(datasetDeLista(combo));
        if (!mem)
            continue;
        const int pos = posicionCampo(fields, Item->objectName());
        combo->SetListFieldIndex(pos < 0 ? int(fields.size()) : pos);
        // Sorting may move the current record, so its bookmark is taken first and restored
        // afterwards if still valid. A closed or empty dataset has no record to keep.
        const bool keep = mem->Active() && !mem->IsEmpty();
        const platform::db::TBookmark mark = keep ? mem->GetBookmark() : 0;
        mem->SetSortedField(Item->objectName());
        if (keep && mem->BookmarkValid(mark))
            mem->GotoBookmark(mark);
    }
}

void TfrmAncestroInicialERP::OnLookupDblClick(QObject *Sender)
{
    // A null key leaves the combo with no value chosen. The cast is to the control type, not the
    // combo type that the rest of this set-up uses.
    if (auto *combo = qobject_cast<TDBLookupControlMV *>(Sender))
        combo->SetKeyValue(platform::db::DbValue::null());
}

void TfrmAncestroInicialERP::GrabandoConfigUsuarioAlSalir(QObject *Container)
{
    LogStep log("GrabandoConfigUsuarioAlSalir");
    TRadUtils *ru = RadUtils();
    if (!ru || !Container)
        return;
    // The window's combos and those of its frames, each under its frame's name.
    for (TDBLookupComboBoxMv *combo : Container->findChildren<TDBLookupComboBoxMv *>()) {
        QMenu *menu = PopupMenuOf(combo);
        if (!menu)
            continue;
        // With no item ticked the value stays empty and is written over the earlier choice. The
        // key and the stripped text match what ConfigurarLookupComboBox reads back.
        QString value;
        for (QAction *a : menu->actions()) {
            if (a->isChecked()) {
                value = sinAmpersand(a->text());
                break;
            }
        }
        ru->WriteString(PathConfigForm(), QStringLiteral("General.ini"), QStringLiteral("MAIN"),
                        prefijoFrame(combo) + combo->objectName(), value, ptHKCU);
    }
}
