/*
 * Suspends the repainting of one widget under a wait cursor and undoes both on unlock. Lock and
 * LockControl record what they changed so that UnLock can reverse it; the counting subclass passes
 * a lock on only at depth zero and an unlock only at depth one.
 */
#include "uWindowLocker.h"

#include <QApplication>

void TWindowLocker::Lock(QWidget *AWindow)
{
    if (!AWindow)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets pending paints through before updates stop, while clicks and keys are held back.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    AWindow->setUpdatesEnabled(false);
    FOverrideCursor = true;
    FCurrentHandle = AWindow;
}

void TWindowLocker::LockControl(QWidget *AWinControl)
{
    if (!AWinControl)
        return;
    FSavedCursor = AWinControl->cursor();
    AWinControl->setCursor(Qt::WaitCursor);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    AWinControl->setUpdatesEnabled(false);
    FCurrentWinControl = AWinControl;
}

void TWindowLocker::UnLock()
{
    if (FCurrentWinControl) {
        FCurrentWinControl->setUpdatesEnabled(true);
        FCurrentWinControl->setCursor(FSavedCursor);
        FCurrentWinControl = nullptr;
    }
    if (FCurrentHandle)
        FCurrentHandle->setUpdatesEnabled(true);
    FCurrentHandle = nullptr;
    // Kept apart from the window pointer, which turns null if the window is destroyed: the
    // application's cursor must still come back.
    if (FOverrideCursor) {
        QApplication::restoreOverrideCursor();
        FOverrideCursor = false;
    }
}

void TWindowLockerWithLockCount::Lock(QWidget *AWindow)
{
    if (FLockCount == 0)
        TWindowLocker::Lock(AWindow);
    ++FLockCount;
}

void TWindowLockerWithLockCount::LockControl(QWidget *AWinControl)
{
    if (FLockCount == 0)
        TWindowLocker::LockControl(AWinControl);
    ++FLockCount;
}

void TWindowLockerWithLockCount::UnLock()
{
    if (FLockCount == 1)
        TWindowLocker::UnLock();
    // An unmatched UnLock leaves the count at zero.
    if (FLockCount > 0)
        --FLockCount;
}

TWindowLockerWithLockCount &WindowLocker()
{
    static TWindowLockerWithLockCount locker;
    return locker;
}
