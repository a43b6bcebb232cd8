/*
 * Puts a summary menu on a grouping grid: the choices made in it become summary items, footer
 * settings and format strings stored on the grid. The constructor builds the menu once, and
 * SetGridProperties hangs the handlers on the grid that lead back here. A right click on a column
 * runs PrepareSummaryMenu, which ticks the menu from the grid's present state and stores the
 * column's index in the items. SummaryItemClick reads that index back, so the menu has to be
 * prepared for a column before a click on it. The handlers for grouping, dragging and sorting keep
 * the visible footers and the sort marks in step.
 */
#include "UDxDbGridContainerQv.h"

#include "UQvControlStylers.h"
#include "UQvStyler.h"
#include "uGridContainerParts.h"
#include "uFocusControlActivatingTabs.h"

#include "foundation/Exceptions.h"
#include "foundation/UDmImages.h"

#include <QAbstractItemView>
#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

using namespace platform::db;

namespace {
// The index into these two tables is the menu position that FSub and KindAt also use, so a change
// of order has to be made in KindAt as well. Position 5 is the separator.
const char16_t *const kSubCaptions[7] = {u"Suma", u"Mínimo", u"Máximo", u"Promedio", u"Conteo", u"-", u"Ninguno"};
const char *const kSubNames[7] = {"Suma", "Minimo", "Maximo", "Promedio", "Conteo", "", "Ninguno"};
const char *const kTopNames[3] = {"bnnana1", "PRO", "PieReporte1"};
const char16_t *const kTopCaptions[3] = {u"Cabecera Grupo", u"Pie Grupo", u"Pie Grilla"};
// Position of "Ninguno". It is also what PrepareSummaryMenu falls back to for a kind that has no
// item of its own.
constexpr int kNone = 6;

bool isNumeric(const TField *f)
{
    // A column without a field counts as neither numeric nor a date, which leaves it the count as
    // its one possible summary.
    if (!f)
        return false;
    switch (f->DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftAutoInc:
        return true;
    default:
        return false;
    }
}
bool isDateType(const TField *f)
{
    return f && (f->DataType() == ftDate || f->DataType() == ftTime || f->DataType() == ftDateTime);
}
// The date-time family: dates and times are shown as such, never as day counts.
bool isDateTime(const TField *f)
{
    return isDateType(f);
}
// Begins with a space of its own, so after a short label there are two: "Cant " gives "Cant
// ########0".
const QString kCountFormat = QStringLiteral(" ########0");
} // namespace

TDxDbGridContainerQv::TDxDbGridContainerQv(QWidget *AOwner)
    : TPanelMv(AOwner), ColorInterlineado(DefaultWindowColor()), FPMnuSummary(new QMenu(this)),
      FImgLst(new TImageList(16, 16, this))
{
    TQvStyler::RegisterControlClass<TQvControlStylerGridContainer>(QStringLiteral("TDxDbGridContainerQv"));
    TQvStyler::RegisterControlClass<TQvControlStylerGrid>(QStringLiteral("TdxDBGrid"));
    GridContainerParts::SetUpPanel(this);

    FPMnuSummary->setObjectName(QStringLiteral("PMnuSummary"));
    for (int place = 0; place < 3; ++place) {
        auto *sub = new QMenu(QString::fromUtf16(kTopCaptions[place]), FPMnuSummary);
        // The top item is the sub-menu's own action. Disabling it closes off the whole sub-menu,
        // while the sub-items keep their own ticks and states.
        FTop[place] = sub->menuAction();
        FTop[place]->setObjectName(QString::fromLatin1(kTopNames[place]));
        FTop[place]->setCheckable(true);
        FPMnuSummary->addMenu(sub);
        for (int pos = 0; pos < 7; ++pos) {
            QAction *a = pos == 5 ? sub->addSeparator() : sub->addAction(QString::fromUtf16(kSubCaptions[pos]));
            // The place is numbered from 1 in the object names: "Suma" in the group footer is
            // "Suma2". The separators are MenuItem10 to MenuItem12.
            a->setObjectName(pos == 5 ? QStringLiteral("MenuItem%1").arg(10 + place)
                                     : QString::fromLatin1(kSubNames[pos]) + QString::number(place + 1));
            if (pos != 5) {
                a->setCheckable(true);
                // The signal is triggered, not toggled: setChecked does not emit it, so
                // PrepareSummaryMenu can tick items without setting off a click.
                connect(a, &QAction::triggered, this, [this, a] { SummaryItemClick(a); });
            }
            // The separator is stored too, so loops over the seven positions never meet a null
            // pointer.
            FSub[place][pos] = a;
        }
    }
}

