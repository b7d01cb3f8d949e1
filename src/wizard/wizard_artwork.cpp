#include "wizard/wizard_artwork.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// Rendered at the screen's pixel ratio so the artwork stays sharp on dense screens.
QPixmap render(const QString& resource, QSize size) {
    const qreal ratio = qApp != nullptr ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(size * ratio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

}  // namespace

QPixmap wizard_icon(int size) {
    return render(QStringLiteral(":/mervane/mervane.svg"), QSize(size, size));
}

QPixmap wizard_watermark() {
    return render(QStringLiteral(":/mervane/watermark.svg"), QSize(164, 314));
}

QPixmap wizard_header() {
    return render(QStringLiteral(":/mervane/header.svg"), QSize(49, 49));
}
