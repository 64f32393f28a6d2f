#pragma once

#include "models/legal_document.h"

#include <QList>

class QWidget;

// The settings page's and dashboard's way to the built-in legal documents.
// A thin seam: the documents and their sheet live with the launch screens.
namespace LegalLinks {

using Document = LegalDocumentId;
using Section = LegalSection;

// The AI-use guideline's sections in the interface language, in order, their
// bodies as shown.
QList<Section> guidelineSections();

// Opens one document over context's window.
void open(QWidget *context, Document document);

} // namespace LegalLinks
