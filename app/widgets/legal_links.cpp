#include "widgets/legal_links.h"

#include <QDebug>

// Until the legal documents land, the guideline has no sections (the
// dashboard's guideline tile hides itself) and opening a document only logs.
QList<LegalLinks::Section> LegalLinks::guidelineSections()
{
    return {};
}

void LegalLinks::open(QWidget *, Document document)
{
    qWarning() << "[LegalLinks] Legal document not available yet:" << int(document);
}
