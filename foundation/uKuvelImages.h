#pragma once
// Product logos shown by log-on and about windows.
#include "Exceptions.h"

#include <QPixmap>
#include <QString>

class QLabel;

// The three product logos, drawn by the program; an unknown name raises
// EResNotFound.
GENCOT_DECLARE_EXCEPTION(EResNotFound, Exception)
QPixmap LogoResource(const QString &name);

class TKuvelImages
{
public:
    TKuvelImages() = delete;
    static void GetKuvelImage(QLabel *anImage);
    static void GetPelnoImage(QLabel *anImage);
    static void GetMirvaImage(QLabel *anImage);
};