TDxDbGridContainerQv::~TDxDbGridContainerQv()
{
    // The grid may outlive the container (taken out of it, or freed after it):
    // none of the container's handlers may stay on it. A grid another container
    // holds now keeps that one's handlers.
    TdxDBGrid *hooked = FHookedGrid.data();
    // The hooked grid may by now sit in a different container, whose own SetGridProperties has
    // replaced these handlers. It is left alone then.
    if (hooked && hooked != Grid() && qobject_cast<TDxDbGridContainerQv *>(hooked->parentWidget()))
        hooked = nullptr;
    // Both entries are often the same grid, and clearing it twice does no harm. FHookedGrid is a
    // QPointer, so a grid already destroyed shows up here as null.
    for (TdxDBGrid *grid : {Grid(), hooked}) {
        if (!grid)
            continue;
        // The handlers capture this container as a bare pointer, and a call after its destruction
        // would reach freed memory.
        grid->OnMouseDown = nullptr;
        grid->OnAddGroupColumn = nullptr;
        grid->OnDragEndHeader = nullptr;
        grid->OnColumnClick = nullptr;
        grid->OnCustomDraw = nullptr;
        grid->OnDeleteKey = nullptr;
        // The summary menu is a child of the container and goes with it, so the grid may not keep
        // pointing to it.
        grid->PopupMenu = nullptr;
    }
}

TdxDBGrid *TDxDbGridContainerQv::Grid() const
{
    // Looks at direct children, not deeper ones. A grid that is moved to another parent stops
    // being this container's grid at once, though its handlers stay until they are cleared or
    // replaced.
    for (QObject *o : children())
        if (auto *g = qobject_cast<TdxDBGrid *>(o))
            return g;
    return nullptr;
}

void TDxDbGridContainerQv::CheckInsert(QWidget *AControl)
{
    auto *grid = qobject_cast<TdxDBGrid *>(AControl);
    // Other item views are refused, while controls that are not item views at all, such as a tool
    // bar, pass.
    if (!grid && qobject_cast<QAbstractItemView *>(AControl))
        throw Exception(
            QStringLiteral("Lo siento, el componente TDxDbGridContainerQv sólo funciona con grillas TDxDBGrid"));
    // Inserting the grid that is already here is allowed. The message takes the class name at run
    // time, so a derived container names itself.
    if (grid && Grid() && Grid() != grid)
        throw Exception(QStringLiteral("No puede haber más de una grilla en un ") +
                        QString::fromLatin1(metaObject()->className()));
}

void TDxDbGridContainerQv::InsertControl(QWidget *AControl)
{
    if (!AControl)
        return;
    // Checked before the change of parent, so a refused control stays where it was.
    CheckInsert(AControl);
    AControl->setParent(this);
    // While Loading is set the grid is only parented; Loaded does the setup later.
    if (auto *grid = qobject_cast<TdxDBGrid *>(AControl); grid && !Loading)
        SetGridProperties(grid);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    AControl->show();
}

void TDxDbGridContainerQv::Loaded()
{
    Loading = false;
    // The qualified name bypasses virtual dispatch: this runs the setup of this class even in a
    // derived object, and a derived class calls its own version after it. Without a grid it does
    // nothing.
    TDxDbGridContainerQv::SetGridProperties(Grid());
}

