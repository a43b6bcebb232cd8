#pragma once
// Freezes the drawing of one window while a batch of changes is made to it,
// with the busy cursor meanwhile. The counting locker lets nested operations
// lock once: only the outer Lock and UnLock act. Main thread only.
#include <QCursor>
#include <QPointer>
#include <QWidget>

class TWindowLocker
{
public:
    TWindowLocker() = default;
    virtual ~TWindowLocker() = default;

    // The window; the busy cursor is the application's.
    virtual void Lock(QWidget *AWindow);
    // The control; the busy cursor is the control's own.
    virtual void LockControl(QWidget *AWinControl);
    virtual void UnLock();
    bool IsLocked() const { return FCurrentHandle || FCurrentWinControl; }

protected:
    QCursor FSavedCursor;
    QPointer<QWidget> FCurrentHandle;
    QPointer<QWidget> FCurrentWinControl;
    bool FOverrideCursor = false;
};

class TWindowLockerWithLockCount : public TWindowLocker
{
public:
    void Lock(QWidget *AWindow) override;
    void LockControl(QWidget *AWinControl) override;
    void UnLock() override;
    int LockCount() const { return FLockCount; }

private:
    int FLockCount = 0;
};

// The program's one counting locker, created on first use.
TWindowLockerWithLockCount &WindowLocker();

// Lock for a scope; unlocks also when the scope is left by an exception.
class TWindowLock
{
public:
    explicit TWindowLock(QWidget *AWindow) { WindowLocker().Lock(AWindow); }
    ~TWindowLock() { WindowLocker().UnLock(); }
    TWindowLock(const TWindowLock &) = delete;
    TWindowLock &operator=(const TWindowLock &) = delete;
};
