/*
 * Builds two touch keyboards from child key shapes and turns a tap on a key into a key stroke or a
 * command. Each constructor adds its keys and then calls InitKeys, which wires the handlers and
 * gives every key a role in its Tag. KeyPressed and the glyph painting both work from that role,
 * and character keys send their caption through TSendKey. Switching pages therefore only has to
 * change captions. ChangeSize stretches the base layout in width from proportions recorded at the
 * first layout, while the number pad keeps a fixed width.
 */
#include "uframeBaseKeyboard.h"

#include "ShapeMv.h"
#include "uGraphics.h"
#include "uSendKey.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Left edges of the ten columns of 42 pixel keys. The step varies between 46 and 48 (4 to 50, then
// 143 to 191), so the edges come from a table and not from a formula.
const int kLefts[] = {4, 50, 96, 143, 191, 238, 285, 332, 379, 426};

// The first ten captions belong to row two and the last ten to row three. Both pages are read with
// the same index over the twenty page keys, so the two arrays must keep the same length and order.
const char *const kLetterPage[] = {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P",
                                   "A", "S", "D", "F", "G", "H", "J", "K", "L", "Ñ"};
const char *const kSymbolPage[] = {"-", "/", ":", ";", "(", ")", "$", "&", "@", "!",
                                   "?", "¿", "¡", ",", "º", "ª", "{", "}", "*", "["};
// Seven entries in each of these, one for each key in FRowFourKeys.
const char *const kLetterRow4[] = {"Z", "X", "C", "V", "B", "N", "M"};
const char *const kSymbolRow4[] = {"]", "=", "\\", "#", "\"", "|", "^"};

QString u8(const char *s) { return QString::fromUtf8(s); }

// The glyph of a role: a white drawing over the key, none for the roles that read their caption.
void drawGlyph(QPainter &p, const QRect &r, int role)
{
    const QPointF c = QRectF(r).center();
    // The glyph is sized by the shorter side, so a wide key gets no stretched drawing: a key of
    // 104 by 42 gives 42 * 0.28 = 11.76.
    const double s = std::min(r.width(), r.height()) * 0.28;
    // Paired with the restore at the end, so that the pen, brush and antialiasing set here do not
    // leak into the caller's painting.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    auto arrow = [&](double dx, double dy) {
        const QPointF tip(c.x() + dx * s, c.y() + dy * s);
        const QPointF tail(c.x() - dx * s, c.y() - dy * s);
        p.drawLine(tail, tip);
        // The direction turned by a right angle. For the up arrow (0, -1) it is (1, 0), so the two
        // head strokes run from the tip back by 0.6 s and out by 0.5 s to the right and to the
        // left.
        const QPointF n(-dy, dx);
        p.drawLine(tip, tip - QPointF(dx, dy) * s * 0.6 + n * s * 0.5);
        p.drawLine(tip, tip - QPointF(dx, dy) * s * 0.6 - n * s * 0.5);
    };
    switch (role) {
    case krUp: arrow(0, -1); break;
    case krDown: arrow(0, 1); break;
    case krRight: arrow(1, 0); break;
    case krLeft: arrow(-1, 0); break;
    case krShift: {
        QPainterPath path;
        path.moveTo(c.x(), c.y() - s);
        path.lineTo(c.x() + s, c.y());
        path.lineTo(c.x() + s * 0.45, c.y());
        path.lineTo(c.x() + s * 0.45, c.y() + s);
        path.lineTo(c.x() - s * 0.45, c.y() + s);
        path.lineTo(c.x() - s * 0.45, c.y());
        path.lineTo(c.x() - s, c.y());
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case krBackspace: {
        QPainterPath path;
        path.moveTo(c.x() - s * 1.4, c.y());
        path.lineTo(c.x() - s * 0.6, c.y() - s * 0.8);
        path.lineTo(c.x() + s * 1.2, c.y() - s * 0.8);
        path.lineTo(c.x() + s * 1.2, c.y() + s * 0.8);
        path.lineTo(c.x() - s * 0.6, c.y() + s * 0.8);
        path.closeSubpath();
        p.drawPath(path);
        p.drawLine(QPointF(c.x() - s * 0.1, c.y() - s * 0.35), QPointF(c.x() + s * 0.6, c.y() + s * 0.35));
        p.drawLine(QPointF(c.x() - s * 0.1, c.y() + s * 0.35), QPointF(c.x() + s * 0.6, c.y() - s * 0.35));
        break;
    }
    case krHide: {
        const QRectF board(c.x() - s, c.y() - s * 0.9, 2 * s, s * 1.1);
        p.drawRect(board);
        // Three dots at one, two and three quarters of the width, on the middle line of the small
        // board.
        for (int i = 1; i < 4; ++i)
            p.drawPoint(QPointF(board.left() + board.width() * i / 4, board.center().y()));
        p.drawLine(QPointF(c.x() - s * 0.4, c.y() + s * 0.5), QPointF(c.x(), c.y() + s * 0.9));
        p.drawLine(QPointF(c.x() + s * 0.4, c.y() + s * 0.5), QPointF(c.x(), c.y() + s * 0.9));
        break;
    }
    default: break;
    }
    p.restore();
}

} // namespace

