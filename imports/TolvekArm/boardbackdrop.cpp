#include "boardbackdrop.h"

#include "canvaspicture.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGOpacityNode>
#include <QSGTexture>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using PaintFn = std::function<void(QPainter &)>;

// Holds the textures that several strips share. It is the root's last child, so the strips
// that show them are deleted before them.
class TextureHolder : public QSGNode
{
public:
    std::vector<std::unique_ptr<QSGTexture>> textures;
};

// Builds the strips of one layer: each one a cut of the layer's full image, shown where the
// image would be.
class Cutter
{
public:
    Cutter(QQuickWindow *window, QSGNode *parent, TextureHolder *holder, PaintFn paint,
           QSize image, QSizeF size, qreal dpr, bool antialiasing, bool smooth)
        : m_window(window), m_parent(parent), m_holder(holder), m_paint(std::move(paint)),
          m_image(image), m_scale(size.width() / image.width(), size.height() / image.height()),
          m_dpr(dpr), m_antialiasing(antialiasing), m_smooth(smooth)
    {
    }

    // The image's pixels in `cut`, with the rectangles in `clear` made transparent.
    QSGTexture *texture(const QRect &cut, const std::vector<QRect> &clear = {})
    {
        QImage image = full().copy(cut);
        if (!clear.empty()) {
            QPainter eraser(&image);
            eraser.setCompositionMode(QPainter::CompositionMode_Clear);
            for (const QRect &r : clear)
                eraser.fillRect(r.translated(-cut.topLeft()), Qt::transparent);
        }
        image.setDevicePixelRatio(1);
        // A texture of its own, as a Canvas has: small pieces would otherwise go into the
        // window's texture atlas, which is made, at a size of the whole window, for them alone.
        QSGTexture *texture = m_window->createTextureFromImage(image);
        m_holder->textures.emplace_back(texture);
        return texture;
    }

    // Shows the image's pixels in `shown` from `texture`, which holds the image's cut at `cut`.
    void show(QSGTexture *texture, const QRect &cut, const QRect &shown)
    {
        show(texture, cut, shown, shown);
    }

    // Shows the pixels `source` of the image's cut at `cut` (in `texture`) at the image's `shown`.
    void show(QSGTexture *texture, const QRect &cut, const QRect &source, const QRect &shown)
    {
        QSGImageNode *node = m_window->createImageNode();
        node->setTexture(texture);
        node->setOwnsTexture(false);
        node->setFiltering(m_smooth ? QSGTexture::Linear : QSGTexture::Nearest);
        node->setSourceRect(QRectF(source.translated(-cut.topLeft())));
        node->setRect(QRectF(shown.x() * m_scale.width(), shown.y() * m_scale.height(),
                             shown.width() * m_scale.width(), shown.height() * m_scale.height()));
        m_parent->appendChildNode(node);
    }

    // Whether the image's `count` rows from `row` are those from `like`.
    bool sameRows(int row, int like, int count)
    {
        const QImage &image = full();
        const auto bytes = size_t(image.width()) * sizeof(QRgb);
        for (int i = 0; i < count; ++i) {
            if (std::memcmp(image.constScanLine(row + i), image.constScanLine(like + i), bytes) != 0)
                return false;
        }
        return true;
    }

    // Whether the image is transparent all over `rect`.
    bool clearWithin(const QRect &rect)
    {
        const QImage &image = full();
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            if (std::any_of(line + rect.left(), line + rect.right() + 1,
                            [](QRgb pixel) { return pixel != 0; }))
                return false;
        }
        return true;
    }

    // Frees the whole image once every strip is cut.
    void finish() { m_full = QImage(); }

private:
    // The whole image, painted as a Canvas paints it; only while the strips are cut. (Painted
    // into a strip alone, a dashed stroke comes out otherwise: the stroker clips the path to the
    // image and starts its dashes over.)
    const QImage &full()
    {
        if (m_full.isNull()) {
            m_full = QImage(m_image, QImage::Format_ARGB32_Premultiplied);
            m_full.setDevicePixelRatio(m_dpr);
            m_full.fill(0);
            QPainter painter(&m_full);
            painter.setRenderHint(QPainter::Antialiasing, m_antialiasing);
            m_paint(painter);
            painter.end();
            m_full.setDevicePixelRatio(1);
        }
        return m_full;
    }

    QImage m_full;
    QQuickWindow *m_window;
    QSGNode *m_parent;
    TextureHolder *m_holder;
    PaintFn m_paint;
    QSize m_image;
    QSizeF m_scale;
    qreal m_dpr;
    bool m_antialiasing;
    bool m_smooth;
};