void TDxDbGridContainerQv::SetGridProperties(TdxDBGrid *aGrid)
{
    if (!aGrid)
        return;
    GridContainerParts::PlaceGrid(this, aGrid);
    // Remembered apart from Grid() so the destructor can still find the grid after it has been
    // taken out of the container.
    FHookedGrid = aGrid;
    aGrid->OnMouseDown = [this](TdxDBGrid *g, Qt::MouseButton b, const QPoint &p) { GridMouseDown(g, b, p); };
    aGrid->OnAddGroupColumn = [this](TdxDBGrid *g, TdxDBGridColumn *c) { AddGroupColumn(g, c); };
    aGrid->OnDragEndHeader = [this](TdxDBGrid *g, TdxDBGridColumn *c) { DragEndHeader(g, c); };
    aGrid->OnColumnClick = [this](TdxDBGrid *g, TdxDBGridColumn *c) { ColumnClick(g, c); };
    aGrid->OnCustomDraw = [](TdxDBGrid *) {};
    aGrid->SummarySeparator = QStringLiteral(" ");
    aGrid->ShowGroupPanel = true;
    // The prompt is set through the class, not through this grid, so it is not a setting of one
    // container.
    TdxDBGrid::GroupPanelPrompt() =
        QStringLiteral(" Arrastre hasta aquí un título de columna para agrupar los elementos por ese criterio.");
    // Added to the options, so those already set on the grid survive.
    aGrid->Options |= egoShowHourGlass;
    aGrid->FullRefresh();
}

void TDxDbGridContainerQv::GridMouseDown(TdxDBGrid *AGrid, Qt::MouseButton AButton, const QPoint &APos)
{
    if (AButton != Qt::RightButton)
        return;
    TdxDBGridColumn *column = nullptr;
    const TdxDBGrid::THitType hit = AGrid->HitTest(APos, &column);
    // A header or group panel hit that brings no column gets the general menu, since the summary
    // menu has nothing to work on without one.
    if ((hit == TdxDBGrid::htHeader || hit == TdxDBGrid::htGroupPanel) && column) {
        PrepareSummaryMenu(column);
        // The grid's menu is chosen anew on each right press, according to where it landed.
        AGrid->PopupMenu = FPMnuSummary;
    } else {
        AGrid->PopupMenu = PMnuGrilla;
    }
}

TdxSummaryType TDxDbGridContainerQv::KindAt(int APosition)
{
    static const TdxSummaryType kinds[7] = {cstSum, cstMin, cstMax, cstAvg, cstCount, cstNone, cstNone};
    // Positions out of range give cstNone, just like the separator and "Ninguno": KindAt(3) is
    // cstAvg, KindAt(9) is cstNone.
    return APosition >= 0 && APosition < 7 ? kinds[APosition] : cstNone;
}

QString TDxDbGridContainerQv::LongLabel(TdxSummaryType AKind)
{
    switch (AKind) {
    case cstSum: return QStringLiteral("  Suma de ");
    case cstMin: return QStringLiteral("  Mínimo de ");
    case cstMax: return QStringLiteral("  Máximo de ");
    case cstAvg: return QStringLiteral("  Promedio de ");
    case cstCount: return QStringLiteral("  Cantidad de ");
    default: return QString();
    }
}

QString TDxDbGridContainerQv::ShortLabel(TdxSummaryType AKind)
{
    switch (AKind) {
    case cstSum: return QStringLiteral("Sum ");
    case cstMin: return QStringLiteral("Mín ");
    case cstMax: return QStringLiteral("Máx ");
    case cstAvg: return QStringLiteral("Prom ");
    case cstCount: return QStringLiteral("Cant ");
    default: return QString();
    }
}

QString TDxDbGridContainerQv::NumericFormat(const TField *AField, const QString &ALabel)
{
    QString format = AField && !AField->DisplayFormat.trimmed().isEmpty()
                         ? AField->DisplayFormat
                         : QStringLiteral("#########.##;-#########.##");
    // The label goes in after the semicolon because the caller puts it before the first section
    // alone. With the default format and the label "Sum " the result is "#########.##;Sum
    // -#########.##", so negative totals are labelled too.
    return format.replace(u';', QStringLiteral(";") + ALabel);
}