TframeBaseKeyboard::TframeBaseKeyboard(QWidget *parent) : QFrame(parent)
{
    // Strokes go to the widget that has the focus, so the keyboard must not take it: a tap would
    // otherwise pull the focus from the edit box being typed into.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(false);
}

// Defined here, where TSendKey is a complete type, as the unique_ptr needs in order to delete it.
TframeBaseKeyboard::~TframeBaseKeyboard() = default;

TSendKey &TframeBaseKeyboard::SendKey()
{
    // Made at the first stroke. TSendKey reads the input language in its constructor, so that is
    // the moment the language names are taken.
    if (!FSendKey)
        FSendKey = std::make_unique<TSendKey>();
    return *FSendKey;
}

TShapeMv *TframeBaseKeyboard::AddKey(const QString &name, const QString &caption, int left, int top, int width,
                                     int height, int pixelSize, quint32 textColor)
{
    // The frame is the parent and deletes the key. The key must also stay a direct child with a
    // name of its own, because Keys and Key find it by searching the direct children.
    auto *key = new TShapeMv(this);
    key->setObjectName(name);
    key->SetCaption(caption);
    key->setGeometry(left, top, width, height);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixelSize);
    key->SetFont(f);
    key->SetTextColor(textColor);
    key->SetColorNormal(KeyColorNormal);
    key->SetColorHot(KeyColorHot);
    key->SetColorPressed(KeyColorPressed);
    key->SetColorDisable(KeyColorDisable);
    return key;
}

void TframeBaseKeyboard::InitKeys()
{
    // Covers only keys that already exist, so InitKeys must come after the last AddKey: a key
    // added later would have no handler and no role.
    for (TShapeMv *key : Keys()) {
        key->OnMouseUp = [this](TShapeMv *k, Qt::MouseButton b) {
            if (b == Qt::LeftButton)
                KeyPressed(k);
        };
        key->OnPaint = [this](TShapeMv *k, QPainter &p) { PaintKeyImage(k, p); };
        key->SetPenColor(0);
    }
    // Virtual, and called from the descendant's constructor by way of InitKeys, so it reaches the
    // descendant's version. A call from the base constructor would not.
    AssignKeyRoles();
}

QList<TShapeMv *> TframeBaseKeyboard::Keys() const
{
    return findChildren<TShapeMv *>(QString(), Qt::FindDirectChildrenOnly);
}

TShapeMv *TframeBaseKeyboard::Key(const QString &name) const
{
    // Gives null when no direct child has that name. Most callers here use the result unchecked,
    // so renaming a key means changing the names they look up as well.
    return findChild<TShapeMv *>(name, Qt::FindDirectChildrenOnly);
}

void TframeBaseKeyboard::PaintKeyImage(TShapeMv *aSender, QPainter &aCanvas)
{
    if (aSender->Tag() > 0)
        drawGlyph(aCanvas, aSender->rect(), aSender->Tag() & 0x7F);
}

