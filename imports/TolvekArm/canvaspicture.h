#pragma once

#include <QSize>
#include <QSizeF>

// How a Canvas holds its drawing, which the items that replace Canvases keep to pixel for pixel:
// a picture of the item's size rounded to whole logical pixels, times the device pixel ratio,
// stretched over the item's exact size.
namespace CanvasPicture {

inline QSize pixelSize(QSizeF itemSize, qreal ratio)
{
    return itemSize.toSize() * ratio;
}

// Whether that picture lands pixel for pixel on the item, unstretched.
inline bool unstretched(QSize picture, QSizeF itemSize, qreal ratio)
{
    return QSizeF(picture) == itemSize * ratio;
}

} // namespace CanvasPicture
