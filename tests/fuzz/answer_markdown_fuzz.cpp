// An assistant's answer as the answer view shows it: split into blocks by
// direction, each block's Markdown laid out, measured and painted, with its
// quote panels and list markers.
//
// Properties: every block is laid out and painted without fault; heights are
// not negative and a narrower block is never shorter; markers and panels lie
// within the laid-out document.

#include "fuzz_support.h"
#include "widgets/scholarly_answer.h"

#include <QImage>
#include <QPainter>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication(Fuzz::AppKind::widgets);
    Fuzz::Services services;
    const QString text = Fuzz::text(Fuzz::bytes(data, size));
    ScholarlyAnswer answer(text, QColor(20, 20, 20), QColor(110, 110, 110));
    for (ScholarlyAnswerBlock *block : answer.blocks()) {
        const int narrow = block->heightForWidth(240);
        const int wide = block->heightForWidth(720);
        FUZZ_CHECK(wide >= 0 && narrow + 1 >= wide, QStringLiteral("%1 %2").arg(narrow).arg(wide));
        block->minimumSizeHint();
        const QSize hint = block->sizeHint();
        FUZZ_CHECK(hint.width() > 0 && hint.height() >= 0, QString());
        block->resize(240, std::min(narrow, 4000));
        for (const ScholarlyAnswerBlock::ListMarker &marker : block->listMarkers())
            FUZZ_CHECK(marker.origin.y() >= 0, marker.text);
        for (const QRectF &panel : block->quotePanels())
            FUZZ_CHECK(panel.top() >= -1 && panel.height() >= 0, QString());
        QImage image(block->size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        block->render(&image);
    }
    return 0;
}
