/*
 * Paints combo items itself and offers a fixed table of named colours through them. The list is
 * filled when CreateWnd runs: at the first show or a HandleNeeded call, and again after a font
 * change or new names. FColorValue keeps the exact colour while the list shows the nearest table
 * entry, so the two may differ. A picked row comes in through Click and typed text through Change,
 * and OnChange is told when either alters the colour.
 */
#include "CombosMV.h"

#include "UQvControlStylers.h"
#include "UQvStyler.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <cstdlib>

namespace {
// The order matters: a row's position is also its index in FColorNames, and the earlier of two
// equally near entries wins. Values are $BBGGRR, so 0x0000FF is red.
const TColorEntryMV kColors[] = {
    {0x000000, u"Negro"}, {0x000080, u"Rojo Oscuro"}, {0x0000FF, u"Rojo"}, {0xFF00FF, u"Fucsia"},
    {0xCC99FF, u"Rosa Claro"}, {0x003399, u"Marrón"}, {0x0066FF, u"Anaranjado"}, {0x0099FF, u"Anaranjado Claro"},
    {0x00CCFF, u"Oro"}, {0x99CCFF, u"Canela"}, {0x003333, u"Verde Oliva"}, {0x008080, u"Amarillo Oscuro"},
    {0x00CC99, u"Verde Lima"}, {0x00FFFF, u"Amarillo"}, {0x99FFFF, u"Amarillo Claro"}, {0x003300, u"Verde Oscuro"},
    {0x008000, u"Verde"}, {0x669933, u"Verde Mar"}, {0x00FF00, u"Verde Vivo"}, {0xCCFFCC, u"Verde Claro"},
    {0x663300, u"Verde Azulado Oscuro"}, {0x808000, u"Verde Azulado"}, {0xCCCC33, u"Agua Marina"},
    {0xFFFF00, u"Turquesa"}, {0xFFFFCC, u"Turquesa Claro"}, {0x800000, u"Azul Oscuro"}, {0xFF0000, u"Azul"},
    {0xFF6633, u"Azul Claro"}, {0xFFCC00, u"Azul Cielo"}, {0xFFCC99, u"Azul Pálido"}, {0x993333, u"Añil"},
    {0x996666, u"Azul Grisáceo"}, {0x800080, u"Violeta"}, {0x663399, u"Ciruela"}, {0xFF99CC, u"Lavanda"},
    {0x333333, u"Gris - 80%"}, {0x808080, u"Gris - 50%"}, {0x969696, u"Gris - 40%"}, {0xC0C0C0, u"Gris - 25%"},
    {0xFFFFFF, u"Blanco"}, {0xADACD6, u"Salmon 80 Pastel"}, {0xCBB3DB, u"Salmon 60 Pastel"},
    {0xD4D3D5, u"Gris Pastel"}, {0xE7CFD1, u"Plateado Pastel"}, {0xC38A8B, u"Azul Pastel"},
    {0xC5A784, u"Azul Metal Pastel"}, {0xDAD5C0, u"Celeste 50 Pastel"}, {0xF0DED7, u"Celeste Pastel"},
    {0xA39C71, u"Verde azulado 80 Pastel"}, {0xBABC92, u"Verde azulado 50 Pastel"},
    {0xBBCC99, u"Verde azulado 20 Pastel"}, {0x768F6D, u"Verde guerra Pastel"}, {0xA1D1B4, u"Verde lima 80 Pastel"},
    {0xA0BFA4, u"Verde lima 40 Pastel"}, {0xA7D5C8, u"Verde lima 20 Pastel"}, {0xD6F1E8, u"Verde agua Pastel"},
    {0xA9EAE8, u"Amarillo 50 Pastel"}, {0xD3F7F7, u"Amarillo 20 Pastel"}, {0x9AD5DE, u"Mostaza 60 Pastel"},
    {0xC0DCDD, u"Mostaza 30 Pastel"}, {0xB6D0DC, u"Marrón Pastel"}, {0xA4A7C3, u"Chocolate Pastel"},
    {0x9DB5D3, u"Chocolate 80 Pastel"}, {0xC8E7F6, u"Chocolate 20 Pastel"}, {0xC2CDEB, u"Piel Pastel"},
    {0xB4B5EF, u"Rosa 80 Pastel"}, {0xEEE1F9, u"Rosa 20 Pastel"}, {0x1FFFFFFF, u"Ninguno"},
};
constexpr int kColorCount = int(sizeof(kColors) / sizeof(kColors[0]));
static_assert(kColorCount == 68);
constexpr int ColorRole = Qt::UserRole;
} // namespace

