// The clock and the timers that run on it: a manual clock fires its timers when advanced, and
// only then; the system clock's timers are real timers.
#include "clock.h"
#include "clocktimer.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestClock : public QObject
{
    Q_OBJECT

private slots:
    void manualClockMovesOnlyWhenAdvanced()
    {
        ManualClock clock(1000, 5000);
        QCOMPARE(clock.now(), 1000);
        QCOMPARE(clock.wallNow(), 5000);
        QVERIFY(!clock.runsByItself());
        clock.advance(250);
        QCOMPARE(clock.now(), 1250);
        QCOMPARE(clock.wallNow(), 5250);
        clock.advance(-100); // never back
        QCOMPARE(clock.now(), 1250);
        clock.setWallNow(100);
        QCOMPARE(clock.wallNow(), 100);
        QCOMPARE(clock.now(), 1250);
        QVERIFY(Clock::system().runsByItself());
        QVERIFY(Clock::system().now() <= Clock::system().now());
    }

    void singleShotFiresOnceWhenItsTimeHasCome()
    {
        ManualClock clock;
        ClockTimer timer;
        timer.setClock(clock);
        timer.setSingleShot(true);
        timer.setInterval(3000);
        QSignalSpy fired(&timer, &ClockTimer::timeout);
        clock.advance(5000); // not started: nothing
        QCOMPARE(fired.size(), 0);
        timer.start();
        QVERIFY(timer.isActive());
        clock.advance(2999);
        QCOMPARE(fired.size(), 0);
        clock.advance(1);
        QCOMPARE(fired.size(), 1);
        QVERIFY(!timer.isActive());
        clock.advance(10000);
        QCOMPARE(fired.size(), 1);
        // A restart counts from then.
        timer.start();
        clock.advance(2000);
        timer.start();
        clock.advance(2000);
        QCOMPARE(fired.size(), 1);
        clock.advance(1000);
        QCOMPARE(fired.size(), 2);
        timer.start();
        timer.stop();
        clock.advance(5000);
        QCOMPARE(fired.size(), 2);
    }

    // A repeating timer fires once per advance that reaches its time, however far, and counts
    // its next time from then: a frame timer draws the newest frame only.
    void repeatingFiresOncePerAdvance()
    {
        ManualClock clock;
        ClockTimer timer;
        timer.setClock(clock);
        timer.setInterval(16);
        QSignalSpy fired(&timer, &ClockTimer::timeout);
        timer.start();
        clock.advance(1000);
        QCOMPARE(fired.size(), 1);
        QVERIFY(timer.isActive());
        clock.advance(15);
        QCOMPARE(fired.size(), 1);
        clock.advance(1);
        QCOMPARE(fired.size(), 2);
        timer.stop();
        clock.advance(1000);
        QCOMPARE(fired.size(), 2);
    }

    void aRunningTimerMovesToAnotherClock()
    {
        ManualClock first;
        ManualClock second(50000);
        ClockTimer timer;
        timer.setClock(first);
        timer.setSingleShot(true);
        timer.setInterval(100);
        QSignalSpy fired(&timer, &ClockTimer::timeout);
        timer.start();
        timer.setClock(second);
        QVERIFY(timer.isActive());
        first.advance(1000);
        QCOMPARE(fired.size(), 0);
        second.advance(100);
        QCOMPARE(fired.size(), 1);
    }

    // A timer that fires may stop, start or delete another one; a deleted timer hears nothing.
    void timersChangeEachOtherWhileFiring()
    {
        ManualClock clock;
        auto a = std::make_unique<ClockTimer>();
        auto b = std::make_unique<ClockTimer>();
        for (ClockTimer *timer : {a.get(), b.get()}) {
            timer->setClock(clock);
            timer->setSingleShot(true);
            timer->setInterval(10);
        }
        int bFired = 0;
        connect(a.get(), &ClockTimer::timeout, this, [&] { b.reset(); });
        connect(b.get(), &ClockTimer::timeout, this, [&] { ++bFired; });
        a->start();
        b->start();
        clock.advance(10);
        QVERIFY(!b);
        QCOMPARE(bFired, 0);
        a.reset();
        clock.advance(10);
    }

    void onTheSystemClockItIsARealTimer()
    {
        ClockTimer timer;
        timer.setSingleShot(true);
        timer.setInterval(1);
        QSignalSpy fired(&timer, &ClockTimer::timeout);
        timer.start();
        QVERIFY(fired.wait());
        QCOMPARE(fired.size(), 1);
        QVERIFY(!timer.isActive());
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "test_clock.moc"