void TframeBaseKeyboard::KeyPressed(TShapeMv *Key)
{
    // Only the low seven bits hold the role, so a tag of 0x85 counts as role 5. PaintKeyImage uses
    // the same mask.
    const int role = Key->Tag() & 0x7F;
    switch (role) {
    case krUp: SendKey().PressKey(38); return;
    case krDown: SendKey().PressKey(40); return;
    case krRight: SendKey().PressKey(39); return;
    case krLeft: SendKey().PressKey(37); return;
    // The QChar overload is chosen here, and it passes 8 back to the integer one, so the widget
    // gets Key_Backspace. Arrows have no character and use the integer overload directly.
    case krBackspace: SendKey().PressKey(TSendKey::CharOfVirtualKey(8)); return;
    case krEnter: SendKey().PressKey(TSendKey::CharOfVirtualKey(13)); return;
    case krSpace: SendKey().PressKey(TSendKey::CharOfVirtualKey(32)); return;
    case krShift:
        // Shift stays on until a shift key is tapped again: typing a letter does not release it.
        FShiftState = !FShiftState;
        ShiftChanged(FShiftState);
        return;
    case krPage: SetKeyboardType(FKeyboardType == kt_AlfaNum ? kt_Num : kt_AlfaNum); return;
    case krHide:
        if (OnHideKeyboard)
            OnHideKeyboard();
        return;
    case krAccept:
        if (OnAcceptAction)
            OnAcceptAction();
        return;
    case krCancel:
        if (OnCancelAction)
            OnCancelAction();
        return;
    default: break;
    }
    // Roles have to be settled before this point, since only the first character of the caption is
    // sent. An Enter key left as a character key would type a single letter e.
    if (role != krCharacter || Key->Caption().isEmpty())
        return;
    const QChar c = Key->Caption().at(0);
    // The caption is a capital on the letter page, so the case comes from the shift state alone: Q
    // gives q, or Q with shift on. Characters without case, such as 7 or &, come out the same both
    // ways.
    SendKey().PressKey(FShiftState ? c.toUpper() : c.toLower());
}

void TframeBaseKeyboard::SetKeyboardType(TKeyboardType KeyboardType)
{
    // The type is stored before the page is shown. A value other than these two is stored as well,
    // but leaves the captions as they are.
    FKeyboardType = KeyboardType;
    if (KeyboardType == kt_Num)
        ShowSymbolPage();
    else if (KeyboardType == kt_AlfaNum)
        ShowLetterPage();
}

void TframeBaseKeyboard::SetKeyboardWidth(int W)
{
    // The container takes the same width so that it fits round the keyboard. Both keep their
    // heights.
    if (parentWidget())
        parentWidget()->resize(W, parentWidget()->height());
    resize(W, height());
}

void TframeBaseKeyboard::ChangeSize(const QRect &ContainerRect, double WidthProportion, double)
{
    const int W = int(std::lround(RectRight(ContainerRect) * WidthProportion));
    SuspendRedraw(this);
    // The design width is the lower limit. If it is 581, a right edge of 800 with a proportion of
    // 0.9 gives 720 and the keys are stretched, while 0.5 gives 400 and the keyboard falls back to
    // 581.
    if (W > DesignWidth()) {
        LayoutKeys(W);
        SetKeyboardWidth(W);
    } else if (W < DesignWidth()) {
        SetKeyboardWidth(DesignWidth());
        LayoutKeys(DesignWidth());
    }
    // Closes the SuspendRedraw above. An early return added between the two would skip it.
    ResumeRedraw(this, 2);
}

void TframeBaseKeyboard::LayoutKeys(int W)
{
    for (TShapeMv *key : Keys()) {
        // The object name is part of the lookup key, so two keys with the same name would share
        // one entry and land on the same place.
        const QString name = QString::fromLatin1(metaObject()->className()) + QLatin1Char('_') + key->objectName();
        // Recorded once, the first time a key is laid out, and used for every later width. Keys
        // should still be at their design positions then. Working from the first values keeps
        // rounding errors from adding up over repeated resizing.
        if (!FButtonList.contains(name)) {
            TButtonData d;
            d.Shape = key;
            d.Left = key->x();
            d.Width = key->width();
            d.ContainerWidth = DesignWidth();
            // Avoids a division by zero when no design width is given.
            if (d.ContainerWidth != 0) {
                d.ProportionLeft = double(d.Left) / d.ContainerWidth;
                d.ProportionWidth = double(d.Width) / d.ContainerWidth;
            }
            FButtonList.insert(name, d);
        }
        const TButtonData &d = FButtonList[name];
        // Left and width are scaled from the recorded proportions and rounded down, so a key does
        // not pass its scaled right edge. With a design width of 400, a key at 100 that is 50 wide
        // goes to 150 and becomes 75 wide at W = 600. Top and height stay unchanged.
        key->setGeometry(int(std::floor(W * d.ProportionLeft)), key->y(), int(std::floor(W * d.ProportionWidth)),
                         key->height());
    }
}

