/*
 * Turns a list of action items into coloured buttons on a scrollable panel and keeps their
 * captions in step with the actions. CreateContextualActions feeds each item to AddAction, which
 * makes the button, links it to its action and rebuilds the tab chain. Captions then come from
 * ApplyActionCaption, both when an action changes and when the keyboard setting does. FUseKeyboard
 * decides whether shortcuts show at all.
 */
#include "uContextualFunctionBar.h"

#include "uContextualActions.h"
#include "uGraphics.h"

#include "data/uShortCutText.h"

#include <QAction>
#include <QLabel>

#include <algorithm>

TContextualFunctionBar::TContextualFunctionBar(QWidget *aOwner) : TScrollableButtonPanel(aOwner)
{
    FScroller->setFocusPolicy(Qt::NoFocus);
}

QString TContextualFunctionBar::ShortCutText(const QKeySequence &ShortCut)
{
    // ShortCut[0] below needs at least one combination, so an empty sequence leaves here; of a
    // longer sequence only the first combination is tested for the keypad.
    if (ShortCut.isEmpty())
        return QString();
    const QKeyCombination k = ShortCut[0];
    // The keypad must be the sole modifier: Ctrl with keypad plus falls through to ShortCutToText.
    if (k.keyboardModifiers() == Qt::KeypadModifier && k.key() == Qt::Key_Plus)
        return QStringLiteral("+");
    if (k.keyboardModifiers() == Qt::KeypadModifier && k.key() == Qt::Key_Minus)
        return QStringLiteral("-");
    return ShortCutToText(ShortCut);
}

void TContextualFunctionBar::CreateContextualActions(const TContextualActions &AContextualActions)
{
    for (const auto &item : AContextualActions.ItemActions)
        AddAction(*item);
}

TSmartButton2 *TContextualFunctionBar::AddAction(const TItemAction &AnItemAction)
{
    if (FPanel->isHidden())
        FPanel->show();
    TSmartButton2 *b = AddButton(0, AnItemAction.Align, AnItemAction.FontName, false);
    b->setObjectName(QStringLiteral("btn") + AnItemAction.Action->objectName());
    b->SetAction(AnItemAction.Action);
    // Redoes the caption when the action changes later, for example when a form sets its text
    // after the bar is built.
    b->OnActionChanged = [this](TSmartButton2 *button) { ApplyActionCaption(button, button->Action()); };
    quint32 def = AnItemAction.Color;
    // Plain 0x808080 is replaced by DefaultGrey, 7697781 or 0x757575; other colours pass
    // unchanged. The pressed colour is derived from the result unless the item names one, 0
    // meaning none.
    if (AnItemAction.Color == 0x808080u)
        def = DefaultGrey;
    const quint32 pressed = AnItemAction.PressedColor != 0 ? AnItemAction.PressedColor : TGraphics::LightenUp(def, -0.5);
    b->SetColors(def, pressed, TGraphics::LightenUp(def, 0.2));
    b->setProperty("TabOrder", AnItemAction.Order);
    b->setFocusPolicy(AnItemAction.DoTabStop ? Qt::StrongFocus : Qt::NoFocus);
    // The tab chain follows the items' order among the buttons that take the focus.
    QList<TSmartButton2 *> stops;
    // The whole chain is rebuilt for each new button, as it may belong between earlier ones. Equal
    // orders keep their place in FButtons because the sort is stable.
    for (TSmartButton2 *other : FButtons)
        if (other->focusPolicy() != Qt::NoFocus)
            stops << other;
    std::stable_sort(stops.begin(), stops.end(), [](TSmartButton2 *a, TSmartButton2 *c) {
        return a->property("TabOrder").toInt() < c->property("TabOrder").toInt();
    });
    for (int i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
    if (FUseKeyboard && AnItemAction.CreateShortcutLabel)
        SetShortCutLabel(b);
    else
        ApplyActionCaption(b, AnItemAction.Action);
    return b;
}

void TContextualFunctionBar::ApplyActionCaption(TSmartButton2 *Button, QAction *Action)
{
    if (!Button || !Action)
        return;
    // A button that holds a label child keeps its caption, since the label already shows the
    // shortcut and a second one would appear in the text.
    if (Button->findChild<QLabel *>())
        return;
    if (!Action->shortcut().isEmpty() && FUseKeyboard)
        Button->SetCaption(QStringLiteral("%1\r\n(%2)").arg(Action->text(), ShortCutText(Action->shortcut())));
    else
        Button->SetCaption(Action->text());
}

QLabel *TContextualFunctionBar::CreateShortCutLabel(TSmartButton2 *AButton)
{
    auto *label = new QLabel(AButton);
    label->setObjectName(QStringLiteral("lblShortCut"));
    // Clicks on the label must reach the button beneath it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f(QStringLiteral("SEGOE UI"));
    f.setPointSize(10);
    f.setBold(true);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

void TContextualFunctionBar::SetShortCutLabel(TSmartButton2 *AButton)
{
    // Any child widget blocks a second label, so calling this twice adds nothing.
    if (!FUseKeyboard || !AButton->findChildren<QWidget *>().isEmpty())
        return;
    AButton->SetCaption(AButton->Caption() + QLatin1Char('\r'));
    QLabel *label = CreateShortCutLabel(AButton);
    label->setText(QLatin1Char('(') + ShortCutText(AButton->Action() ? AButton->Action()->shortcut() : QKeySequence())
                   + QLatin1Char(')'));
    label->adjustSize();
    // Placed by the button's present size: a width of 84 gives x = 84 / 4 - 4 = 17, at half the
    // height.
    label->move(AButton->width() / 4 - 4, int(AButton->height() * 0.5));
    label->show();
}

void TContextualFunctionBar::RefreshShortCut()
{
    for (TSmartButton2 *b : FButtons)
        ApplyActionCaption(b, b->Action());
}

void TContextualFunctionBar::SetUseKeyboard(bool Value)
{
    if (Value == FUseKeyboard)
        return;
    FUseKeyboard = Value;
    RefreshShortCut();
}

TSmartButton2 *TContextualFunctionBar::GetButton(QAction *AAction) const
{
    // Searches from the end of FButtons, so of two buttons with the same action the later in the
    // list is returned; null if there is none.
    for (auto it = FButtons.rbegin(); it != FButtons.rend(); ++it)
        if ((*it)->Action() == AAction)
            return *it;
    return nullptr;
}

void TContextualFunctionBar::SetFocus()
{
    // Takes the first suitable button in FButtons order, not by the TabOrder property; with none,
    // the focus stays where it is.
    for (TSmartButton2 *b : FButtons)
        if (b->focusPolicy() != Qt::NoFocus && b->isEnabled() && b->isVisible()) {
            b->setFocus();
            return;
        }
}

void TContextualFunctionBar::SetVisible(bool Visible)
{
    FPanel->setVisible(Visible);
}

void TContextualFunctionBar::AddControl(QWidget *AControl)
{
    AControl->setParent(FScroller);
    AControl->show();
}

void TContextualFunctionBar::BeginUpdate()
{
    SuspendRedraw(FPanel);
}

void TContextualFunctionBar::EndUpdate()
{
    ResumeRedraw(FPanel, 2);
}
