#pragma once

#include <QList>
#include <QString>

class QWidget;

// The settings page's and dashboard's way to the built-in legal documents.
// A thin seam: the documents and their sheet live with the launch screens.
namespace LegalLinks {

enum class Document { terms, privacy, guideline, contact };

struct Section {
    QString id;
    QString title;
    QString body;
};

// The AI-use guideline's sections in the interface language, in order.
QList<Section> guidelineSections();

// Opens one document over context's window.
void open(QWidget *context, Document document);

} // namespace LegalLinks