// ---- letters, digits and symbols ----

TframeAlphaKeyboard::TframeAlphaKeyboard(QWidget *parent) : TframeBaseKeyboard(parent)
{
    setObjectName(QStringLiteral("frameAlphaKeyboard"));
    resize(581, 243);
    constexpr int px = 19;
    // The remainder puts zero last: Shape1 to Shape9 show 1 to 9, and Shape10 shows 10 % 10 = 0.
    for (int i = 0; i < 10; ++i)
        AddKey(QStringLiteral("Shape%1").arg(i + 1), QString::number((i + 1) % 10), kLefts[i], 4, 42, 42, px, TextYellow);
    AddKey(QStringLiteral("shpBackspace"), QString(), 473, 4, 104, 42, px);
    const char *const row2[] = {"shpQ", "shpW", "shpE", "shpR", "shpT", "shpY", "shpU", "shpI", "shpO", "shpP"};
    const char *const row3[] = {"shpA", "shpS", "shpD", "shpF", "shpG", "shpH", "shpJ", "shpK", "shpL", "shpNn"};
    for (int i = 0; i < 10; ++i)
        FPageKeys << AddKey(QString::fromLatin1(row2[i]), u8(kLetterPage[i]), kLefts[i], 52, 42, 42, px);
    // Tall enough to stand beside rows two and three, from 52 to 144.
    AddKey(QStringLiteral("shpEnter"), QStringLiteral("Enter"), 473, 52, 104, 92, px, TextLime);
    for (int i = 0; i < 10; ++i)
        FPageKeys << AddKey(QString::fromLatin1(row3[i]), u8(kLetterPage[10 + i]), kLefts[i], 100, 42, 42, px);
    AddKey(QStringLiteral("shpLeftShift"), QString(), 4, 148, 42, 42, px);
    const char *const row4[] = {"shpZ", "shpX", "shpC", "shpV", "shpB", "shpN", "shpM"};
    // Row four starts one column in, because the left shift key takes the first: Z is at 50, not
    // at 4.
    for (int i = 0; i < 7; ++i)
        FRowFourKeys << AddKey(QString::fromLatin1(row4[i]), u8(kLetterRow4[i]), kLefts[i + 1], 148, 42, 42, px);
    AddKey(QStringLiteral("ShapeMv16"), QStringLiteral("."), 379, 148, 42, 42, px, TextYellow);
    AddKey(QStringLiteral("shpUp"), QString(), 426, 148, 42, 42, px);
    AddKey(QStringLiteral("shpRightShift"), QString(), 473, 148, 104, 42, px);
    AddKey(QStringLiteral("shpAlfaNumericLeft"), QStringLiteral("?123"), 4, 196, 88, 42, px);
    AddKey(QStringLiteral("shpSpace"), QString(), 96, 196, 278, 42, px);
    AddKey(QStringLiteral("shpLeft"), QString(), 379, 196, 42, 42, px);
    AddKey(QStringLiteral("shpDown"), QString(), 426, 196, 42, 42, px);
    AddKey(QStringLiteral("shpRight"), QString(), 473, 196, 42, 42, px);
    AddKey(QStringLiteral("shpHide"), QString(), 521, 196, 56, 42, px);
    // Accept and cancel lie over the two ends of the space key, which runs from 96 to 374, so they
    // start hidden. LayRowFive makes room before it shows them.
    TShapeMv *accept = AddKey(QStringLiteral("shpAccept"), QStringLiteral("Aceptar"), 96, 196, 89, 42, px);
    accept->SetColorNormal(6789238u);
    accept->hide();
    TShapeMv *cancel = AddKey(QStringLiteral("shpCancel"), QStringLiteral("Cancelar"), 285, 196, 89, 42, px);
    cancel->SetColorNormal(5329293u);
    cancel->hide();
    InitKeys();
    // Set directly and not through SetKeyboardType, because the keys were created with the letter
    // captions already.
    FKeyboardType = kt_AlfaNum;
}

