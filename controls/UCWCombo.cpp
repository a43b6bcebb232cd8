/*
 * Finds list items by the text typed so far. Characters typed in the edit or the open list reach
 * keyPressEvent and TypedChar, EditSearch keeps the text in FSearch, and ApplySearch highlights
 * the first item starting with it. A choice ends in Accept or ItemPicked, which report Click and
 * then Change and clear the search. The flags FSettingText, FAccepting, FPicking and
 * FHighlightMoved tell the control's own steps from the user's, so that a choice is not taken
 * twice.
 */
#include "UCWCombo.h"

#include "UQvControlStylers.h"
#include "UQvStyler.h"
#include "uQvEditButton.h"

#include "platform/ui/ApplicationShell.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>

using platform::ui::ApplicationShell;

TComboBoxMv::TComboBoxMv(QWidget *parent) : QComboBox(parent)
{
    TQvStyler::RegisterControlClass<TQvControlStylerCustomCombo>(QStringLiteral("TComboBoxMv"));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
    setCompleter(nullptr);
    // Tab and the window's keys in the open list are handled here, by the control's rules.
    setProperty(ApplicationShell::OwnListKeysProperty, true);
    // Both are watched because keys reach the view while mouse events reach its viewport.
    view()->installEventFilter(this);
    view()->viewport()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, [this](int index) {
        ApplicationShell::Guard(this, [&] { ItemPicked(index); });
    });
    connect(view(), &QAbstractItemView::entered, this, &TComboBoxMv::ShowItemHint);
    // Without tracking, the view reports entered only while a button is held, and the hints would
    // not appear.
    view()->setMouseTracking(true);
    // Edits made by the line edit itself, such as a paste, come this way; setText does not raise
    // this signal.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &t) {
        if (!FSettingText)
            ApplicationShell::Guard(this, [&] { EditUpdated(t); });
    });
}

bool TComboBoxMv::ListVisible() const
{
    return view()->isVisible();
}

void TComboBoxMv::showPopup()
{
    if (ListVisible())
        return;
    // Called before the list opens, so a handler can still fill or change the items.
    if (OnDropDown)
        OnDropDown(this);
    // Qt picks the highlight from the current item; keep what the search chose.
    const QString keep = lineEdit()->text();
    QComboBox::showPopup();
    // Rows highlighted by opening the list are not the user's choice; only a later key or mouse
    // move counts.
    FHighlightMoved = false;
    // Applied after the popup is shown, because Qt sets its size while showing it. Zero or less
    // keeps Qt's width.
    if (FDropDownWidth > 0) {
        QWidget *popup = view()->window();
        popup->resize(FDropDownWidth, popup->height());
    }
    if (lineEdit()->text() != keep) {
        FSettingText = true;
        lineEdit()->setText(keep);
        FSettingText = false;
    }
}

void TComboBoxMv::hidePopup()
{
    // A list closed from outside (a click elsewhere, the window closing)
    // takes the row the clerk highlighted, as the window's keys take it, else
    // accepts like Esc; one closed by a pick leaves the acceptance to the pick.
    const bool outside = ListVisible() && !FAccepting && !FPicking;
    if (outside)
        ApplicationShell::Guard(this, [this] { PickHighlighted(); });
    // A pick closed the list, even one whose change event failed.
    const bool picked = outside && !ListVisible();
    // Still open here means that no highlighted row was taken, so the list is closed and then the
    // text accepted.
    if (ListVisible())
        QComboBox::hidePopup();
    if (outside && !picked)
        ApplicationShell::Guard(this, [this] { Accept(); });
}

