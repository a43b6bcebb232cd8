#include "uQvLookupComboBox.h"

#include "UQvControlStylers.h"
#include "UQvStyler.h"
#include "uQvButtonEdit.h"
#include "uQvEditButton.h"

#include "platform/ui/ApplicationShell.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QStylePainter>

using namespace platform::db;
using platform::ui::ApplicationShell;

namespace {
[[maybe_unused]] const bool kRegistered =
    (TQvEditProperties::Register(QStringLiteral("TQvLookupComboBoxProperties"),
                                 QStringLiteral("QvLookupCombo|LookupComboBox para FormLookup")),
     true);
} // namespace

TQvLookupComboBox::TQvLookupComboBox(QWidget *AOwner) : QComboBox(AOwner)
{
    TQvStyler::RegisterControlClass<TQvControlStylerCxButtonEdit>(QStringLiteral("TQvLookupComboBox"));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    lineEdit()->installEventFilter(this);
}

void TQvLookupComboBox::showPopup()
{
    // The list never shows: the application's lookup form takes its place.
    if (OnPopup)
        OnPopup(this);
}

void TQvLookupComboBox::focusInEvent(QFocusEvent *e)
{
    if (BeforeExit)
        BeforeExit(this);
    QComboBox::focusInEvent(e);
}

bool TQvLookupComboBox::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == lineEdit() && AEvent->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(AEvent);
        // Up and Down neither step nor open, whatever the modifier.
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)
            return true;
        // Every typed character goes in as typed, never completed.
        if (!k->text().isEmpty() && completer())
            setCompleter(nullptr);
    }
    return QComboBox::eventFilter(AObject, AEvent);
}

void TQvLookupComboBox::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void TQvLookupComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    // Three dots where the arrow was.
    const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this);
    p.fillRect(arrow.adjusted(1, 1, -1, -1), palette().color(QPalette::Base));
    const QPixmap dots = TQvButtonEdit::EllipsisIcon().pixmap(12, 12);
    p.drawPixmap(arrow.center().x() - 6, arrow.center().y() - 6, dots);
}

TQvDBLookupComboBox::TQvDBLookupComboBox(QWidget *AOwner) : TQvLookupComboBox(AOwner)
{
    TQvStyler::RegisterControlClass<TQvControlStylerCxButtonEdit>(QStringLiteral("TQvDBLookupComboBox"));
    FDataLink->OnDataChange = [this] { ApplicationShell::Guard(this, [this] { DataChange(); }); };
    FDataLink->OnUpdateData = [this] { UpdateData(); };
    FDataLink->OnEditingChange = [this] { EditingChange(); };
    // Every change of the text by the clerk (typing, undo, a paste or cut from
    // the edit's menu, a drop) starts the edit first; one the record cannot
    // take is refused, the field's text shown again.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (FShowing)
            return;
        ApplicationShell::Guard(this, [this] {
            const QString typed = lineEdit()->text();
            const int caret = lineEdit()->cursorPosition();
            if (Field() && !FDataLink->Edit()) {
                QvEditButton::Beep();
                DataChange();
                return;
            }
            // Entering the edit shows the field again: the clerk's text stays.
            if (lineEdit()->text() != typed) {
                FShowing = true;
                lineEdit()->setText(typed);
                lineEdit()->setCursorPosition(caret);
                FShowing = false;
            }
            FDataLink->Modify();
        });
    });
}

void TQvDBLookupComboBox::SetDataSource(TDataSource *Value)
{
    FDataLink->SetDataSource(Value);
    DataChange();
    EditingChange();
}

void TQvDBLookupComboBox::SetDataField(const QString &Value)
{
    FDataLink->SetFieldName(Value);
    DataChange();
    EditingChange();
}

void TQvDBLookupComboBox::SetReadOnly(bool Value)
{
    FDataLink->ReadOnly = Value;
    EditingChange();
}

void TQvDBLookupComboBox::DataChange()
{
    FShowing = true;
    const QString text = Field() ? Field()->Text() : QString();
    if (lineEdit()->text() != text)
        setEditText(text);
    FShowing = false;
}

void TQvDBLookupComboBox::UpdateData()
{
    TField *f = Field();
    if (!f)
        return;
    const QString text = lineEdit()->text();
    if (text.trimmed().isEmpty())
        f->Clear();
    else
        f->SetText(text);
}

void TQvDBLookupComboBox::EditingChange()
{
    lineEdit()->setReadOnly(FDataLink->ReadOnly || (Field() && !Field()->CanModify()));
}

void TQvDBLookupComboBox::keyPressEvent(QKeyEvent *e)
{
    // The record goes into edit state before the key changes the text, so
    // that entering it does not show the field over the typing.
    const int code = QvEditButton::CharCodeOf(e);
    const bool edits = code == 8 || code == 22 || code == 24 || code >= 32 || e->key() == Qt::Key_Delete;
    if (edits && Field() && !lineEdit()->isReadOnly() && !FDataLink->Edit()) {
        QvEditButton::Beep();
        e->accept();
        return;
    }
    TQvLookupComboBox::keyPressEvent(e);
}

void TQvDBLookupComboBox::focusInEvent(QFocusEvent *e)
{
    TQvLookupComboBox::focusInEvent(e);
    FExit.Enter(e);
}

void TQvDBLookupComboBox::focusOutEvent(QFocusEvent *e)
{
    TQvLookupComboBox::focusOutEvent(e);
    if (!FExit.Leave(e))
        return;
    FExit.Run([this] { UpdateRecordFrom(lineEdit()); });
}
