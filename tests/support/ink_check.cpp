#include "ink_check.h"

#include "widgets/scholarly_answer.h"

#include <QImage>
#include <QPainter>
#include <QTextDocument>

namespace {
int inkPixels(QTextDocument *document, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        document->drawContents(&painter, QRectF(0, 0, width, height));
    }
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ink += qAlpha(line[x]) > 0 ? 1 : 0;
    }
    return ink;
}
} // namespace

int inkCutOffBelow(const ScholarlyAnswerBlock *block)
{
    QTextDocument *document = block->document();
    const int width = block->width();
    return inkPixels(document, width, 3 * block->height()) - inkPixels(document, width, block->height());
}
