#pragma once
// The banner shown while a program starts and logs on: a picture for the
// installation's edition and country, and the application's name under it.
// The caller creates it, sets ApplicationName (and TipoSistema when known),
// calls Init and disposes of it. Main thread only.
#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

class TQvFrmTransient : public QWidget
{
    Q_OBJECT

public:
    explicit TQvFrmTransient(QWidget *AOwner = nullptr);

    QString ApplicationName() const { return FApplicationName; }
    void SetApplicationName(const QString &value) { FApplicationName = value; }
    QString TipoSistema() const { return FTipoSistema; }
    void SetTipoSistema(const QString &value) { FTipoSistema = value.toUpper(); }
    QString CountryCustomization() const { return FCountryCustomization; }
    void SetCountryCustomization(const QString &value) { FCountryCustomization = value.toUpper(); }
    QString Categoria() const { return FCategoria; }
    void SetCategoria(const QString &value) { FCategoria = value.toUpper(); }

    void Init();

    // Where the installation's system type comes from when TipoSistema is
    // empty (the system-information service, once the application wires it).
    // A source that fails is logged and the installation's edition letter used.
    static void SetSystemTypeSource(std::function<QString()> source);

    QLabel *lblNomAplic = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    QString edition() const;

    QString FApplicationName;
    QString FTipoSistema;
    QString FCountryCustomization;
    QString FCategoria;
    bool FInFormShow = false;
};
