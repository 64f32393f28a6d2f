#include "widgets/height_caching_column.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace {

// Text-like: as tall as its area needs at a width.
class AreaBox : public QWidget {
public:
    explicit AreaBox(int area, QWidget *parent = nullptr) : QWidget(parent), m_area(area)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    void setArea(int area)
    {
        m_area = area;
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(std::ceil(double(m_area) / std::max(1, width))); }
    QSize sizeHint() const override { return QSize(200, heightForWidth(200)); }

private:
    int m_area;
};

// The same column twice: once caching its heights, once a plain box layout.
struct Column {
    QWidget host;
    QVBoxLayout *layout;
    QList<AreaBox *> boxes;
    QWidget *group = nullptr;
    AreaBox *inGroup = nullptr;

    explicit Column(bool caching)
    {
        layout = caching ? new HeightCachingColumn(&host) : new QVBoxLayout(&host);
        for (int area : {30000, 64000, 9000})
            add(area);
        // A group of its own, as the answer's blocks come in groups.
        group = new QWidget(&host);
        QVBoxLayout *inner = caching ? new HeightCachingColumn(group) : new QVBoxLayout(group);
        inner->setContentsMargins(0, 0, 0, 0);
        inGroup = new AreaBox(20000, group);
        inner->addWidget(inGroup);
        layout->addWidget(group);
    }
    void add(int area)
    {
        boxes << new AreaBox(area, &host);
        layout->addWidget(boxes.last());
    }
};

} // namespace

class HeightCachingColumnTest : public QObject {
    Q_OBJECT

private slots:
    // Heights asked at several widths, then a change, then the same widths
    // again: the caching column answers as a plain one would.
    void followsEveryChange_data()
    {
        QTest::addColumn<std::function<void(Column &)>>("change");
        QTest::newRow("nothing") << std::function<void(Column &)>([](Column &) {});
        QTest::newRow("an item grows") << std::function<void(Column &)>([](Column &c) { c.boxes[1]->setArea(150000); });
        QTest::newRow("an item added") << std::function<void(Column &)>([](Column &c) {
            c.add(45000);
            c.boxes.last()->show(); // made after its window was shown
        });
        QTest::newRow("an item hidden") << std::function<void(Column &)>([](Column &c) { c.boxes[0]->hide(); });
        QTest::newRow("spacing") << std::function<void(Column &)>([](Column &c) { c.layout->setSpacing(17); });
        QTest::newRow("margins") << std::function<void(Column &)>([](Column &c) {
            c.layout->setContentsMargins(5, 9, 5, 23);
        });
        QTest::newRow("an item of a group grows") << std::function<void(Column &)>([](Column &c) {
            c.inGroup->setArea(90000);
        });
    }
    void followsEveryChange()
    {
        QFETCH(std::function<void(Column &)>, change);
        Column caching(true);
        Column plain(false);
        const QList<int> widths{300, 480, 680, 300, 913};
        for (Column *c : {&caching, &plain}) {
            c->host.resize(680, 2000);
            c->host.show();
        }
        QVERIFY(QTest::qWaitForWindowExposed(&caching.host));
        for (int width : widths)
            QCOMPARE(caching.layout->heightForWidth(width), plain.layout->heightForWidth(width));
        change(caching);
        change(plain);
        // What a change posted (a group laying itself out again) is handled
        // first, as it would be before the next layout pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (int width : widths) {
            QCOMPARE(caching.layout->heightForWidth(width), plain.layout->heightForWidth(width));
            QCOMPARE(caching.layout->minimumHeightForWidth(width), plain.layout->minimumHeightForWidth(width));
            QCOMPARE(caching.layout->totalHeightForWidth(width), plain.layout->totalHeightForWidth(width));
        }
    }
};

QTEST_MAIN(HeightCachingColumnTest)
#include "height_caching_column_test.moc"
