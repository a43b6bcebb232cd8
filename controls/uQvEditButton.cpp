#include "uQvEditButton.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QDropEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace QvEditButton {

int ButtonWidth(const QWidget *AControl)
{
    // A scroll bar's width, but never narrower than the system's classic 16 pixels.
    const int w = AControl->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, AControl);
    return std::max(w, 16);
}

QRect ButtonRect(const QWidget *AControl, int AButtonWidth)
{
    return QRect(AControl->width() - AButtonWidth, 0, AButtonWidth, AControl->height());
}

void PaintEllipsis(QPainter &APainter, const QRect &ARect, bool APressed)
{
    const QPalette pal = QApplication::palette();
    APainter.save();
    APainter.fillRect(ARect, pal.color(QPalette::Button));
    if (!APressed) {
        APainter.setPen(pal.color(QPalette::Light));
        APainter.drawLine(ARect.topLeft(), ARect.topRight());
        APainter.drawLine(ARect.topLeft(), ARect.bottomLeft());
        APainter.setPen(pal.color(QPalette::Dark));
        APainter.drawLine(ARect.bottomLeft(), ARect.bottomRight());
        APainter.drawLine(ARect.topRight(), ARect.bottomRight());
    } else {
        APainter.setPen(pal.color(QPalette::Mid));
        APainter.drawRect(ARect.adjusted(0, 0, -1, -1));
    }
    const int side = ARect.width() <= 7 ? 1 : ARect.width() / 8;
    const int shift = APressed ? 1 : 0;
    const int cx = ARect.left() + ARect.width() / 2 + shift - 1;
    const int cy = ARect.top() + ARect.height() / 2 + shift - 1;
    for (int dx : {-2 * side, 0, 2 * side})
        APainter.fillRect(QRect(cx + dx, cy, side, side), Qt::black);
    APainter.restore();
}

void PaintDropDown(QPainter &APainter, const QWidget *AControl, const QRect &ARect, bool APressed, bool AEnabled)
{
    QStyleOption opt;
    opt.initFrom(AControl);
    opt.rect = ARect.adjusted(1, 1, -1, -1);
    opt.state = AEnabled ? QStyle::State_Enabled : QStyle::State_None;
    if (APressed)
        opt.state |= QStyle::State_Sunken;
    APainter.save();
    APainter.fillRect(opt.rect, AControl->palette().color(QPalette::Button));
    APainter.setPen(AControl->palette().color(QPalette::Mid));
    APainter.drawLine(opt.rect.topLeft(), opt.rect.bottomLeft());
    QRect arrow = opt.rect.adjusted(opt.rect.width() / 4, opt.rect.height() / 3, -opt.rect.width() / 4,
                                    -opt.rect.height() / 3);
    if (APressed)
        arrow.translate(1, 1);
    opt.rect = arrow;
    AControl->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &opt, &APainter, AControl);
    APainter.restore();
}

void Beep()
{
    QApplication::beep();
}

} // namespace QvEditButton

int QvEditButton::CharCodeOf(const QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    default: break;
    }
    if (e->matches(QKeySequence::Paste))
        return 22;
    if (e->matches(QKeySequence::Cut))
        return 24;
    if (e->matches(QKeySequence::Copy))
        return 3;
    const QString t = e->text();
    if (t.size() == 1 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && t.at(0).unicode() >= 32)
        return t.at(0).unicode();
    return 0;
}

bool QvEditButton::IsTextFromEdit(const QDropEvent *e)
{
    QObject *src = e->source();
    return e->mimeData() && e->mimeData()->hasText() &&
           (qobject_cast<QLineEdit *>(src) || qobject_cast<QPlainTextEdit *>(src) || qobject_cast<QTextEdit *>(src));
}

void QvEditButton::AcceptTextDrop(QDropEvent *e)
{
    e->setDropAction(e->modifiers() & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction);
    e->accept();
}
