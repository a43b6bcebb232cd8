#pragma once
// A window's menu bar as the clerk sees it on the real desktop: the title it
// paints highlighted, the menu it has open, and where the keys typed on it
// land, step by step from a field the clerk typed in.
#include "desktop/support/RealInput.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace desktop {

// The title the bar paints highlighted (most of its box in the highlight
// colour); empty when none is.
inline QString highlightedTitle(QMenuBar *bar)
{
    const QImage shot = bar->grab().toImage();
    const QRgb mark = bar->palette().color(QPalette::Highlight).rgb() & 0xffffff;
    const qreal ratio = shot.devicePixelRatio();
    for (QAction *title : bar->actions()) {
        const QRect box = bar->actionGeometry(title);
        if (box.isEmpty())
            continue;
        qsizetype marked = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if ((shot.pixel((QPointF(x, y) * ratio).toPoint()) & 0xffffff) == mark)
                    ++marked;
        if (marked * 2 > qsizetype(box.width()) * box.height())
            return title->text();
    }
    return {};
}

// One step of the clerk on the bar and what shows after it: the title
// highlighted (none: the bar let go of the keyboard and the field has it
// back) and the menu open (its name; none: no menu is).
struct BarStep
{
    std::function<void()> act;
    QString highlighted;
    QString open = {};
};

// Keys typed one after the other, each once the program took the one before.
inline std::function<void()> keysOneByOne(const QList<Key> &keys)
{
    return [keys] {
        for (const Key &key : keys)
            press(key);
    };
}

// Keys typed at once, as a fast typist's.
inline std::function<void()> keysAtOnce(const QList<Key> &keys)
{
    return [keys] { pressAhead(keys); };
}

// Keys at a keyboard's pace from another client of the X server (xdotool's
// names): the program reads the first ones while the others come.
inline std::function<void()> keysFromAnotherClient(const QStringList &names)
{
    return [names] {
        QProcess keys;
        keys.start(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                                          QStringLiteral("0")} + names);
        ASSERT_TRUE(keys.waitForStarted()) << "is the xdotool package installed?";
        ASSERT_TRUE(waitUntil([&] { return keys.state() == QProcess::NotRunning; }));
        ASSERT_EQ(keys.exitCode(), 0);
    };
}

// Keys typed while the program acts on the first of them: the rest reach
// the X server once the program took in the first, and before the server
// carried out what the program asked meanwhile (a menu's grab or release of
// the keyboard), so the server addresses them as it was before.
inline std::function<void()> keysWhileTheProgramActs(QWidget *window, const QList<Key> &first, const QList<Key> &rest)
{
    // The rest go the moment the program takes in the first key.
    class OnTheFirstKey : public QObject
    {
    public:
        explicit OnTheFirstKey(KeysAsAWindowGoes &keys) : m_keys(keys) { qApp->installEventFilter(this); }

    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress && event->spontaneous())
                m_keys.letGo();
            return false;
        }

    private:
        KeysAsAWindowGoes &m_keys;
    };
    return [=] {
        KeysAsAWindowGoes keys(window, first, rest, KeysAsAWindowGoes::Rest::OnceLetGo);
        OnTheFirstKey letGo(keys);
        ASSERT_TRUE(waitUntil([&] { return keys.sent(); }));
    };
}

// Runs the steps from the field, whose text stays what was typed in it.
inline void checkBarSteps(QMenuBar *bar, QLineEdit *field, const QString &typed, const QList<BarStep> &steps)
{
    const auto open = [] {
        QWidget *popup = QApplication::activePopupWidget();
        return popup ? popup->objectName() : QString();
    };
    const auto active = [bar] { return bar->activeAction() ? bar->activeAction()->text() : QString(); };
    int n = 0;
    for (const BarStep &step : steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        step.act();
        sync();
        // An open menu does not take the focus: the bar keeps it.
        QWidget *holder = step.highlighted.isEmpty() ? static_cast<QWidget *>(field) : bar;
        waitUntil(
            [&] {
                return open() == step.open && active() == step.highlighted && focused() == holder
                       && highlightedTitle(bar) == step.highlighted;
            },
            5000);
        EXPECT_EQ(open(), step.open);
        EXPECT_EQ(active(), step.highlighted);
        EXPECT_EQ(highlightedTitle(bar), step.highlighted);
        EXPECT_EQ(focused(), holder) << (focused() ? focused()->objectName().toStdString() : "nothing");
        EXPECT_EQ(field->text(), typed);
    }
}

} // namespace desktop