void TframeAlphaKeyboard::AssignKeyRoles()
{
    const QList<QPair<const char *, TKeyRole>> roles = {
        {"shpUp", krUp},          {"shpDown", krDown},       {"shpRight", krRight},
        {"shpLeft", krLeft},      {"shpBackspace", krBackspace}, {"shpEnter", krEnter},
        {"shpLeftShift", krShift}, {"shpRightShift", krShift}, {"shpSpace", krSpace},
        {"shpAlfaNumericLeft", krPage}, {"shpHide", krHide}, {"shpAccept", krAccept},
        {"shpCancel", krCancel}};
    // Every key starts as a character key and the named ones are changed afterwards, so digits,
    // letters and the point need no entry in the list.
    for (TShapeMv *key : Keys())
        key->SetTag(krCharacter);
    for (const auto &r : roles)
        if (TShapeMv *k = Key(QString::fromLatin1(r.first)))
            k->SetTag(r.second);
}

void TframeAlphaKeyboard::ShiftChanged(bool Shifted)
{
    // The page key serves as the reference for the unshifted colour, since the shift keys' own
    // normal colour is overwritten here. Both shift keys change together, whichever one was
    // tapped.
    const quint32 colour = Shifted ? 128u : Key(QStringLiteral("shpAlfaNumericLeft"))->ColorNormal();
    for (const char *name : {"shpLeftShift", "shpRightShift"}) {
        TShapeMv *k = Key(QString::fromLatin1(name));
        k->SetColorNormal(colour);
        k->SetColorHot(colour);
        k->SetColorPressed(colour);
    }
}

void TframeAlphaKeyboard::ShowLetterPage()
{
    // The caption names the page a tap leads to, not the one on show: ?123 over the letters, ABC
    // over the symbols.
    Key(QStringLiteral("shpAlfaNumericLeft"))->SetCaption(QStringLiteral("?123"));
    for (int i = 0; i < FPageKeys.size(); ++i)
        FPageKeys[i]->SetCaption(u8(kLetterPage[i]));
    for (int i = 0; i < FRowFourKeys.size(); ++i)
        FRowFourKeys[i]->SetCaption(u8(kLetterRow4[i]));
    Key(QStringLiteral("shpAccept"))->SetCaption(QStringLiteral("Aceptar"));
}

void TframeAlphaKeyboard::ShowSymbolPage()
{
    Key(QStringLiteral("shpAlfaNumericLeft"))->SetCaption(QStringLiteral("ABC"));
    for (int i = 0; i < FPageKeys.size(); ++i)
        FPageKeys[i]->SetCaption(u8(kSymbolPage[i]));
    for (int i = 0; i < FRowFourKeys.size(); ++i)
        FRowFourKeys[i]->SetCaption(u8(kSymbolRow4[i]));
    Key(QStringLiteral("shpAccept"))->SetCaption(QStringLiteral("Aceptar"));
}

void TframeAlphaKeyboard::SetShowAcceptAction(bool Value)
{
    FShowAcceptAction = Value;
    // The whole row is worked out again from both flags, so the accept and cancel setters can be
    // called in either order.
    LayRowFive();
}

void TframeAlphaKeyboard::SetShowCancelAction(bool Value)
{
    FShowCancelAction = Value;
    LayRowFive();
}

