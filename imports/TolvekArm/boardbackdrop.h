#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The backdrop of a drawing board: a faint grid (a line every 22 px, at half opacity) in a dashed
// frame, drawn in the first frame. It looks exactly like painting each on a full-size image with
// QPainter and showing that image, as a Canvas does (antialiased, like a Canvas, by default), but
// at a whole-pixel size its scene graph keeps only cuts of those images: the grid in bands of a
// few of its rows, where every band below the first looks the same and shares one texture, and
// the frame as its four thin sides. The full images live only while the cuts are made. Stretched
// over a fractional size, every shown pixel filters its neighbours, so each layer is then shown
// whole, as the Canvas showed it.
class BoardBackdrop : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor NOTIFY gridColorChanged)
    Q_PROPERTY(QColor frameColor READ frameColor WRITE setFrameColor NOTIFY frameColorChanged)

public:
    explicit BoardBackdrop(QQuickItem *parent = nullptr);

    [[nodiscard]] QColor gridColor() const { return m_gridColor; }
    void setGridColor(const QColor &color);
    [[nodiscard]] QColor frameColor() const { return m_frameColor; }
    void setFrameColor(const QColor &color);

    // The grid's spacing and opacity, and the frame's dash and gap, in pixels.
    static constexpr int gridStep = 22;
    static constexpr qreal gridOpacity = 0.5;
    static constexpr qreal dash = 6;
    static constexpr qreal gap = 5;
    // The grid is shown in bands of this many of its rows.
    static constexpr int bandRows = 4;

signals:
    void gridColorChanged();
    void frameColorChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    // What the nodes were built for; they are rebuilt only when it changes.
    struct Built
    {
        QSizeF size;
        qreal dpr = 0;
        QColor grid;
        QColor frame;
        bool antialiasing = false;
        bool smooth = false;
        bool operator==(const Built &) const = default;
    };
    Built m_built;
    QColor m_gridColor;
    QColor m_frameColor;
};
