// Data sources and the links of controls to a dataset and its fields.
#include "DataSet.h"

namespace platform::db {

// ---- TDataSource ----

TDataSource::TDataSource(QObject *Owner) : QObject(Owner) {}

// Works on a copy of the list, because SetDataSource(nullptr) removes each link from FLinks. The
// links go inactive while the dataset is still attached.
TDataSource::~TDataSource()
{
    const QList<TDataLink *> links = FLinks;
    for (TDataLink *l : links)
        l->SetDataSource(nullptr);
    if (FDataSet)
        FDataSet->UnregisterDataSource(this);
}

void TDataSource::SetDataSet(TDataSet *DataSet)
{
    if (DataSet == FDataSet)
        return;
    if (FDataSet)
        FDataSet->UnregisterDataSource(this);
    FDataSet = DataSet;
    if (FDataSet)
        FDataSet->RegisterDataSource(this);
    // Called directly so that OnStateChange fires even when the old and new datasets are in the
    // same state, which DataEvent would not report.
    StateChanged();
}

void TDataSource::StateChanged()
{
    // Stored before anyone is told, so a further deUpdateState raised by a handler counts as a
    // change only if the state has moved again.
    FLastState = State();
    const QList<TDataLink *> links = FLinks;
    for (TDataLink *l : links)
        l->UpdateState();
    if (OnStateChange)
        OnStateChange(this);
}

void TDataSource::SetEnabled(bool Value)
{
    FEnabled = Value;
    const QList<TDataLink *> links = FLinks;
    for (TDataLink *l : links)
        l->UpdateState();
}

// A disabled source reports dsInactive whatever its dataset is doing; links go inactive the same
// way through UpdateState.
TDataSetState TDataSource::State() const { return FDataSet && FEnabled ? FDataSet->State() : dsInactive; }

void TDataSource::Edit()
{
    // An edit or insert already under way is left alone.
    if (AutoEdit && FDataSet && FDataSet->State() == dsBrowse)
        FDataSet->Edit();
}

void TDataSource::DataEvent(TDataEvent Event, TField *Field)
{
    // Handled ahead of the FEnabled test, since State() already allows for a disabled source.
    // Repeats of the same state are swallowed.
    if (Event == deUpdateState) {
        if (State() != FLastState)
            StateChanged();
        return;
    }
    if (!FEnabled)
        return;
    const QList<TDataLink *> links = FLinks;
    // A link's handler may detach or destroy another link; the copy keeps the loop valid and this
    // test skips links that have gone.
    for (TDataLink *l : links)
        if (FLinks.contains(l))
            l->DataEvent(Event, Field);
    switch (Event) {
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        // A null field tells the handler that the whole record may have changed.
        if (OnDataChange)
            OnDataChange(this, Event == deFieldChange ? Field : nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData)
            OnUpdateData(this);
        break;
    default:
        break;
    }
}

// ---- TDataLink ----

TDataLink::TDataLink() = default;

// Leaves the list without calling UpdateState: overrides of derived classes are already gone here.
// A link that needs a last ActiveChanged must be unlinked before it is destroyed.
TDataLink::~TDataLink()
{
    if (FDataSource)
        FDataSource->FLinks.removeAll(this);
}

void TDataLink::SetDataSource(TDataSource *Source)
{
    if (Source == FDataSource)
        return;
    if (FDataSource)
        FDataSource->FLinks.removeAll(this);
    FDataSource = Source;
    if (FDataSource)
        FDataSource->FLinks.append(this);
    UpdateState();
}

TDataSet *TDataLink::DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

bool TDataLink::Edit()
{
    if (!ReadOnly && FDataSource)
        FDataSource->Edit();
    // FEditing is refreshed by UpdateState, which the source calls when the dataset's state
    // changes.
    return FEditing;
}

// Raises notifications only for real changes, activity first. Closing a dataset in dsEdit gives
// ActiveChanged, then EditingChanged, as an inactive link counts as dsInactive.
void TDataLink::UpdateState()
{
    const bool active = FDataSource && FDataSource->Enabled() && DataSet() && DataSet()->Active();
    if (active != FActive) {
        FActive = active;
        ActiveChanged();
    }
    const TDataSetState s = FActive ? DataSet()->State() : dsInactive;
    const bool editing = s == dsEdit || s == dsInsert || s == dsSetKey;
    if (editing != FEditing) {
        FEditing = editing;
        EditingChanged();
    }
}

void TDataLink::DataEvent(TDataEvent Event, TField *Field)
{
    if (!FActive)
        return;
    switch (Event) {
    case deFieldChange:
    case deRecordChange: RecordChanged(Field); break;
    case deDataSetChange: DataSetChanged(); break;
    case deDataSetScroll: DataSetScrolled(DataSet() ? DataSet()->FScrollDistance : 0); break;
    case deLayoutChange: LayoutChanged(); break;
    case deUpdateRecord: UpdateData(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    case deFocusControl: FocusControl(Field); break;
    default: break;
    }
}

// ---- TFieldDataLink ----

void TFieldDataLink::SetFieldName(const QString &Value)
{
    if (Value == FFieldName)
        return;
    FFieldName = Value;
    UpdateField();
}

// Looks the name up again after a change of name, activity or layout; an inactive link has no
// field. A different field drops the pending modification, which belonged to the old one.
void TFieldDataLink::UpdateField()
{
    TField *f = nullptr;
    if (Active() && !FFieldName.isEmpty())
        f = DataSet()->FindField(FFieldName);
    if (f != FField) {
        FField = f;
        FModified = false;
        if (OnDataChange)
            OnDataChange();
    }
}

void TFieldDataLink::Reset()
{
    FModified = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::UpdateRecord()
{
    if (FModified && FField && OnUpdateData)
        OnUpdateData();
    // Cleared only once OnUpdateData has returned; if it throws, the change stays marked as
    // pending.
    FModified = false;
}

void TFieldDataLink::ActiveChanged()
{
    UpdateField();
    if (OnActiveChange)
        OnActiveChange();
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField *Field)
{
    // Null means the whole record; changes to other fields don't disturb a pending edit here.
    if (Field == nullptr || Field == FField) {
        FModified = false;
        if (OnDataChange)
            OnDataChange();
    }
}

void TFieldDataLink::EditingChanged()
{
    if (OnEditingChange)
        OnEditingChange();
}

void TFieldDataLink::UpdateData() { UpdateRecord(); }

} // namespace platform::db