QColor TColorToQColor(TColor AColor)
{
    // Negative values are system colours, which have no RGB bytes to take apart.
    if (AColor < 0)
        return Qt::black;
    // Red is the low byte: 0x0066FF gives red 255, green 102, blue 0. The top byte is dropped, so
    // clNoneMV comes out white.
    return QColor(AColor & 0xFF, (AColor >> 8) & 0xFF, (AColor >> 16) & 0xFF);
}

const TColorEntryMV *ColorTableMV(int *ACount)
{
    if (ACount)
        *ACount = kColorCount;
    return kColors;
}

int NearestColorIndexMV(TColor AColor)
{
    // The distance is between whole numbers, not between shades: 0x000081 is 1 away from 0x000080
    // and gives index 1. A negative system colour lands on index 0, the smallest value in the
    // table.
    int best = 0;
    qint64 bestDiff = -1;
    for (int i = 0; i < kColorCount; ++i) {
        // 64 bits are needed: clNoneMV minus a system colour does not fit in 32.
        const qint64 diff = std::llabs(qint64(AColor) - qint64(kColors[i].Color));
        // The strict comparison keeps the earlier entry on a tie; bestDiff is -1 until the first
        // entry has been measured.
        if (bestDiff < 0 || diff < bestDiff) {
            best = i;
            bestDiff = diff;
        }
    }
    return best;
}

// --- Owner-drawn base ----------------------------------------------------------

class TOwnerDrawComboBoxMV::Delegate : public QStyledItemDelegate
{
public:
    explicit Delegate(TOwnerDrawComboBoxMV *ACombo) : QStyledItemDelegate(ACombo), FCombo(ACombo) {}
    void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        FCombo->DrawItem(p, i.row(), o.rect, o.state & QStyle::State_Selected);
    }
    QSize sizeHint(const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        // The 28 extra pixels make room for the swatch, as the colour combo starts its text 28
        // pixels from the left.
        return QSize(QStyledItemDelegate::sizeHint(o, i).width() + 28, FCombo->ItemHeight());
    }

private:
    TOwnerDrawComboBoxMV *FCombo;
};

TOwnerDrawComboBoxMV::TOwnerDrawComboBoxMV(QWidget *AOwner) : QComboBox(AOwner)
{
    setItemDelegate(new Delegate(this));
    setInsertPolicy(QComboBox::NoInsert);
    SetStyle(csDropDownList);
    // A virtual call in a constructor reaches this class's version; a subclass's own height counts
    // from CreateWnd on.
    FItemHeight = ComputeItemHeight();
}

void TOwnerDrawComboBoxMV::SetStyle(TOwnerDrawComboStyleMV AValue)
{
    FStyle = AValue;
    // Both csDropDown and csSimple give an editable box. Turning editing on creates a new line
    // edit, so its frame and completer are set again below.
    setEditable(AValue != csDropDownList);
    if (lineEdit()) {
        lineEdit()->setFrame(false);
        setCompleter(nullptr); // the text is read as typed
    }
}

int TOwnerDrawComboBoxMV::ComputeItemHeight() const
{
    // A font 16 pixels high gives 17; one 7 pixels high would give 8 and is raised to 9.
    return std::max(9, QFontMetrics(font()).height() + 1);
}

void TOwnerDrawComboBoxMV::HandleNeeded()
{
    if (!FHandle) {
        // Set before CreateWnd so that the list is created once, even if the work below asks for
        // the handle again.
        FHandle = true;
        CreateWnd();
    }
}

void TOwnerDrawComboBoxMV::CreateWnd()
{
    FChangingItemHeight = true;
    FItemHeight = ComputeItemHeight();
    FChangingItemHeight = false;
}

