#include "widgets/legal_links.h"

#include "services/telemetry_service.h"
#include "models/legal_document.h"
#include "widgets/legal_document_sheet.h"

QList<LegalLinks::Section> LegalLinks::guidelineSections()
{
    const LegalDocumentContent content = LocalizedLegal::resolve(LegalDocumentId::guideline);
    QList<Section> sections;
    sections.reserve(content.sections.size());
    for (const LegalSection &s : content.sections)
        sections.append({s.id, s.title, LocalizedLegal::displayBody(s.body)});
    return sections;
}

void LegalLinks::open(QWidget *context, Document document)
{
    LegalDocumentId id = LegalDocumentId::terms;
    switch (document) {
    case Document::terms:
        id = LegalDocumentId::terms;
        break;
    case Document::privacy:
        id = LegalDocumentId::privacy;
        break;
    case Document::guideline:
        id = LegalDocumentId::guideline;
        break;
    case Document::contact:
        id = LegalDocumentId::contact;
        break;
    }
    zq::runDetached(LegalDocumentSheet::open(context, id));
}
