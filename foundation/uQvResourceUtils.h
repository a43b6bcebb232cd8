#pragma once
#include <QColor>

class QLabel;

class TPictureUtils
{
public:
    TPictureUtils() = delete;
    // The colour at (1, 1) of the label's picture; invalid when it has none.
    static QColor GetBackgroundColorFromPicture(const QLabel *APicture);
};
