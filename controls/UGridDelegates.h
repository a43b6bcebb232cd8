#pragma once
// The editors a grid over the dataset model (TDataSetModel) puts in its
// cells: numbers in the company's masks and range, a fixed list, and a link
// that opens something on one click. The model gives the masked text to show
// (the field's display format); the editors keep what may be typed within
// what the field takes. Main thread only.
#include <QStringList>
#include <QStyledItemDelegate>

#include <limits>

namespace platform::db {
class TField;
}
class QAbstractItemView;
class QKeyEvent;
class QLineEdit;

// A floating-point field of the dataset model: edits in the field's edit
// mask (its decimals) and within its range (MinValue..MaxValue, both 0: any),
// at most MaxLength characters when above 0. Shows the field's display text
// right-aligned.
class TNumericFieldDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TNumericFieldDelegate(QObject *parent = nullptr, int MaxLength = 0);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // Whether a text typed for the field is one it takes: a number of at most
    // the mask's decimals, within the range, of at most MaxLength characters.
    static bool TextoValido(const platform::db::TField *Field, const QString &Text, int MaxLength);

    // A quantity that always has a value of its own (an amount or a weight
    // read from elsewhere): no sign can be typed, and an emptied cell, or a
    // sign alone, is refused ("Valor obligatorio") as any text the field does
    // not take is (the grid's not-numeric message): the editor stays open
    // with the text as typed, on every road out; Esc undoes it.
    void SetCantidadConValor(bool Value) { FCantidadConValor = Value; }
    // A maximum of the cell's own below the field's (what a file the value
    // goes to holds): a text above it is refused as one past the field's.
    void SetMaximo(double Value) { FMaximo = Value; }

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    bool PermiteNegativos(const platform::db::TField *Field) const;
    // Raises the grid's message for a typed text the cell does not take:
    // "Valor obligatorio" for a quantity emptied, else its not-numeric one.
    void Verificar(const QLineEdit *Editor, const QModelIndex &Index) const;
    bool Aceptable(const QLineEdit *Editor, const QModelIndex &Index) const;
    bool Valido(const platform::db::TField *Field, const QString &Text) const;

    int FMaxLength;
    bool FCantidadConValor = false;
    double FMaximo = std::numeric_limits<double>::infinity();
};

// A text field of the dataset model: the editor takes at most the field's
// size, so nothing typed is cut when the row is written.
class TTextFieldDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
};

// One value out of a fixed list (the cell's text is kept when it is one of them).
// Made with its grid as parent, F4, Alt+Down and Alt+Up on the grid's current
// cell open the list.
class TFixedListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TFixedListDelegate(QObject *parent = nullptr);

    void SetItems(const QStringList &Items) { FItems = Items; }
    QStringList Items() const { return FItems; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    // As wide as its longest item, however narrow the column.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

signals:
    // A value chosen in the list was written into the cell.
    void valueCommitted(const QModelIndex &index, const QString &value) const;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    bool AbrirLista(QAbstractItemView *View, const QKeyEvent *Key);

    QStringList FItems;
};

// A cell shown as any other but never edited (the grid's read-only columns
// over fields the program itself still writes).
class TReadOnlyDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return nullptr;
    }
};

// A read-only cell shown as a link; one click on it emits clicked.
class TLinkDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TLinkDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return nullptr;
    }
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

signals:
    void clicked(const QModelIndex &index);
};