void TOwnerDrawComboBoxMV::RecreateWnd()
{
    // Without a handle there is nothing to rebuild; the first show will use the current font and
    // names.
    if (FHandle)
        CreateWnd();
}

void TOwnerDrawComboBoxMV::changeEvent(QEvent *e)
{
    QComboBox::changeEvent(e);
    if (e->type() == QEvent::FontChange && !FChangingItemHeight) {
        FChangingItemHeight = true;
        FItemHeight = ComputeItemHeight();
        FChangingItemHeight = false;
        RecreateWnd();
    }
}

void TOwnerDrawComboBoxMV::showEvent(QShowEvent *e)
{
    // The list must be filled before the base class handles the show, so that the box appears with
    // its colour.
    HandleNeeded();
    QComboBox::showEvent(e);
}

void TOwnerDrawComboBoxMV::DrawItem(QPainter *APainter, int AIndex, const QRect &ARect, bool ASelected) const
{
    APainter->fillRect(ARect, palette().color(ASelected ? QPalette::Highlight : QPalette::Base));
    APainter->setPen(palette().color(ASelected ? QPalette::HighlightedText : QPalette::Text));
    APainter->drawText(ARect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::TextSingleLine, itemText(AIndex));
}

void TOwnerDrawComboBoxMV::paintEvent(QPaintEvent *e)
{
    // An editable box shows its text through the line edit, so the normal painting is enough.
    if (isEditable()) {
        QComboBox::paintEvent(e);
        return;
    }
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // The style draws only frame and arrow here. The current item is then painted by the virtual
    // DrawItem, which gives the closed box the same look as the list rows.
    opt.currentText.clear();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    if (currentIndex() >= 0)
        DrawItem(&p, currentIndex(), field, false);
}

// --- Colour combo -----------------------------------------------------------------

TColorComboBoxMV::TColorComboBoxMV(QWidget *AOwner) : TOwnerDrawComboBoxMV(AOwner)
{
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int i) { Click(i); });
    connect(this, &QComboBox::editTextChanged, this, [this] {
        // Only what the user typed, not the text the value put there.
        if (lineEdit() && lineEdit()->isModified()) {
            // Cleared first, so that text put in while Change runs is not taken for typing.
            lineEdit()->setModified(false);
            Change();
        }
    });
}

void TColorComboBoxMV::CreateWnd()
{
    TOwnerDrawComboBoxMV::CreateWnd();
    FillColorList();
    const TColor stored = FColorValue;
    // The complement always differs from the stored colour, so SetColorValue cannot return early
    // and selects the row in the new list. It also reports a change, unless Loading is set.
    FColorValue = ~stored; // set again, as if new
    SetColorValue(stored);
}

void TColorComboBoxMV::FillColorList()
{
    // Clearing and refilling moves the current index, which must not look like a choice to
    // listeners.
    const QSignalBlocker block(this);
    clear();
    for (int i = 0; i < kColorCount; ++i) {
        // An index past the end of FColorNames yields an empty string, so a short list is allowed:
        // with one name given, row 0 is renamed and the other 67 keep their Spanish names.
        const QString line = FColorNames.value(i);
        addItem(line.isEmpty() ? QString::fromUtf16(kColors[i].Name) : line, QVariant(kColors[i].Color));
    }
}

bool TColorComboBoxMV::ItemSelected() const
{
    if (currentIndex() < 0)
        return false;
    // In an editable box the typed text may have left the current item behind; then the item no
    // longer counts.
    return !isEditable() || currentText() == itemText(currentIndex());
}

