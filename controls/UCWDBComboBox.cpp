/*
 * Ties an editable search combo to one dataset field through the data link. Field notices reach
 * DataChange, which shows the item whose stored value matches the field, or the raw text. Keys,
 * picks and pastes first ask the link for edit mode, then run the inherited search and acceptance;
 * UpdateData later turns the shown text back into the stored value. FSettingText is raised while
 * the code itself rewrites the edit, and FShownText keeps the last text shown or accepted, so that
 * Tab and Enter can tell typing from mere passing through.
 */
#include "UCWDBCombos.h"

#include "UQvControlStylers.h"
#include "UQvStyler.h"

#include "platform/ui/ApplicationShell.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

using namespace platform::db;
using platform::ui::ApplicationShell;

TDBComboBoxMv::TDBComboBoxMv(QWidget *parent) : TComboBoxMv(parent)
{
    TQvStyler::RegisterControlClass<TQvControlStylerDBComboBoxMv>(QStringLiteral("TDBComboBoxMv"));
    FMaxSearch = 255;
    FDataLink->OnDataChange = [this] { ApplicationShell::Guard(this, [this] { DataChange(); }); };
    // Unlike DataChange this runs without Guard, so an exception from writing the field travels on
    // to whoever asked for the update.
    FDataLink->OnUpdateData = [this] { UpdateData(); };
    FDataLink->OnEditingChange = [this] { EditingChange(); };
    EditingChange();
    FExit.SetCommit([this] { UpdateRecordFrom(lineEdit()); });
}

void TDBComboBoxMv::SetDataSource(TDataSource *Value)
{
    FDataLink->SetDataSource(Value);
    DataChange();
    EditingChange();
}

void TDBComboBoxMv::SetDataField(const QString &Value)
{
    FDataLink->SetFieldName(Value);
    DataChange();
}

void TDBComboBoxMv::SetReadOnly(bool Value)
{
    FDataLink->ReadOnly = Value;
}

QStringList TDBComboBoxMv::Items() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << itemText(i);
    return out;
}

void TDBComboBoxMv::SetItems(const QStringList &Value)
{
    FSettingText = true;
    clear();
    addItems(Value);
    FSettingText = false;
    // Filling an empty QComboBox makes its first item current, so the field's own value has to be
    // shown again afterwards.
    DataChange();
}

void TDBComboBoxMv::SetValues(const QStringList &Value)
{
    FValues = Value;
    DataChange();
}

QString TDBComboBoxMv::StoredValue(int Index) const
{
    if (Index == -1)
        return lineEdit()->text();
    // With items Norte, Sur and values "N", "", index 0 gives "N" and index 1 falls back to "Sur".
    if (Index >= 0 && Index < FValues.size() && !FValues.at(Index).isEmpty())
        return FValues.at(Index);
    if (Index >= 0 && Index < count())
        return itemText(Index);
    return QString();
}

void TDBComboBoxMv::SetValue(const QString &Value)
{
    if (Value == FValue)
        return;
    int found = -1;
    for (int i = 0; i < count(); ++i)
        if (StoredValue(i) == Value) {
            found = i;
            break;
        }
    FSettingText = true;
    setCurrentIndex(found);
    FSettingText = false;
    FValue = Value;
}

void TDBComboBoxMv::DataChange()
{
    // An open list means the edit holds the user's search, which a field notice must not
    // overwrite; hidePopup catches up when no edit is under way.
    if (ListVisible())
        return;
    FSettingText = true;
    if (TField *f = Field()) {
        FValue = f->Text();
        OldText = lineEdit()->text();
        // The search goes through the stored values, not the items: with values N, S a field
        // holding "S" shows item 1, while "X" gives -1.
        const int index = FValue.isEmpty() ? -1 : int(FValues.indexOf(FValue));
        setCurrentIndex(index);
        // Selecting index -1 empties the edit, so the raw text must be set after it.
        if (index == -1)
            lineEdit()->setText(FValue);
    } else {
        FValue.clear();
        setCurrentIndex(-1);
        lineEdit()->setText(FValue);
    }
    FShownText = lineEdit()->text();
    FSettingText = false;
    update();
}

void TDBComboBoxMv::UpdateData()
{
    TField *f = Field();
    if (!f)
        return;
    const QString text = lineEdit()->text();
    int index = -1;
    // The match is exact and the first of equal items wins. A text that is no item is stored as
    // typed.
    for (int i = 0; i < count(); ++i)
        if (itemText(i) == text) {
            index = i;
            break;
        }
    const QString value = index >= 0 ? StoredValue(index) : text;
    if (!value.isEmpty()) {
        f->SetText(value);
    } else if (f->Required) {
        f->SetText(QString());
    } else {
        f->Clear();
    }
}

void TDBComboBoxMv::EditingChange()
{
    // Typing goes through the search; the edit itself takes no keys while browsing.
    lineEdit()->setReadOnly(Active() && !FDataLink->Editing());
}

void TDBComboBoxMv::Click()
{
    FDataLink->Edit();
    TComboBoxMv::Click();
}