void TDxDbGridContainerQv::PrepareSummaryMenu(TdxDBGridColumn *AColumn)
{
    TdxDBGrid *grid = AColumn->Grid();
    const int index = AColumn->Index();
    // Ticks of the previous column are wiped first. The items get the column's index, not a
    // pointer, so a click can check that it is still in range.
    for (auto &place : FSub)
        for (QAction *a : place) {
            a->setChecked(false);
            a->setData(index);
        }
    for (auto &place : FSub)
        place[kNone]->setChecked(true);
    auto positionOf = [](TdxSummaryType k) {
        // Searches the five real kinds only. KindAt also gives cstNone for the separator, which
        // must not be ticked, so cstNone ends at kNone.
        for (int p = 0; p < 5; ++p)
            if (KindAt(p) == k)
                return p;
        return kNone;
    };
    // Reads the first summary group, the same one DefaultGroup hands out for writing. An item
    // without a ColumnName belongs to the group row, one with a name to the group footer.
    if (!grid->SummaryGroups.isEmpty())
        for (const TdxDBGridSummaryItem &s : grid->SummaryGroups.first().SummaryItems)
            if (s.SummaryField.compare(AColumn->FieldName, Qt::CaseInsensitive) == 0)
                FSub[s.ColumnName.isEmpty() ? spGroupRow : spGroupFooter][positionOf(s.SummaryType)]->setChecked(true);
    if (AColumn->SummaryFooterType != cstNone)
        FSub[spGridFooter][positionOf(AColumn->SummaryFooterType)]->setChecked(true);
    for (int place = 0; place < 3; ++place) {
        bool any = false;
        for (int p = 0; p < 5; ++p)
            any = any || FSub[place][p]->isChecked();
        // "Ninguno" is the opposite of the five kinds together: with "Suma" ticked it is cleared
        // and the top item is ticked, with none ticked it is the other way round.
        FSub[place][kNone]->setChecked(!any);
        FTop[place]->setChecked(any);
    }

    // The column before this one may have left top items disabled, so they are enabled again
    // before the tests further down disable some.
    for (QAction *top : FTop)
        top->setEnabled(true);
    TDataSet *ds = grid->DataSet();
    TField *field = AColumn->Field();
    const bool rows = ds && ds->Active() && !ds->IsEmpty();
    for (int place = 0; place < 3; ++place) {
        // In the two group places a date column offers minimum and maximum only if its field is
        // required; in the grid footer any date column does. The type test comes first and also
        // keeps a null field from being read.
        const bool dateMinMax = isDateType(field) && (place == spGridFooter || field->Required);
        FSub[place][0]->setEnabled(rows && isNumeric(field));
        FSub[place][3]->setEnabled(rows && isNumeric(field));
        FSub[place][1]->setEnabled(rows && (isNumeric(field) || dateMinMax));
        FSub[place][2]->setEnabled(rows && (isNumeric(field) || dateMinMax));
        FSub[place][4]->setEnabled(rows);
        // "Ninguno" stays enabled without rows, so a summary can still be removed from an empty
        // grid.
        FSub[place][kNone]->setEnabled(true);
    }
    if (grid->GroupColumnCount() == 0) {
        FTop[spGroupRow]->setEnabled(false);
        FTop[spGroupFooter]->setEnabled(false);
    }
    // A column that is itself grouped keeps just the group row place.
    if (AColumn->GroupIndex() >= 0) {
        FTop[spGroupFooter]->setEnabled(false);
        FTop[spGridFooter]->setEnabled(false);
    }
}

TdxDBGridSummaryGroup &TDxDbGridContainerQv::DefaultGroup(TdxDBGrid *AGrid)
{
    if (AGrid->SummaryGroups.isEmpty()) {
        TdxDBGridSummaryGroup g;
        g.Name = QStringLiteral("SummaryGroup");
        g.DefaultGroup = true;
        AGrid->SummaryGroups.append(g);
    }
    // The reference points into the grid's list, so no group may be added or removed while a
    // caller still uses it.
    return AGrid->SummaryGroups.first();
}

void TDxDbGridContainerQv::SummaryItemClick(QAction *AItem)
{
    TdxDBGrid *grid = Grid();
    if (!grid)
        return;
    int place = -1, position = -1;
    for (int pl = 0; pl < 3; ++pl)
        for (int p = 0; p < 7; ++p)
            if (FSub[pl][p] == AItem) {
                place = pl;
                position = p;
            }
    const int index = AItem->data().toInt();
    // The column count may have shrunk since the menu was prepared, so the stored index is tested
    // before use.
    if (place < 0 || index < 0 || index >= grid->ColumnCount())
        return;
    // The item toggled itself on the click: its state before it is the opposite.
    const bool wasTicked = !AItem->isChecked();
    // Stays on afterwards, even when the click removed a summary.
    grid->Options |= egoLoadAllRecords;
    TdxDBGridColumn *column = grid->Columns(index);
    const TdxSummaryType kind = KindAt(position);
    switch (place) {
    case spGroupRow: GroupRowClick(grid, column, kind, wasTicked); break;
    case spGroupFooter: GroupFooterClick(grid, column, kind, wasTicked); break;
    default: GridFooterClick(grid, column, kind, wasTicked); break;
    }
    grid->FullRefresh();
}

