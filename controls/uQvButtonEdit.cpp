/*
 * Supplies a line edit with a trailing ellipsis button, and a list pairing edit class names with
 * descriptions. The button edit's own entry is added during static initialization, before any
 * widget exists. Clicks on the button are passed to a handler held by the widget.
 */
#include "uQvButtonEdit.h"

#include "UQvControlStylers.h"
#include "UQvStyler.h"

#include <QAction>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

namespace {
QList<QPair<QString, QString>> &registry()
{
    // Built on first call, so registrations made by static initializers work whatever order they
    // run in.
    static QList<QPair<QString, QString>> list;
    return list;
}

const QString kButtonEditDescription = QStringLiteral("QvButtonEdit|ButtonEdit para FormLookup");
[[maybe_unused]] const bool kRegistered =
    (TQvEditProperties::Register(QStringLiteral("TQvButtonEditProperties"), kButtonEditDescription), true);
} // namespace

void TQvEditProperties::Register(const QString &AClassName, const QString &ADescription)
{
    // A repeated class name replaces the description in place, so names stay unique and keep their
    // first position.
    for (auto &entry : registry()) {
        if (entry.first == AClassName) {
            entry.second = ADescription;
            return;
        }
    }
    registry().append({AClassName, ADescription});
}

QString TQvEditProperties::Description(const QString &AClassName)
{
    for (const auto &entry : registry())
        if (entry.first == AClassName)
            return entry.second;
    return {};
}

QList<QPair<QString, QString>> TQvEditProperties::Registered()
{
    return registry();
}

QIcon TQvButtonEdit::EllipsisIcon()
{
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The dots start at x = 1, 5 and 9, the last ending inside the 12-pixel width.
    for (int i = 0; i < 3; ++i)
        p.fillRect(1 + i * 4, 8, 2, 2, Qt::black);
    return QIcon(pm);
}

TQvButtonEdit::TQvButtonEdit(QWidget *AOwner)
    : QLineEdit(AOwner), FButton(addAction(EllipsisIcon(), QLineEdit::TrailingPosition))
{
    TQvStyler::RegisterControlClass<TQvControlStylerCxButtonEdit>(QStringLiteral("TQvButtonEdit"));
    FButton->setObjectName(QStringLiteral("Button"));
    // The handler is looked up at each click, so it can be assigned after construction.
    connect(FButton, &QAction::triggered, this, [this] {
        if (OnButtonClick)
            OnButtonClick(this);
    });
}

void TQvButtonEdit::focusInEvent(QFocusEvent *e)
{
    if (BeforeExit)
        BeforeExit(this);
    QLineEdit::focusInEvent(e);
}

void TQvButtonEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
        // Accepting the event keeps the arrow key from propagating to the parent widget.
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}
