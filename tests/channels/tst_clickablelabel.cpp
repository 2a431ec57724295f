/*
 * Checks that a ClickableLabel stays silent on a single click and reports a double click once.
 */
#include <QtTest>

#include "channels/clickablelabel.h"

class TestClickableLabel : public QObject
{
    Q_OBJECT
private slots:
    void reportsDoubleClicksOnly();
};

void TestClickableLabel::reportsDoubleClicksOnly()
{
    ClickableLabel label;
    label.setText(QStringLiteral("logo"));
    label.show();
    // The spy records only what is emitted after it is connected, so it precedes both clicks.
    QSignalSpy clicked(&label, &ClickableLabel::doubleClicked);
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(clicked.count(), 0);
    QTest::mouseDClick(&label, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
}

QTEST_MAIN(TestClickableLabel)
#include "tst_clickablelabel.moc"
