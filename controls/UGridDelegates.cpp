#include "UGridDelegates.h"

#include "UCWDBGridMv.h"
#include "UEdicion.h"
#include "uQvExitCheck.h"

#include "foundation/Exceptions.h"

#include "platform/db/DataSetModel.h"
#include "platform/db/FormatSettings.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <functional>
#include <memory>

using namespace platform::db;

namespace {

bool esTeclaDePagina(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && (key->modifiers() & Qt::ControlModifier)
           && !(key->modifiers() & Qt::AltModifier);
}

// Ctrl+Tab and Ctrl+Shift+Tab in a cell editor switch the window's page, as
// from any field: the item delegate's own filter would take them as Tab and
// edit the next cell. The cell is written and closed (the view's own close,
// so no exit check runs twice), and the key goes on to what holds the grid
// (the grid's own Tab keys would move the cell).
bool pasarPagina(QAbstractItemDelegate *delegate, QWidget *editor, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !esTeclaDePagina(static_cast<QKeyEvent *>(event)))
        return false;
    QWidget *area = editor->parentWidget();
    auto *view = area ? qobject_cast<QAbstractItemView *>(area->parentWidget()) : nullptr;
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (view && view->parentWidget()) {
        std::unique_ptr<QEvent> again(event->clone());
        QCoreApplication::sendEvent(view->parentWidget(), again.get());
    }
    return true;
}

const TDataSetModel *datasetModel(const QAbstractItemModel *model)
{
    while (auto *proxy = qobject_cast<const QAbstractProxyModel *>(model))
        model = proxy->sourceModel();
    return qobject_cast<const TDataSetModel *>(model);
}

TField *fieldOf(const QModelIndex &index)
{
    const TDataSetModel *m = datasetModel(index.model());
    return m ? m->FieldAt(index.column()) : nullptr;
}

// What may be typed while the number is incomplete: a sign, digits, one
// separator and at most the mask's decimals.
QRegularExpression numberPattern(int decimals, bool negative)
{
    const QString sep = QRegularExpression::escape(QString(formatSettings().DecimalSeparator));
    QString p = negative ? QStringLiteral("-?\\d*") : QStringLiteral("\\d*");
    if (decimals > 0)
        p += QStringLiteral("(%1\\d{0,%2})?").arg(sep).arg(decimals);
    return QRegularExpression(QStringLiteral("^") + p + QStringLiteral("$"));
}

int decimalsOf(const TField *field)
{
    const QString mask = field->EditFormat.isEmpty() ? field->DisplayFormat : field->EditFormat;
    // No mask: as many decimals as a double keeps sensibly.
    return mask.isEmpty() ? 6 : TEdicion::GetDecimalsFromNumericMask(mask);
}

// A number cell's editor: leaving it by any road (Tab, Enter, a click, a page
// switch, an action, the window closing) checks what was typed; a refusal
// keeps it open with the text as typed.
class TNumberCellEdit : public QLineEdit
{
public:
    explicit TNumberCellEdit(QWidget *parent) : QLineEdit(parent) {}

    TQvExitCheck FExit{this};
    std::function<void()> FCheck;
    QPersistentModelIndex FCell;
    // Esc closes it: the grid takes the focus before the editor hides, and
    // that is no road out to check.
    bool FUndone = false;

protected:
    void focusInEvent(QFocusEvent *e) override
    {
        QLineEdit::focusInEvent(e);
        FExit.Enter(e);
    }
    void focusOutEvent(QFocusEvent *e) override
    {
        QLineEdit::focusOutEvent(e);
        if (FExit.Leave(e) && !FUndone)
            FExit.Run(FCheck);
    }
};

} // namespace

// ---- TNumericFieldDelegate ---------------------------------------------------------

TNumericFieldDelegate::TNumericFieldDelegate(QObject *parent, int MaxLength)
    : QStyledItemDelegate(parent), FMaxLength(MaxLength)
{}

bool TNumericFieldDelegate::TextoValido(const TField *Field, const QString &Text, int MaxLength)
{
    const QString t = Text.trimmed();
    if (MaxLength > 0 && t.size() > MaxLength)
        return false;
    if (t.isEmpty())
        return true;
    const bool negative = !(Field->MinValue >= 0 && (Field->MinValue != 0 || Field->MaxValue != 0));
    if (!numberPattern(decimalsOf(Field), negative).match(t).hasMatch())
        return false;
    Decimal d;
    if (!textToDecimal(t, &d))
        return false;
    if (Field->MinValue != 0 || Field->MaxValue != 0) {
        const double v = d.toDouble();
        if (v < Field->MinValue || v > Field->MaxValue)
            return false;
    }
    return true;
}

