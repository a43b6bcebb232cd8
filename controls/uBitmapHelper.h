#pragma once
// The grey "disabled" image of a glyph. Main thread only (QImage is not, but
// its callers are).
#include <QImage>

class TBitmapHelper
{
public:
    // The image in grey, kept 32-bit with its alpha.
    static void DisabledImage(QImage &ABitmap);
    // The image becomes a strip twice as wide: itself on the left, its grey
    // version at x = its width.
    static void MergeDisabledImage(QImage &ABitmap);
};
