#include "vectordrawing.h"

#include "canvaspicture.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <QTransform>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {

bool isFinite(qreal value)
{
    return std::isfinite(value);
}

std::optional<QColor> colourOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    QColor colour;
    if (value.metaType() == QMetaType::fromType<QColor>())
        colour = value.value<QColor>();
    else if (value.metaType() == QMetaType::fromType<QString>())
        colour = QColor(value.toString());
    return colour.isValid() ? std::optional<QColor>(colour) : std::nullopt;
}

// The numbers of a path command, or none if any is missing or not finite.
bool readNumbers(const QVariantList &list, qsizetype from, qsizetype count, qreal *numbers)
{
    if (from + count > list.size())
        return false;
    for (qsizetype i = 0; i < count; ++i) {
        bool ok = false;
        numbers[i] = list.at(from + i).toDouble(&ok);
        if (!ok || !isFinite(numbers[i]))
            return false;
    }
    return true;
}

QPainterPath pathOf(const QVariantList &commands)
{
    QPainterPath path;
    qsizetype i = 0;
    qreal n[5];
    while (i < commands.size()) {
        const QString command = commands.at(i).toString();
        ++i;
        if (command == QLatin1String("M") && readNumbers(commands, i, 2, n)) {
            path.moveTo(n[0], n[1]);
            i += 2;
        } else if (command == QLatin1String("L") && readNumbers(commands, i, 2, n)) {
            // A line from nowhere starts the path where it goes, as the 2D context does.
            if (path.elementCount() == 0)
                path.moveTo(n[0], n[1]);
            else
                path.lineTo(n[0], n[1]);
            i += 2;
        } else if (command == QLatin1String("R") && readNumbers(commands, i, 4, n)) {
            path.addRect(n[0], n[1], n[2], n[3]);
            i += 4;
        } else if (command == QLatin1String("RR") && readNumbers(commands, i, 5, n)) {
            path.addRoundedRect(n[0], n[1], n[2], n[3], n[4], n[4]);
            i += 5;
        } else if (command == QLatin1String("C") && readNumbers(commands, i, 3, n) && n[2] >= 0) {
            // From angle 0 all the way round, clockwise on a screen whose y grows downwards.
            path.moveTo(n[0] + n[2], n[1]);
            path.arcTo(QRectF(n[0] - n[2], n[1] - n[2], 2 * n[2], 2 * n[2]), 0, -360);
            i += 3;
        } else {
            break;
        }
    }
    return path;
}

} // namespace

// The drawing's node: its picture as a texture, shown over `rect`, which the node owns and
// replaces as the drawing is painted again; with no picture, it shows nothing.
class DrawingNode : public QSGNode
{
public:
    explicit DrawingNode(QQuickWindow *window) : m_window(window) {}
    ~DrawingNode() override { delete m_texture; }

    void setPicture(QSGTexture *texture, const QRectF &rect)
    {
        if (!texture) {
            delete m_image; // a child: it leaves this node
            m_image = nullptr;
        } else {
            const bool added = !m_image;
            if (added)
                m_image = m_window->createImageNode();
            m_image->setTexture(texture);
            m_image->setRect(rect);
            // In the tree only once it has a texture: the renderer reads it on the spot.
            if (added)
                appendChildNode(m_image);
        }
        delete m_texture;
        m_texture = texture;
    }
    void setFiltering(QSGTexture::Filtering filtering)
    {
        if (m_image)
            m_image->setFiltering(filtering);
    }

private:
    QQuickWindow *m_window;
    QSGImageNode *m_image = nullptr; // a child, deleted with this node
    QSGTexture *m_texture = nullptr;
};

