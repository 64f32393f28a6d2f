#pragma once

#include "core/design/zq_text_style.h"

#include <QFont>
#include <QList>
#include <QString>

// One styled run of a slide text.
struct RichRun {
    QString text;
    ZQTextStyle style;
    bool italic = false;

    QFont font(const QFont &base = QFont()) const;
    bool operator==(const RichRun &) const = default;
};

// The styled runs of a slide text: "***x***" bold italic, "**x**" bold and
// "*x*" italic (nesting: a bold span may hold an italic one), and every run of
// Arabic script in arStyle with the weight around it, never italic. A lone
// asterisk stays as it is. An empty text gives no runs.
QList<RichRun> richSpans(const QString &text, const ZQTextStyle &style, const ZQTextStyle &arStyle);

// The text of the runs, without their markers.
QString richPlainText(const QList<RichRun> &runs);