bool TComboBoxMv::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == view()->viewport() && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        // The list closes on this release and then reports the row picked.
        const QModelIndex row = view()->currentIndex();
        if (row.isValid() && (row.flags() & Qt::ItemIsEnabled) && (row.flags() & Qt::ItemIsSelectable) &&
            view()->rect().contains(static_cast<QMouseEvent *>(e)->position().toPoint())) {
            // Keeps hidePopup from accepting when Qt closes the list for this release. The timer
            // clears the flag if no pick follows.
            FPicking = true;
            QTimer::singleShot(0, this, [this] { FPicking = false; });
        }
    }
    if (watched == view()->viewport() && e->type() == QEvent::MouseMove)
        FHighlightMoved = true;
    if (watched == view() && e->type() == QEvent::ShortcutOverride) {
        // The open list owns Enter, Esc and Tab: they come as key presses, and
        // each accepts once (Qt would close the list here and pick again).
        switch (static_cast<QKeyEvent *>(e)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab: e->accept(); return true;
        default: break;
        }
    }
    if (watched == view() && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        switch (k->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        // Returning false lets the view move the highlight itself; here it is only noted that the
        // user did so.
        case Qt::Key_End: FHighlightMoved = true; return false;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter with Shift, Ctrl or Alt is not an acceptance; the keypad's Enter is.
            if (k->modifiers() & ~Qt::KeypadModifier)
                break;
            ApplicationShell::Guard(this, [this] { AcceptList(); });
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            // Accepted as Enter accepts, then the focus moves on.
            const bool forward = k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier);
            ApplicationShell::Guard(this, [this] { AcceptList(); });
            if (ListVisible()) {
                // The flag makes any hidePopup reached meanwhile skip its own acceptance, so the
                // choice is reported once.
                FAccepting = true;
                QComboBox::hidePopup();
                FAccepting = false;
            }
            // An acceptance that placed the focus itself (the user's period
            // goes to its first date) was the move.
            QWidget *now = QApplication::focusWidget();
            // The focus moves on only if it is still in this combo, in another window such as the
            // popup, or nowhere.
            if (!now || now == this || isAncestorOf(now) || now->window() != window())
                focusNextPrevChild(forward);
            return true;
        }
        default: break;
        }
        // Characters typed over the open list go to the combo, so the search continues without
        // closing it.
        if (QvEditButton::CharCodeOf(k) != 0) {
            keyPressEvent(k);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, e);
}

bool TComboBoxMv::event(QEvent *e)
{
    if (e->type() == platform::ui::AcceptListEvent::type()) {
        // A key of the window's with the list open: accepted as Tab would.
        ApplicationShell::Guard(this, [this] {
            // The same acceptance as for Tab, but the focus stays, as the window still has its own
            // key to handle.
            AcceptList();
            if (ListVisible()) {
                FAccepting = true;
                QComboBox::hidePopup();
                FAccepting = false;
            }
        });
        e->accept();
        return true;
    }
    return QComboBox::event(e);
}

void TComboBoxMv::AcceptList()
{
    if (!ListVisible() || PickHighlighted())
        return;
    // With no row chosen by the user, a made-up Enter takes the usual key path, which closes the
    // list and calls Accept.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    keyPressEvent(&enter);
}

bool TComboBoxMv::PickHighlighted()
{
    const QModelIndex row = view()->currentIndex();
    // A row highlighted by the search alone does not count, so typed text is still settled by
    // Accept.
    if (!ListVisible() || !FHighlightMoved || !row.isValid() || !(row.flags() & Qt::ItemIsEnabled))
        return false;
    FAccepting = true;
    QComboBox::hidePopup();
    FAccepting = false;
    FSettingText = true;
    setCurrentIndex(row.row());
    FSettingText = false;
    // Called by hand because setCurrentIndex does not emit activated.
    ItemPicked(row.row());
    return true;
}

void TComboBoxMv::keyPressEvent(QKeyEvent *e)
{
    const int code = QvEditButton::CharCodeOf(e);
    // Tab and the control codes of Ctrl+C, Ctrl+V and Ctrl+X stay with Qt, as do keys without a
    // character.
    if (code == 0 || code == 9 || code == 3 || code == 22 || code == 24) {
        QComboBox::keyPressEvent(e);
        return;
    }
    ApplicationShell::Guard(this, [&] {
        QLineEdit *le = lineEdit();
        const bool had = le->hasSelectedText();
        TypedChar(code, had, had ? le->selectionStart() : -1);
    });
    e->accept();
}