void TDBComboBoxMv::Change()
{
    FDataLink->Edit();
    TComboBoxMv::Change();
    FDataLink->Modify();
}

void TDBComboBoxMv::showPopup()
{
    // A refused edit does not stop the list from opening; hidePopup then puts the field's value
    // back.
    if (Active())
        FDataLink->Edit();
    TComboBoxMv::showPopup();
}

void TDBComboBoxMv::hidePopup()
{
    TComboBoxMv::hidePopup();
    if (Active() && !FDataLink->Editing())
        ApplicationShell::Guard(this, [this] { DataChange(); });
}

// QWidget::event moves the focus on Tab before keyPressEvent would see the key, so the acceptance
// has to happen here.
bool TDBComboBoxMv::event(QEvent *e)
{
    // Tab accepts the text before the focus moves on.
    if (e->type() == QEvent::KeyPress && Active() && !FieldReadOnly()) {
        auto *k = static_cast<QKeyEvent *>(e);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && !(k->modifiers() & Qt::ControlModifier) &&
            HasTyping())
            ApplicationShell::Guard(this, [this] {
                FAccepting = true;
                if (ListVisible())
                    QComboBox::hidePopup();
                FAccepting = false;
                Accept();
            });
    }
    return TComboBoxMv::event(e);
}

void TDBComboBoxMv::keyPressEvent(QKeyEvent *e)
{
    // Without a source, or over a read-only field, a plain combo.
    if (!Active() || FieldReadOnly()) {
        QComboBox::keyPressEvent(e);
        return;
    }
    const int code = QvEditButton::CharCodeOf(e);
    // Ctrl+Tab is the window's page switch, not a Tab.
    if (code == 0 || code == 3 || (code == 9 && (e->modifiers() & Qt::ControlModifier))) {
        QComboBox::keyPressEvent(e);
        return;
    }
    e->accept();
    ApplicationShell::Guard(this, [&] {
        if (OnKeyPress)
            OnKeyPress(this, QChar(code));
        if (!Field()) {
            QvEditButton::Beep();
            return;
        }
        // The field judges characters only when there are no stored values; otherwise the typing
        // is display text, and a field storing numbers must still allow letters.
        if (FValues.isEmpty() && code >= 32 && code <= 255 && !Field()->IsValidChar(QChar(code))) {
            QvEditButton::Beep();
            return;
        }
        QLineEdit *le = lineEdit();
        switch (code) {
        case 8:
        case 22:
        case 24:
            FDataLink->Edit();
            EditSearch(code);
            return;
        case 9:
        case 13:
            if (!HasTyping())
                return;
            FAccepting = true;
            if (ListVisible())
                QComboBox::hidePopup();
            FAccepting = false;
            Accept();
            return;
        case 27: {
            // The list closes first, so that the field's value comes back with its item.
            const bool dropped = ListVisible();
            // Copied now because a DataChange during Reset would overwrite OldText with the search
            // text.
            const QString beforeTyping = OldText;
            if (dropped) {
                FAccepting = true;
                QComboBox::hidePopup();
                FAccepting = false;
            }
            FDataLink->Reset();
            if (dropped) {
                FSettingText = true;
                le->setText(beforeTyping);
                FSettingText = false;
                FSearch.clear();
            }
            le->selectAll();
            return;
        }
        default: break;
        }
        if (code >= 32 && code <= 255 && !ReadOnly()) {
            FSelStart = le->hasSelectedText() ? le->selectionStart() : -1;
            // Only the first character saves the text: typing "No" over "Sur" keeps "Sur" for Esc,
            // not "N".
            if (!ListVisible())
                OldText = le->text();
            showPopup();
            EditSearch(code);
        }
    });
}

void TDBComboBoxMv::ItemPicked(int Index)
{
    // A pick the dataset cannot take is dropped: the field's value comes back.
    if (Active() && !FDataLink->Edit()) {
        DataChange();
        return;
    }
    TComboBoxMv::ItemPicked(Index);
    // The picked text becomes the new baseline, so a following Tab finds nothing to accept.
    FShownText = lineEdit()->text();
}

void TDBComboBoxMv::EditUpdated(const QString &Text)
{
    // A paste of 300 characters is searched by its first 255, the limit set in the constructor.
    FSearch = Text.left(FMaxSearch);
    showPopup();
    ApplySearch();
}

void TDBComboBoxMv::Accept()
{
    if (!Active() || !Field() || FieldReadOnly() || ReadOnly())
        return;
    TComboBoxMv::Accept();
    FShownText = lineEdit()->text();
}

bool TDBComboBoxMv::HasTyping() const
{
    return ListVisible() || lineEdit()->text() != FShownText;
}

void TDBComboBoxMv::focusInEvent(QFocusEvent *e)
{
    TComboBoxMv::focusInEvent(e);
    FExit.Enter(e);
}

void TDBComboBoxMv::focusOutEvent(QFocusEvent *e)
{
    TComboBoxMv::focusOutEvent(e);
    if (!FExit.Leave(e))
        return;
    FExit.Run([this] { UpdateRecordFrom(lineEdit()); });
}
