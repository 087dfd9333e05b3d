#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

// A drawing of stroked and filled paths, painted with QPainter the way a Canvas's 2D context
// strokes them, but in the window's first frame, and kept only as the scene graph's texture (a
// Canvas keeps its picture twice, and sets itself up one frame late).
//
// `shapes` lists what is drawn, in order; each shape is an object:
// - `path`: a flat list of commands with their numbers, in drawing units:
//   "M" x y (move), "L" x y (line), "R" x y w h (rectangle),
//   "RR" x y w h r (rounded rectangle), "C" cx cy r (circle, from angle 0, counter-clockwise
//   on screen as the 2D context's arc(cx, cy, r, 0, 2π) draws it);
// - `fill`: a colour, filled first; `stroke`: a colour, stroked over it; a shape may have both;
// - `width` (1), `cap` ("butt", "round" or "square"; "butt"), `join` ("miter", "round" or
//   "bevel"; "miter"), `dash` (on/off lengths counted in line widths, as Qt's Canvas counts
//   its line dash; none), `alpha` (0–1; 1).
// A command with too few or non-finite numbers ends the shape's path there; an unknown command,
// colour or style leaves that shape out. The drawing units are mapped to the item by `origin`
// (where the drawing's (0, 0) lands, in pixels) and `scaleX`/`scaleY` (pixels per unit; a
// negative scale flips that axis); strokes scale with them.
//
// Like a Canvas, it can be asked to paint (requestPaint()) and says so before the frame that
// paints it (aboutToPaint(), once however often it was asked), so that a drawing that follows
// many values builds its shapes once per frame. While the item is hidden it does not paint;
// shown again it paints what it missed. It says `painted()` after every paint.
class VectorDrawing : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariantList shapes READ shapes WRITE setShapes NOTIFY shapesChanged)
    Q_PROPERTY(QPointF origin READ origin WRITE setOrigin NOTIFY originChanged)
    Q_PROPERTY(qreal scaleX READ scaleX WRITE setScaleX NOTIFY scaleXChanged)
    Q_PROPERTY(qreal scaleY READ scaleY WRITE setScaleY NOTIFY scaleYChanged)

public:
    explicit VectorDrawing(QQuickItem *parent = nullptr);

    [[nodiscard]] QVariantList shapes() const { return m_shapeList; }
    void setShapes(const QVariantList &shapes);
    [[nodiscard]] QPointF origin() const { return m_origin; }
    void setOrigin(QPointF origin);
    [[nodiscard]] qreal scaleX() const { return m_scaleX; }
    void setScaleX(qreal scale);
    [[nodiscard]] qreal scaleY() const { return m_scaleY; }
    void setScaleY(qreal scale);

    // aboutToPaint() before the next frame, or once shown again.
    Q_INVOKABLE void requestPaint();

signals:
    void aboutToPaint();
    void shapesChanged();
    void originChanged();
    void scaleXChanged();
    void scaleYChanged();
    void painted();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void releaseResources() override;

private:
    struct Shape
    {
        QPainterPath path;
        std::optional<QColor> fill;
        std::optional<QColor> stroke;
        QPen pen;
        qreal alpha = 1;
    };

    static std::optional<Shape> readShape(const QVariant &value);
    // Paints on the next frame, or once shown again.
    void repaint();
    // Sets a property that changes the picture, saying so, and paints again.
    template <typename T>
    void assign(T &member, T value, void (VectorDrawing::*changed)());
    void paint(QPainter *painter) const;
    // The device pixels the shapes may touch.
    [[nodiscard]] QRect paintedPart(qreal ratio) const;

    QVariantList m_shapeList;
    std::vector<Shape> m_shapes;
    QPointF m_origin;
    qreal m_scaleX = 1;
    qreal m_scaleY = 1;
    // Painted in the next frame, or once shown again.
    bool m_dirty = true;
    // aboutToPaint() before the next frame, or once shown again.
    bool m_paintRequested = false;
};
