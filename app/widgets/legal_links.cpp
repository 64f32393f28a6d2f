/*
 * Supplies the guideline's sections with their bodies converted for display, and opens a
 * document's sheet as a detached task, so the caller does not wait.
 */
#include "widgets/legal_links.h"

#include "base/detached.h"
#include "services/telemetry_service.h"
#include "widgets/legal_document_sheet.h"

QList<LegalLinks::Section> LegalLinks::guidelineSections()
{
    QList<Section> sections = LocalizedLegal::resolve(LegalDocumentId::guideline).sections;
    for (Section &s : sections)
        s.body = LocalizedLegal::displayBody(s.body);
    return sections;
}

void LegalLinks::open(QWidget *context, Document document)
{
    zq::runDetached(LegalDocumentSheet::open(context, document));
}
