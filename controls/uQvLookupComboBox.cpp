#include "uQvLookupComboBox.h"

#include "UQvControlStylers.h"
#include "UQvStyler.h"
#include "uQvButtonEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QStylePainter>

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
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            if (k->modifiers() & Qt::AltModifier)
                showPopup();
            return true;
        }
        // Every typed character goes in as typed, never completed.
        if (!k->text().isEmpty() && completer())
            setCompleter(nullptr);
    }
    return QComboBox::eventFilter(AObject, AEvent);
}

void TQvLookupComboBox::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
        if (e->modifiers() & Qt::AltModifier)
            showPopup();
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
}
