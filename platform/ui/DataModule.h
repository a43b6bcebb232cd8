#pragma once
// The platform's data module: a non-visual container of components with a
// creation event. Modules are made through Create<T>, which runs the
// after-loading step (Loaded) and then the creation step (DoCreate) once every
// constructor has finished, whatever OldCreateOrder says (a C++ constructor
// cannot reach its descendants' handlers). An exception of the creation step
// frees the module and reaches the caller of Create. Main thread only.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace platform::ui {

class TDataModule : public QObject
{
    Q_OBJECT
public:
    explicit TDataModule(QObject *AOwner = nullptr) : QObject(AOwner) {}

    template <typename T, typename... Args>
    static T *Create(Args &&...args)
    {
        auto module = std::make_unique<T>(std::forward<Args>(args)...);
        TDataModule *base = module.get();
        base->Loaded();
        base->AfterConstruction();
        return module.release();
    }

    bool OldCreateOrder() const { return FOldCreateOrder; }
    void SetOldCreateOrder(bool value) { FOldCreateOrder = value; }

    std::function<void(QObject *Sender)> OnCreate;

protected:
    // After the module's definition was read.
    virtual void Loaded() {}
    virtual void DoCreate()
    {
        if (OnCreate)
            OnCreate(this);
    }
    void AfterConstruction() { DoCreate(); }

    bool FOldCreateOrder = true;
};

} // namespace platform::ui