VectorDrawing::VectorDrawing(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

std::optional<VectorDrawing::Shape> VectorDrawing::readShape(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    Shape shape;
    shape.path = pathOf(map.value(QStringLiteral("path")).toList());
    const QVariant fill = map.value(QStringLiteral("fill"));
    const QVariant stroke = map.value(QStringLiteral("stroke"));
    shape.fill = colourOf(fill);
    shape.stroke = colourOf(stroke);
    if ((fill.isValid() && !shape.fill) || (stroke.isValid() && !shape.stroke))
        return std::nullopt;

    bool ok = true;
    const qreal width = map.value(QStringLiteral("width"), 1.0).toDouble(&ok);
    if (!ok || !isFinite(width) || width <= 0)
        return std::nullopt;
    const qreal alpha = map.value(QStringLiteral("alpha"), 1.0).toDouble(&ok);
    if (!ok || !isFinite(alpha))
        return std::nullopt;
    shape.alpha = std::clamp(alpha, 0.0, 1.0);

    const QString cap = map.value(QStringLiteral("cap"), QStringLiteral("butt")).toString();
    const QString join = map.value(QStringLiteral("join"), QStringLiteral("miter")).toString();
    Qt::PenCapStyle capStyle = Qt::FlatCap;
    if (cap == QLatin1String("round"))
        capStyle = Qt::RoundCap;
    else if (cap == QLatin1String("square"))
        capStyle = Qt::SquareCap;
    else if (cap != QLatin1String("butt"))
        return std::nullopt;
    Qt::PenJoinStyle joinStyle = Qt::MiterJoin;
    if (join == QLatin1String("round"))
        joinStyle = Qt::RoundJoin;
    else if (join == QLatin1String("bevel"))
        joinStyle = Qt::BevelJoin;
    else if (join != QLatin1String("miter"))
        return std::nullopt;
    shape.pen = QPen(QBrush(shape.stroke.value_or(Qt::black)), width, Qt::SolidLine, capStyle, joinStyle);
    // The 2D context's miter limit.
    shape.pen.setMiterLimit(10);

    // Dashes counted in line widths, as Qt's Canvas takes them (and the pen too). An odd list is
    // repeated, an empty or all-zero one draws solid, and one with a negative length is not a
    // dash at all.
    const QVariantList dash = map.value(QStringLiteral("dash")).toList();
    QList<qreal> pattern;
    bool anyLength = false;
    for (const QVariant &length : dash) {
        const qreal value = length.toDouble(&ok);
        if (!ok || !isFinite(value) || value < 0)
            return std::nullopt;
        anyLength = anyLength || value > 0;
        pattern.append(value);
    }
    if (anyLength) {
        if (pattern.size() % 2 == 1)
            pattern += pattern;
        shape.pen.setDashPattern(pattern);
    }
    return shape;
}

void VectorDrawing::setShapes(const QVariantList &shapes)
{
    m_shapeList = shapes;
    m_shapes.clear();
    m_shapes.reserve(size_t(shapes.size()));
    for (const QVariant &value : shapes) {
        if (std::optional<Shape> shape = readShape(value))
            m_shapes.push_back(std::move(*shape));
    }
    emit shapesChanged();
    repaint();
}

template <typename T>
void VectorDrawing::assign(T &member, T value, void (VectorDrawing::*changed)())
{
    if (value == member)
        return;
    member = value;
    emit(this->*changed)();
    repaint();
}

void VectorDrawing::setOrigin(QPointF origin)
{
    if (isFinite(origin.x()) && isFinite(origin.y()))
        assign(m_origin, origin, &VectorDrawing::originChanged);
}

void VectorDrawing::setScaleX(qreal scale)
{
    if (isFinite(scale))
        assign(m_scaleX, scale, &VectorDrawing::scaleXChanged);
}

void VectorDrawing::setScaleY(qreal scale)
{
    if (isFinite(scale))
        assign(m_scaleY, scale, &VectorDrawing::scaleYChanged);
}

void VectorDrawing::repaint()
{
    m_dirty = true;
    if (isVisible())
        update();
}

void VectorDrawing::requestPaint()
{
    m_paintRequested = true;
    if (isVisible())
        polish();
}

void VectorDrawing::updatePolish()
{
    if (!m_paintRequested || !isVisible())
        return;
    m_paintRequested = false;
    emit aboutToPaint();
}

void VectorDrawing::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged && value.boolValue) {
        if (m_paintRequested)
            polish();
        if (m_dirty)
            update();
    } else if (change == ItemAntialiasingHasChanged) {
        repaint();
    } else if (change == ItemDevicePixelRatioHasChanged) {
        repaint();
    }
}