void TComboBoxMv::TypedChar(int Key, bool HadSelection, int SelStart)
{
    // Enter and Esc both accept. The list is closed first, so the handlers called by Accept find
    // it shut.
    if (Key == 13 || Key == 27) {
        FAccepting = true;
        if (ListVisible())
            QComboBox::hidePopup();
        FAccepting = false;
        Accept();
        return;
    }
    // -1 means that the character is added at the end of the search.
    FSelStart = -1;
    if (HadSelection) {
        FSelStart = SelStart;
        lineEdit()->del();
    }
    // Opened before the search, since OnDropDown may change the items and the row can be
    // highlighted only in a visible list.
    showPopup();
    EditSearch(Key);
}

void TComboBoxMv::EditSearch(int Key)
{
    if (Key == 8) {
        if (!FSearch.isEmpty())
            FSearch.chop(1);
    } else if (Key >= 32 && Key <= 255) {
        FBuf = QString(QChar(Key));
        // A limit of zero or less means no limit; at the limit further characters are ignored.
        if (FMaxSearch <= 0 || FSearch.size() < FMaxSearch) {
            if (FSelStart == -1)
                FSearch += FBuf;
            else
                FSearch.insert(std::min<qsizetype>(FSelStart, FSearch.size()), FBuf);
        }
    }
    ApplySearch();
}

void TComboBoxMv::ApplySearch()
{
    int found = -1;
    if (!FSearch.isEmpty())
        for (int i = 0; i < count(); ++i)
            if (itemText(i).startsWith(FSearch, Qt::CaseInsensitive)) {
                found = i;
                break;
            }
    // An empty or unmatched search falls back to row 0. With Norte, Sur and Sureste, "sur" gives
    // row 1, the first match, and "x" gives row 0.
    Fitm = found < 0 ? 0 : found;
    FHighlightMoved = false;
    FSettingText = true;
    setUpdatesEnabled(false);
    // An empty list has no row 0, so no item is selected.
    setCurrentIndex(Fitm < count() ? Fitm : -1);
    if (ListVisible() && Fitm < count())
        view()->setCurrentIndex(model()->index(Fitm, modelColumn(), rootModelIndex()));
    // Must follow setCurrentIndex, which puts the item's full text in the edit; the user should
    // see only what was typed.
    lineEdit()->setText(FSearch);
    lineEdit()->end(false);
    setUpdatesEnabled(true);
    FSettingText = false;
}

void TComboBoxMv::Accept()
{
    const QString t = lineEdit()->text();
    Fitm = currentIndex() < 0 ? 0 : currentIndex();
    FSettingText = true;
    // Blank text, where allowed, and user items are kept as typed with no item selected, even if
    // the text equals one in the list.
    if ((FAllowBlankText && t.trimmed().isEmpty()) || FAllowUserItems) {
        Fitm = -1;
        setCurrentIndex(-1);
        lineEdit()->setText(t);
        lineEdit()->selectAll();
    } else {
        // Otherwise the text must be an item: with Norte and Sur in the list, typing "x" ends as
        // Norte. An empty list keeps the text.
        setCurrentIndex(Fitm < count() ? Fitm : -1);
        lineEdit()->setText(Fitm < count() ? itemText(Fitm) : t);
    }
    FSettingText = false;
    Click();
    Change();
    // Cleared after the handlers, so the next character starts a new search.
    FSearch.clear();
    FBuf.clear();
}

void TComboBoxMv::ItemPicked(int Index)
{
    FPicking = false;
    FSettingText = true;
    lineEdit()->setText(itemText(Index));
    FSettingText = false;
    Fitm = Index;
    Click();
    Change();
    FSearch.clear();
}

void TComboBoxMv::EditUpdated(const QString &Text)
{
    // Takes the whole edited text as the search, at most 255 characters, in place of adding one
    // character.
    FSearch = Text.left(255);
    showPopup();
    ApplySearch();
}

void TComboBoxMv::Click()
{
    if (OnClick)
        OnClick(this);
}

void TComboBoxMv::Change()
{
    if (OnChange)
        OnChange(this);
    // A hint for a list row would otherwise stay on screen after the choice.
    QToolTip::hideText();
}

void TComboBoxMv::ShowItemHint(const QModelIndex &Index)
{
    if (!FHintWithText || !ListVisible() || !Index.isValid())
        return;
    // Shifted from the pointer so that the hint does not cover the row it describes.
    const QPoint at = QCursor::pos() + QPoint(20, 5);
    QToolTip::showText(at, Index.data().toString(), view());
}