void TColorComboBoxMV::SetColorValue(TColor AValue)
{
    // The same colour is set again when no item counts as selected, which brings the text back in
    // line with the value.
    if (ItemSelected() && AValue == FColorValue)
        return;
    // The exact value is stored, not the listed one: 0x000081 shows "Rojo Oscuro" but is still
    // read back as 0x000081.
    FColorValue = AValue;
    // This holds back Qt's signals only; OnChange is a plain callback and still runs in DoChange.
    const QSignalBlocker block(this);
    setCurrentIndex(-1);
    const int nearest = NearestColorIndexMV(AValue);
    // The row is looked up by its colour, as the list may be empty before CreateWnd or filled
    // differently by a subclass.
    const int item = findData(QVariant(kColors[nearest].Color));
    if (item >= 0) {
        setCurrentIndex(item);
    } else if (Style() != csDropDownList) {
        setEditText(QString::fromUtf16(kColors[nearest].Name));
    }
    update();
    DoChange();
}

TColor TColorComboBoxMV::ColorValue() const
{
    // The stored value is returned rather than the item's, which may be just the nearest colour.
    if (Style() == csDropDownList || ItemSelected())
        return FColorValue;
    const QString text = currentText();
    // Names come first, ignoring case; then "$FF" is read as hexadecimal and "255" as decimal,
    // both giving 255. Text that is none of these leaves the stored colour.
    for (int i = 0; i < count(); ++i)
        if (itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return TColor(itemData(i).toInt());
    bool ok = false;
    const QString t = text.trimmed();
    // Read as unsigned so that a system colour such as $8000000F fits before it becomes a negative
    // TColor.
    const TColor v = t.startsWith(u'$') ? TColor(t.mid(1).toUInt(&ok, 16)) : TColor(t.toInt(&ok, 10));
    return ok ? v : FColorValue;
}

void TColorComboBoxMV::SetColorNames(const QStringList &AValue)
{
    FColorNames = AValue;
    if (HandleAllocated()) {
        // The list is made again; the colour stays.
        const TColor stored = ColorValue();
        FColorValue = stored;
        RecreateWnd();
    }
}

void TColorComboBoxMV::SetDisplayNames(bool AValue)
{
    if (FDisplayNames == AValue)
        return;
    FDisplayNames = AValue;
    update();
    // The open list is a widget of its own and is not repainted with the box.
    if (view())
        view()->viewport()->update();
}

void TColorComboBoxMV::DoChange()
{
    if (OnChange && !Loading)
        OnChange(this);
}

void TColorComboBoxMV::Click(int AIndex)
{
    // Picking the row shown for an unlisted colour replaces it with the listed one: 0x000081
    // becomes 0x000080 and is reported.
    if (AIndex >= 0)
        SetColorValue(TColor(itemData(AIndex).toInt()));
}

void TColorComboBoxMV::Change()
{
    const TColor read = ColorValue();
    if (read != FColorValue) {
        // Stored directly, because SetColorValue would rewrite the text under the user's cursor.
        FColorValue = read;
        DoChange();
    }
}

void TColorComboBoxMV::DrawItem(QPainter *APainter, int AIndex, const QRect &ARect, bool ASelected) const
{
    APainter->save();
    APainter->fillRect(ARect, palette().color(ASelected ? QPalette::Highlight : QPalette::Base));
    // With names, a row starting at x = 0 has its swatch on pixels 2 to 23 and its text from 28.
    // Without names the swatch fills the row to 4 pixels before its right edge.
    const int right = FDisplayNames ? ARect.left() + 2 + 22 : ARect.right() - 3;
    const QRect swatch(QPoint(ARect.left() + 2, ARect.top() + 2), QPoint(right - 1, ARect.bottom() - 2));
    APainter->setPen(palette().color(QPalette::WindowText));
    APainter->setBrush(Qt::NoBrush);
    // A one-pixel pen draws one pixel past the rectangle's width and height, hence the -1; the
    // fill then stays inside the outline.
    APainter->drawRect(swatch.adjusted(0, 0, -1, -1));
    APainter->fillRect(swatch.adjusted(1, 1, -1, -1), TColorToQColor(TColor(itemData(AIndex).toInt())));
    if (FDisplayNames) {
        APainter->setPen(palette().color(ASelected ? QPalette::HighlightedText : QPalette::Text));
        const QRect text = ARect.adjusted(28, 0, 0, 0);
        const Qt::Alignment align = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        APainter->drawText(text, int(align | Qt::AlignVCenter | Qt::TextSingleLine), itemText(AIndex));
    }
    APainter->restore();
}
