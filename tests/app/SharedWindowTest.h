#pragma once

// The test functions of one program that share one window (SharedEditor):
// the program's look applied once, the window reset after every function,
// which fails in its own clean-up when the reset cannot bring back what
// every function starts from, and the window let go at the end. A test
// class derives from it and adds its functions; it is a source of each test
// that uses it, so that its slots are known to Qt Test.

#include "app/AppLook.h"

#include "MainWindowFixture.h"

#include <QByteArray>
#include <QObject>
#include <QTest>

class SharedWindowTest : public QObject
{
    Q_OBJECT

protected:
    // firmware: the firmware file the shared window's bundle holds.
    explicit SharedWindowTest(const QByteArray &firmware = QByteArray())
        : shared(firmware)
    {}

    SharedEditor shared;

private slots:
    void initTestCase() { AppLook::apply(); }
    void cleanup()
    {
        shared.reset();
        QVERIFY2(shared.startState().isEmpty(), qPrintable(shared.startState()));
    }
    void cleanupTestCase() { shared.release(); }
};