void VectorDrawing::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        repaint();
}

void VectorDrawing::releaseResources()
{
    // The window's scene graph goes; the next one gets a new picture.
    m_dirty = true;
}

QSGNode *VectorDrawing::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<DrawingNode *>(oldNode);
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1;
    const QSize pixels = CanvasPicture::pixelSize(size(), ratio);
    if (pixels.isEmpty() || !window()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = new DrawingNode(window());
        m_dirty = true;
    }
    // Hidden, the picture keeps what it showed; it is painted once shown again.
    if (m_dirty && isVisible()) {
        // Like a Canvas's, the picture has the item's size rounded to whole pixels, and is
        // stretched over the item. At a size of whole pixels, only the part with something in
        // it is painted, and shown where it is: the same pixels, in a smaller picture.
        const QRect whole(QPoint(0, 0), pixels);
        const QRect part = CanvasPicture::unstretched(pixels, size(), ratio)
                               ? paintedPart(ratio) & whole
                               : whole;
        if (part.isEmpty()) {
            node->setPicture(nullptr, {});
        } else {
            QImage picture(part.size(), QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            {
                QPainter painter(&picture);
                painter.translate(-QPointF(part.topLeft()) / ratio);
                paint(&painter);
            }
            const QRectF shown = part == whole
                                     ? boundingRect()
                                     : QRectF(QPointF(part.topLeft()) / ratio, QSizeF(part.size()) / ratio);
            // The texture takes the picture; none is kept here.
            node->setPicture(window()->createTextureFromImage(picture), shown);
        }
        m_dirty = false;
        // Painted on the scene graph's thread; whoever listens hears it on theirs.
        emit painted();
    }
    node->setFiltering(QQuickItem::smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    return node;
}

QRect VectorDrawing::paintedPart(qreal ratio) const
{
    if (m_scaleX == 0 || m_scaleY == 0)
        return {};
    QTransform toPixels;
    toPixels.scale(ratio, ratio);
    toPixels.translate(m_origin.x(), m_origin.y());
    toPixels.scale(m_scaleX, m_scaleY);
    const qreal widthToPixels = std::max(std::abs(m_scaleX), std::abs(m_scaleY)) * ratio;
    QRectF part;
    for (const Shape &shape : m_shapes) {
        if (shape.alpha <= 0 || (!shape.fill && !shape.stroke) || shape.path.isEmpty())
            continue;
        // How far a stroke reaches beyond its path: half its width, more at a square cap or a
        // mitred corner; and a pixel or two of antialiasing.
        qreal reach = 2;
        if (shape.stroke) {
            const qreal half = shape.pen.widthF() * widthToPixels / 2;
            qreal factor = shape.pen.capStyle() == Qt::SquareCap ? M_SQRT2 : 1;
            if (shape.pen.joinStyle() == Qt::MiterJoin)
                factor = std::max(factor, shape.pen.miterLimit());
            reach += half * factor;
        }
        part |= toPixels.mapRect(shape.path.controlPointRect()).adjusted(-reach, -reach, reach, reach);
    }
    return part.toAlignedRect();
}

void VectorDrawing::paint(QPainter *painter) const
{
    painter->setRenderHint(QPainter::Antialiasing, antialiasing());
    if (m_scaleX != 0 && m_scaleY != 0) {
        painter->translate(m_origin);
        painter->scale(m_scaleX, m_scaleY);
        for (const Shape &shape : m_shapes) {
            painter->setOpacity(shape.alpha);
            if (shape.fill)
                painter->fillPath(shape.path, *shape.fill);
            if (shape.stroke)
                painter->strokePath(shape.path, shape.pen);
        }
    }
}