QPen boardPen(const QColor &color)
{
    // The pen of a 2D context after reset() and lineWidth = 1: flat caps, miter joins.
    QPen pen(QBrush(color), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

} // namespace

BoardBackdrop::BoardBackdrop(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    // As a Canvas: its strokes are antialiased unless told otherwise.
    setAntialiasing(true);
}

void BoardBackdrop::setGridColor(const QColor &color)
{
    if (m_gridColor == color)
        return;
    m_gridColor = color;
    update();
    emit gridColorChanged();
}

void BoardBackdrop::setFrameColor(const QColor &color)
{
    if (m_frameColor == color)
        return;
    m_frameColor = color;
    update();
    emit frameColorChanged();
}

void BoardBackdrop::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *BoardBackdrop::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    QQuickWindow *win = window();
    const qreal dpr = win->effectiveDevicePixelRatio();
    const Built want{size(), dpr, m_gridColor, m_frameColor, antialiasing(), smooth()};
    if (oldNode && want == m_built)
        return oldNode;
    delete oldNode;
    m_built = want;

    // The image a Canvas of this size paints on, shown stretched over the exact size.
    const QSize image = CanvasPicture::pixelSize(size(), dpr);
    if (image.isEmpty())
        return nullptr;
    const int iw = image.width();
    const int ih = image.height();
    const qreal w = width();
    const qreal h = height();
    const QRect whole(QPoint(0, 0), image);
    // Shown pixel for pixel, a strip needs none of its neighbours. Stretched by a fraction of a
    // pixel, every shown pixel filters its neighbours in the image, so each layer is then the
    // whole image, as the Canvas had it.
    const bool exact = CanvasPicture::unstretched(image, size(), dpr);
    const qreal period = gridStep * dpr;

    auto *root = new QSGNode;
    auto *holder = new TextureHolder;
    auto *grid = new QSGOpacityNode;
    grid->setOpacity(gridOpacity);
    root->appendChildNode(grid);

    // The grid: one stroked path, so that a crossing is painted once.
    const QColor gridColor = m_gridColor;
    Cutter gridCut(win, grid, holder,
                   [gridColor, w, h](QPainter &p) {
                       QPainterPath path;
                       for (int x = gridStep; x < w; x += gridStep) {
                           path.moveTo(x + 0.5, 0);
                           path.lineTo(x + 0.5, h);
                       }
                       for (int y = gridStep; y < h; y += gridStep) {
                           path.moveTo(0, y + 0.5);
                           path.lineTo(w, y + 0.5);
                       }
                       p.strokePath(path, boardPen(gridColor));
                   },
                   image, size(), dpr, antialiasing(), smooth());
    if (!exact) {
        gridCut.show(gridCut.texture(whole), whole, whole);
    } else {
        // Bands of a few grid rows, top to bottom. Away from the top, a band looks like the one
        // before it (checked pixel by pixel), so they share one texture.
        const int bandHeight = std::max(1, int(std::ceil(bandRows * period)));
        QSGTexture *shared = nullptr;
        QRect sharedCut;
        for (int top = 0; top < ih; top += bandHeight) {
            const QRect band(0, top, iw, std::min(bandHeight, ih - top));
            if (shared && gridCut.sameRows(band.y(), sharedCut.y(), band.height())) {
                gridCut.show(shared, sharedCut, band.translated(0, sharedCut.y() - band.y()),
                             band);
                continue;
            }
            shared = gridCut.texture(band);
            sharedCut = band;
            gridCut.show(shared, band, band, band);
        }
    }
    gridCut.finish();

    // The frame: the dashed rectangle as one path, so the dashes run on around the corners.
    const QColor frameColor = m_frameColor;
    Cutter frameCut(win, root, holder,
                    [frameColor, w, h](QPainter &p) {
                        QPen pen = boardPen(frameColor);
                        pen.setDashPattern({dash, gap});
                        QPainterPath path;
                        path.addRect(0.5, 0.5, w - 1, h - 1);
                        p.strokePath(path, pen);
                    },
                    image, size(), dpr, antialiasing(), smooth());
    // Its sides lie in a band this thick along each edge (checked: nothing inside it).
    const int band = int(std::ceil(dpr)) + 1;
    if (!exact || iw <= 2 * band || ih <= 2 * band
        || !frameCut.clearWithin(whole.adjusted(band, band, -band, -band))) {
        frameCut.show(frameCut.texture(whole), whole, whole);
    } else {
        for (const QRect &side :
             {QRect(0, 0, iw, band), QRect(0, ih - band, iw, band),
              QRect(0, band, band, ih - 2 * band), QRect(iw - band, band, band, ih - 2 * band)})
            frameCut.show(frameCut.texture(side), side, side);
    }
    frameCut.finish();

    root->appendChildNode(holder);
    return root;
}