QWidget *TNumericFieldDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *edit = new TNumberCellEdit(parent);
    edit->setObjectName(QStringLiteral("InplaceNumEdit"));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setFrame(false);
    if (FMaxLength > 0)
        edit->setMaxLength(FMaxLength);
    if (const TField *f = fieldOf(index))
        edit->setValidator(new QRegularExpressionValidator(numberPattern(decimalsOf(f), PermiteNegativos(f)), edit));
    edit->FCell = index;
    edit->FCheck = [this, edit] { Verificar(edit, edit->FCell); };
    // An action or the window's close takes the typed value first, or acts
    // not at all when it is refused.
    edit->FExit.SetCommit([this, edit] {
        Verificar(edit, edit->FCell);
        emit const_cast<TNumericFieldDelegate *>(this)->commitData(edit);
    });
    return edit;
}

void TNumericFieldDelegate::Verificar(const QLineEdit *Editor, const QModelIndex &Index) const
{
    // The value the cell came with is no typing of the clerk's.
    if (!Editor->isModified())
        return;
    const QString text = Editor->text().trimmed();
    if (FCantidadConValor && (text.isEmpty() || text == QStringLiteral("-") || text == QStringLiteral("+")))
        throw Exception(QStringLiteral("Valor obligatorio"));
    const TField *f = fieldOf(Index);
    if ((FCantidadConValor && text.startsWith(u'-')) || (f && !TextoValido(f, text, FMaxLength)))
        RaiseNotNumericCellText(Editor->text());
    // A number, but more than the cell may hold: said as such, not as "not numeric".
    Decimal d;
    if (f && !text.isEmpty() && !textToDecimal(text, &d))
        RaiseNotNumericCellText(Editor->text());
    if (f && !text.isEmpty() && d.toDouble() > FMaximo)
        throw Exception(QStringLiteral("El valor ingresado %1 supera el máximo permitido, %2.")
                            .arg(Editor->text(), QString::number(FMaximo, 'f', decimalsOf(f))));
}

bool TNumericFieldDelegate::Valido(const TField *Field, const QString &Text) const
{
    if (!TextoValido(Field, Text, FMaxLength))
        return false;
    const QString t = Text.trimmed();
    Decimal d;
    return t.isEmpty() || (textToDecimal(t, &d) && d.toDouble() <= FMaximo);
}

bool TNumericFieldDelegate::Aceptable(const QLineEdit *Editor, const QModelIndex &Index) const
{
    try {
        Verificar(Editor, Index);
    } catch (const Exception &) {
        return false;
    }
    return true;
}

bool TNumericFieldDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *edit = dynamic_cast<TNumberCellEdit *>(object);
    if (!edit)
        return QStyledItemDelegate::eventFilter(object, event);
    const QModelIndex cell = edit->FCell;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape)
            edit->FUndone = true;
        // Moving on by a key: a refused text stays, with its message, and the key goes nowhere.
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter)
            && !Aceptable(edit, cell)) {
            edit->FExit.Run(edit->FCheck);
            return true;
        }
        if (pasarPagina(this, edit, event))
            return true;
    } else if (event->type() == QEvent::FocusOut && !Aceptable(edit, cell)) {
        // Never written nor closed: the editor's own exit check refuses it
        // when the focus went to another control, and a message box or
        // another window taking the keyboard is no leaving.
        return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void TNumericFieldDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        return;
    QString text = index.data(Qt::EditRole).toString();
    // The edit mask may group thousands; what is typed back never does.
    text.remove(formatSettings().ThousandSeparator);
    if (FMaxLength > 0 && text.size() > FMaxLength)
        text = text.left(FMaxLength);
    edit->setText(text);
    edit->selectAll();
}

void TNumericFieldDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        return;
    const TField *f = fieldOf(index);
    const QString text = edit->text().trimmed();
    // The clerk's roads out refuse such a text with its message before it
    // gets here (see Verificar); a close by code (the grid reset, a value the
    // row came with) never writes it over the row's value.
    if (f && !Valido(f, text))
        return;
    if (FCantidadConValor && (text.isEmpty() || text == QStringLiteral("-") || text == QStringLiteral("+")
                              || text.startsWith(u'-')))
        return;
    model->setData(index, text, Qt::EditRole);
}

bool TNumericFieldDelegate::PermiteNegativos(const TField *Field) const
{
    if (FCantidadConValor)
        return false;
    return !(Field->MinValue >= 0 && (Field->MinValue != 0 || Field->MaxValue != 0));
}

// ---- TTextFieldDelegate -------------------------------------------------------------

QWidget *TTextFieldDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    auto *edit = qobject_cast<QLineEdit *>(editor);
    const TField *f = fieldOf(index);
    if (edit && f && f->Size() > 0)
        edit->setMaxLength(f->Size());
    return editor;
}

bool TTextFieldDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (auto *editor = qobject_cast<QWidget *>(object); editor && pasarPagina(this, editor, event))
        return true;
    return QStyledItemDelegate::eventFilter(object, event);
}

// ---- TFixedListDelegate ------------------------------------------------------------

TFixedListDelegate::TFixedListDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
    if (auto *view = qobject_cast<QAbstractItemView *>(parent))
        view->installEventFilter(this);
}

// F4, Alt+Down and Alt+Up on the current cell open its editor with the list
// dropped, as on a combo box: no move to another row.
bool TFixedListDelegate::AbrirLista(QAbstractItemView *View, const QKeyEvent *Key)
{
    if (!TDBGridMv::IsListKey(Key->key(), Key->modifiers()) || View->editTriggers() == QAbstractItemView::NoEditTriggers)
        return false;
    // With the editor open the key is its own.
    const QModelIndex cell = View->currentIndex();
    if (!cell.isValid() || View->itemDelegateForIndex(cell) != this || !(cell.flags() & Qt::ItemIsEditable)
        || View->indexWidget(cell))
        return false;
    View->edit(cell);
    if (auto *combo = qobject_cast<QComboBox *>(View->indexWidget(cell)))
        combo->showPopup();
    return true;
}

QWidget *TFixedListDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("InplaceList"));
    combo->setEditable(false);
    combo->addItems(FItems);
    return combo;
}

void TFixedListDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo)
        return;
    const int i = combo->findText(index.data(Qt::EditRole).toString().trimmed(), Qt::MatchFixedString);
    combo->setCurrentIndex(i);
}

void TFixedListDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo || combo->currentIndex() < 0)
        return;
    if (combo->currentText() == index.data(Qt::EditRole).toString())
        return;
    if (model->setData(index, combo->currentText(), Qt::EditRole))
        emit valueCommitted(index, combo->currentText());
}

bool TFixedListDelegate::eventFilter(QObject *object, QEvent *event)
{
    // The grid itself: only the keys that open the list are this delegate's.
    if (auto *view = qobject_cast<QAbstractItemView *>(object))
        return event->type() == QEvent::KeyPress && AbrirLista(view, static_cast<QKeyEvent *>(event));
    if (auto *editor = qobject_cast<QWidget *>(object); editor && pasarPagina(this, editor, event))
        return true;
    return QStyledItemDelegate::eventFilter(object, event);
}

void TFixedListDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                              const QModelIndex &) const
{
    QRect r = option.rect;
    r.setWidth(qMax(r.width(), editor->sizeHint().width()));
    // Kept inside the grid: a wide editor at the right edge grows to the left.
    if (const QWidget *area = editor->parentWidget(); area && r.right() > area->width() - 1)
        r.moveRight(qMax(area->width() - 1, r.left() + option.rect.width() - 1));
    if (r.left() < 0)
        r.moveLeft(0);
    editor->setGeometry(r);
}

// ---- TLinkDelegate -------------------------------------------------------------------

TLinkDelegate::TLinkDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void TLinkDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->font.setUnderline(true);
    option->palette.setColor(QPalette::Text, QColor(0x00, 0x33, 0xCC));
    option->palette.setColor(QPalette::HighlightedText, QColor(0x00, 0x33, 0xCC));
}

bool TLinkDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint())) {
            emit clicked(index);
            return true;
        }
    }
    // A clerk on the keyboard follows the link with Space, as a button is pressed.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space
        && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
        emit clicked(index);
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
