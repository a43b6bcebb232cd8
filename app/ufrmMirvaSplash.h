#pragma once
// The small borderless form a window shows while it starts: the product's
// picture and "Iniciando proceso...". The window that creates it owns it.
// Main thread only.
#include <QPixmap>
#include <QWidget>

#include <functional>

class QLabel;

// Supplies the installation's splash picture (the log-on server's resource
// module and splash image name); the application context installs it. A
// null picture or an exception leaves the form's own picture.
using TSplashImageSource = std::function<QPixmap()>;
void SetSplashImageSource(TSplashImageSource source);

class TfrmMirvaSplash : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmMirvaSplash(QWidget *AOwner = nullptr);

    QString AppTitle() const { return FAppTitle; }
    // Stores "Iniciando... " + Value and makes it the caption.
    void SetAppTitle(const QString &Value);

    QLabel *ImgSplash = nullptr;
    QLabel *lblIniciando = nullptr;

private:
    static QPixmap OwnPicture();
    QString FAppTitle;
};
