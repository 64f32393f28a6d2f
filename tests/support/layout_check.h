#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <functional>

class QWidget;

// Finds what a laid-out widget tree fails to hold: every visible widget
// smaller than its minimum (or shorter than its height for its width), every
// text that was elided or clipped where nothing asked for it, every child
// reaching outside its parent (scrolling directions of a scroll area's
// viewport excepted), and every text whose contrast with what lies under it
// is too low to read. One readable line per problem.
//
// Painted text: a widget that draws its own text tells the check what it left
// out through a property named "zqTextCut" (QString; empty when the text shows
// whole or is cut only where asked, as at a line limit). Declare it as
// Q_PROPERTY(QString zqTextCut READ ...) computed at the current size (ZQText,
// ZQButton, ZQChipButton, the navigation bar and rail, SnackBarMessage do), or
// set it as a dynamic property in paintEvent: the check paints the tree first.
//
// Contrast: a text needs 4.5:1 against what lies under it, 3:1 from 18 px or
// from 14 px bold. The colour and face of a text come from the view
// ("zqTextRuns", see core/design/zq_text_runs.h; QLabel, QAbstractButton and
// QLineEdit are read from their palette and font); what lies under it is read
// from the painted tree: the colour most of its area shows. Text under a
// view painted above it (a sheet, a barrier), text of a disabled view and
// text inside a running fade or slide are not measured.
namespace LayoutCheck {

// The contrast ratio of two colours (1 to 21); alpha is ignored.
double contrastRatio(const QColor &a, const QColor &b);
// The least contrast a text in this face needs.
double requiredContrast(const QFont &font);

// Problems of root and everything visible inside it, after pending layouts ran.
QStringList problems(QWidget *root);

// Builds a widget (parented to host) in a themed host of the given size, in
// language "id", "en" or "ar" (right to left) and a light or dark theme,
// shows it, lets the layouts settle and checks it. Every line starts with
// "[ar dark 600x900]". The interface language goes back to what it was.
using Builder = std::function<QWidget *(QWidget *host)>;
QStringList check(const Builder &build, const QString &language, bool dark, QSize size,
                  QImage *picture = nullptr);

// The sizes every screen is checked at: narrow, middle and wide.
QList<QSize> standardSizes();

// check() in Indonesian, English and Arabic, light and dark, at each size.
QStringList inEveryLanguage(const Builder &build, const QList<QSize> &sizes = standardSizes());

} // namespace LayoutCheck

// Fails the test with the list of problems when it is not empty:
//   ZQ_VERIFY_LAYOUT(LayoutCheck::problems(widget));
//   ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage([](QWidget *host) { return new MyScreen(host); }));
#define ZQ_VERIFY_LAYOUT(problemList)                                                                    \
    do {                                                                                                 \
        const QStringList zqLayoutProblems_ = (problemList);                                             \
        QVERIFY2(zqLayoutProblems_.isEmpty(), qPrintable(zqLayoutProblems_.join(QLatin1Char('\n'))));   \
    } while (false)
