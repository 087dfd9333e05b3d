#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The backdrop of a drawing board: a faint grid (a line every 22 px, at half opacity) in a dashed
// frame. It looks exactly like painting both on a full-size image with QPainter and showing that
// image, as a Canvas would, but its scene graph holds only thin strips cut out of that image: the
// grid's rows and columns repeat, so one strip serves every line, and the frame is four strips.
// A strip keeps the image's pixels beside it, so that even a fractional size, where the image is
// stretched by a fraction of a pixel, filters the same neighbours. It draws in the first frame.
// Like a Canvas, it antialiases its strokes by default.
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