void TDxDbGridContainerQv::GroupRowClick(TdxDBGrid *AGrid, TdxDBGridColumn *AColumn, TdxSummaryType AKind,
                                         bool AWasTicked)
{
    TdxDBGridSummaryGroup &group = DefaultGroup(AGrid);
    const QString field = AColumn->FieldName;
    if (AWasTicked || AKind == cstNone) {
        // A ticked kind removes itself alone, "Ninguno" removes the column's group row items of
        // every kind. With "Suma" and "Conteo" shown, a click on "Suma" leaves "Conteo". Footer
        // items carry a ColumnName and are not touched.
        group.SummaryItems.removeIf([&](const TdxDBGridSummaryItem &s) {
            return s.ColumnName.isEmpty() && s.SummaryField.compare(field, Qt::CaseInsensitive) == 0 &&
                   (AKind == cstNone || s.SummaryType == AKind);
        });
        return;
    }
    TField *f = AColumn->Field();
    // A dot in the caption is quoted so it is not read as the decimal point.
    QString caption = AColumn->Caption;
    // "Imp. Neto" becomes "Imp'.' Neto".
    caption.replace(u'.', QStringLiteral("'.'"));
    const QString label = LongLabel(AKind) + caption + QStringLiteral(": ");
    TdxDBGridSummaryItem item;
    item.SummaryField = field;
    item.SummaryType = AKind;
    if (AKind == cstCount) {
        item.SummaryFormat = LongLabel(AKind) + caption + QStringLiteral(": ########0");
    } else {
        item.SummaryFormat = label;
        if (!isDateTime(f)) {
            if (isNumeric(f))
                item.SummaryFormat = label + NumericFormat(f, label);
            else
                item.SummaryFormat = ShortLabel(AKind) + kCountFormat;
        }
    }
    group.SummaryItems.append(item);
}

void TDxDbGridContainerQv::GroupFooterClick(TdxDBGrid *AGrid, TdxDBGridColumn *AColumn, TdxSummaryType AKind,
                                            bool AWasTicked)
{
    TdxDBGridSummaryGroup &group = DefaultGroup(AGrid);
    bool otherColumn = false;
    QList<TdxDBGridSummaryItem> kept;
    for (const TdxDBGridSummaryItem &s : group.SummaryItems) {
        // The column's footer items go whatever was clicked, so it has one kind at most in the
        // group footer: "Máximo" replaces "Suma". Group row items are kept.
        if (!s.ColumnName.isEmpty() && s.SummaryField.compare(AColumn->FieldName, Qt::CaseInsensitive) == 0)
            continue;
        if (!s.ColumnName.isEmpty())
            otherColumn = true;
        kept.append(s);
    }
    group.SummaryItems = kept;
    // Hidden when no other column has a footer item; adding an item below shows it again.
    if (!otherColumn)
        AGrid->ShowGroupFooter = false;
    if (AWasTicked || AKind == cstNone)
        return;
    TField *f = AColumn->Field();
    const QString label = ShortLabel(AKind);
    TdxDBGridSummaryItem item;
    // The name is what marks this as a footer item; left empty, it would count as a group row
    // item.
    item.ColumnName = AColumn->Name;
    item.SummaryField = AColumn->FieldName;
    item.SummaryType = AKind;
    item.SummaryFormat = label + QStringLiteral(" ");
    // A date's minimum or maximum keeps the bare label as its format, but a count of dates is a
    // number and needs the count format.
    if (!isDateTime(f) || AKind == cstCount) {
        if (isNumeric(f) && AKind != cstCount)
            item.SummaryFormat = label + NumericFormat(f, label + QStringLiteral(" "));
        else
            item.SummaryFormat = label + kCountFormat;
    }
    group.SummaryItems.append(item);
    AGrid->ShowGroupFooter = true;
}