// Row five as the accept and cancel keys ask: the space key gives way to them.
void TframeAlphaKeyboard::LayRowFive()
{
    TShapeMv *page = Key(QStringLiteral("shpAlfaNumericLeft"));
    TShapeMv *space = Key(QStringLiteral("shpSpace"));
    TShapeMv *accept = Key(QStringLiteral("shpAccept"));
    TShapeMv *cancel = Key(QStringLiteral("shpCancel"));
    TShapeMv *leftShift = Key(QStringLiteral("shpLeftShift"));
    const QRect x = Key(QStringLiteral("shpX"))->geometry();
    const QRect c = Key(QStringLiteral("shpC"))->geometry();
    const QRect b = Key(QStringLiteral("shpB"))->geometry();
    // With accept shown, the page key shrinks from 88 to the width of the shift key above it,
    // which frees the place under Z.
    page->resize(FShowAcceptAction ? leftShift->width() : 88, page->height());
    int spaceLeft = 96;
    int spaceRight = 96 + 278;
    // At design size accept moves to 50 and ends at 139. The space key then starts under C at 143
    // and ends with B at about 280, short of cancel at 285.
    if (FShowAcceptAction) {
        accept->move(Key(QStringLiteral("shpZ"))->x(), accept->y());
        spaceLeft = c.x();
        spaceRight = RectRight(b);
    }
    if (FShowCancelAction) {
        // With cancel alone, the space key keeps its left edge under X and gives way only on the
        // right. When accept is shown too, the start under C must stand, or the space key would
        // lie over accept.
        if (!FShowAcceptAction)
            spaceLeft = x.x();
        spaceRight = RectRight(b);
    }
    space->setGeometry(spaceLeft, space->y(), spaceRight - spaceLeft, space->height());
    accept->setVisible(FShowAcceptAction);
    cancel->setVisible(FShowCancelAction);
}

// ---- number pad ----

TframeNumericKeyboard::TframeNumericKeyboard(QWidget *parent) : TframeBaseKeyboard(parent)
{
    setObjectName(QStringLiteral("frameNumericKeyboard"));
    resize(402, 242);
    constexpr int big = 32;
    constexpr int small = 17;
    AddKey(QStringLiteral("shp7"), QStringLiteral("7"), 4, 2, 93, 54, big, TextYellow);
    AddKey(QStringLiteral("shp8"), QStringLiteral("8"), 103, 2, 93, 54, big, TextYellow);
    AddKey(QStringLiteral("shp9"), QStringLiteral("9"), 203, 2, 93, 54, big, TextYellow);
    AddKey(QStringLiteral("shpBackspace"), QString(), 303, 2, 93, 54, small);
    AddKey(QStringLiteral("shp4"), QStringLiteral("4"), 3, 62, 93, 54, big, TextYellow);
    AddKey(QStringLiteral("shp5"), QStringLiteral("5"), 103, 62, 93, 54, big, TextYellow);
    AddKey(QStringLiteral("shp6"), QStringLiteral("6"), 203, 62, 93, 54, big, TextYellow);
    // Spans rows two and three exactly: 62 + 115 = 177, the same bottom edge as the row at 123
    // with its height of 54.
    AddKey(QStringLiteral("shpEnter"), QStringLiteral("Enter"), 303, 62, 93, 115, big, TextLime);
    AddKey(QStringLiteral("shp1"), QStringLiteral("1"), 3, 123, 93, 54, big, TextYellow);
    AddKey(QStringLiteral("shp2"), QStringLiteral("2"), 103, 123, 93, 54, big, TextYellow);
    AddKey(QStringLiteral("shp3"), QStringLiteral("3"), 203, 123, 93, 54, big, TextYellow);
    // Two columns wide, ending at 195 under the key for 2, which leaves the third column to the
    // point.
    AddKey(QStringLiteral("shp0"), QStringLiteral("0"), 3, 184, 192, 54, big, TextYellow);
    AddKey(QStringLiteral("shpPoint"), QStringLiteral("."), 203, 184, 93, 54, big, TextYellow);
    AddKey(QStringLiteral("shpHide"), QString(), 303, 184, 93, 54, small);
    InitKeys();
    FKeyboardType = kt_Num;
}

void TframeNumericKeyboard::AssignKeyRoles()
{
    for (TShapeMv *key : Keys())
        key->SetTag(krCharacter);
    // These three lookups are not checked for null, so the keys must have been added under these
    // names before InitKeys runs.
    Key(QStringLiteral("shpBackspace"))->SetTag(krBackspace);
    Key(QStringLiteral("shpEnter"))->SetTag(krEnter);
    Key(QStringLiteral("shpHide"))->SetTag(krHide);
}

void TframeNumericKeyboard::ChangeSize(const QRect &, double, double)
{
    // The arguments are ignored and no key is moved: the pad and its container are set back to the
    // width the keys were placed for.
    SetKeyboardWidth(402);
}
