#include "ui/controls/chart_support.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

using ui::BackgroundCache;

class ChartSupportTest : public QObject {
  Q_OBJECT

 private slots:
  void RestartDrawsTheWidgetsSizeAtItsPixelRatio() {
    QWidget chart;
    chart.resize(101, 57);
    BackgroundCache cache;
    QVERIFY(cache.IsNull());
    QVERIFY(!cache.Fits(chart));

    const QColor fill(20, 20, 20);
    const QPixmap& pixmap = cache.Restart(chart, fill);
    const qreal dpr = chart.devicePixelRatioF();
    QCOMPARE(dpr, 1.5);
    QCOMPARE(pixmap.devicePixelRatio(), dpr);
    QCOMPARE(pixmap.size(), (QSizeF(101, 57) * dpr).toSize());
    QCOMPARE(pixmap.deviceIndependentSize().toSize(), QSize(101, 57));
    const QImage image = pixmap.toImage();
    // Every device pixel filled, the last row and column too.
    QCOMPARE(image.pixelColor(0, 0), fill);
    QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1), fill);
    QVERIFY(cache.Fits(chart));
  }

  void ANewSizeOrAClearNeedsANewDrawing() {
    QWidget chart;
    chart.resize(200, 100);
    BackgroundCache cache;
    cache.Restart(chart, Qt::black);
    QVERIFY(cache.Fits(chart));
    chart.resize(200, 101);
    QVERIFY(!cache.Fits(chart));
    cache.Restart(chart, Qt::black);
    QVERIFY(cache.Fits(chart));
    cache.Clear();
    QVERIFY(cache.IsNull());
    QVERIFY(!cache.Fits(chart));
  }
};

// At a ratio of 1.5 a widget's size in device pixels is rounded: the pixmap
// must still be filled to its last row and column.
int main(int argc, char** argv) {
  qputenv("QT_SCALE_FACTOR", "1.5");
  QApplication app(argc, argv);
  ChartSupportTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "chart_support_test.moc"