void TDxDbGridContainerQv::GridFooterClick(TdxDBGrid *AGrid, TdxDBGridColumn *AColumn, TdxSummaryType AKind,
                                           bool AWasTicked)
{
    TField *f = AColumn->Field();
    if (AKind == cstNone || AWasTicked) {
        AColumn->SummaryFooterField.clear();
        AColumn->SummaryFooterType = cstNone;
        AColumn->SummaryFooterFormat.clear();
    } else {
        const QString label = ShortLabel(AKind);
        AColumn->SummaryFooterField = AColumn->FieldName;
        AColumn->SummaryFooterType = AKind;
        if (isDateTime(f) && AKind != cstCount)
            AColumn->SummaryFooterFormat = label + QStringLiteral(" ");
        else if (isNumeric(f) && AKind != cstCount)
            AColumn->SummaryFooterFormat = label + NumericFormat(f, label + QStringLiteral(" "));
        else
            AColumn->SummaryFooterFormat = label + kCountFormat;
        AGrid->ShowFooter = true;
    }
    bool anyFooter = false;
    // Looks through the columns after the change, this one included, so the footer disappears with
    // the last summary in it.
    for (int c = 0; c < AGrid->ColumnCount(); ++c)
        anyFooter = anyFooter || !AGrid->Columns(c)->SummaryFooterField.isEmpty();
    if (!anyFooter)
        AGrid->ShowFooter = false;
    // Has to come before FooterValue, which is asked for the value under the new settings.
    AGrid->FullRefresh();
    if (isDateType(f) && AColumn->SummaryFooterType != cstNone) {
        const DbValue v = AGrid->FooterValue(AColumn);
        if (!v.isEmptyOrNull() && v.toDouble() == 0) {
            // No empty date: the label alone, the value pushed out of sight.
            AColumn->SummaryFooterFormat = ShortLabel(AColumn->SummaryFooterType) + QString(10000, u' ');
            // The format changed after the first refresh, so a second one is needed to show it.
            AGrid->FullRefresh();
        }
    }
}

// Only hides footers, never shows them. The column being grouped is left out of both searches: if
// it holds the sole total, the grid footer goes. Its settings stay on it, and DragEndHeader relies
// on them.
void TDxDbGridContainerQv::AddGroupColumn(TdxDBGrid *AGrid, TdxDBGridColumn *AColumn)
{
    bool otherFooterItem = false;
    if (!AGrid->SummaryGroups.isEmpty())
        for (const TdxDBGridSummaryItem &s : AGrid->SummaryGroups.first().SummaryItems)
            otherFooterItem = otherFooterItem || (!s.ColumnName.isEmpty() && s.ColumnName != AColumn->Name);
    if (!otherFooterItem)
        AGrid->ShowGroupFooter = false;
    bool otherFooter = false;
    for (int c = 0; c < AGrid->ColumnCount(); ++c) {
        TdxDBGridColumn *col = AGrid->Columns(c);
        otherFooter = otherFooter ||
                      (col != AColumn && col->GroupIndex() < 0 && col->SummaryFooterType != cstNone);
    }
    if (!otherFooter)
        AGrid->ShowFooter = false;
}

void TDxDbGridContainerQv::DragEndHeader(TdxDBGrid *AGrid, TdxDBGridColumn *AColumn)
{
    // Goes on just for a column with a group index. From there footers are only turned on, the
    // counterpart of AddGroupColumn.
    if (AGrid->GroupColumnCount() == 0 || AColumn->GroupIndex() < 0)
        return;
    if (!AGrid->SummaryGroups.isEmpty())
        for (const TdxDBGridSummaryItem &s : AGrid->SummaryGroups.first().SummaryItems)
            if (s.ColumnName == AColumn->Name)
                AGrid->ShowGroupFooter = true;
    if (AColumn->SummaryFooterType != cstNone)
        AGrid->ShowFooter = true;
    AGrid->FullRefresh();
}

// Clears the sort mark of the other columns and leaves that of the clicked one as it is.
void TDxDbGridContainerQv::ColumnClick(TdxDBGrid *AGrid, TdxDBGridColumn *AColumn)
{
    // One sorted column at a time.
    for (int c = 0; c < AGrid->ColumnCount(); ++c)
        if (AGrid->Columns(c) != AColumn)
            AGrid->Columns(c)->Sorted = TdxDBGridColumn::csNone;
}
