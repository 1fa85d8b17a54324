// Closing the window, by its close button or File > Quit (Ctrl+Q), with
// presets that hold unsaved edits: the question it puts (above the tool
// windows), what each answer does to the edits, the library file and the
// window, and the message a save that fails leaves.

#include "app/AppLook.h"
#include "app/AppStyle.h"

#include "MainWindowFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <functional>

namespace {

// Answers the question the window puts, once it is up, and tells whether
// one was put.
class Answerer
{
public:
    explicit Answerer(std::function<void(QMessageBox *)> answer)
    {
        QTimer::singleShot(0, [this, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QLatin1String("unsavedWorkQuestion"))
                return;
            asked = true;
            text = box->text();
            answer(box);
        });
    }
    bool asked = false;
    QString text;
};

void pressKey(QMessageBox *box, Qt::Key key)
{
    QTest::keyClick(box, key);
}

// Where a question or message stands once shown: above the tool windows,
// the active window, with the keyboard on the given button.
struct Standing
{
    bool onTop = false;
    bool active = false;
    bool focusOnButton = false;
};

Standing standingOf(QMessageBox *box, QAbstractButton *button)
{
    if (!QTest::qWaitFor([box] { return box->isActiveWindow(); }, 2000))
        return {};
    return {box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), box->isActiveWindow(),
            QApplication::focusWidget() == button && button->isVisible()};
}

// The message a write that failed left open, if any.
QMessageBox *failureMessage(QWidget *window)
{
    auto *box = window->findChild<QMessageBox *>(QStringLiteral("saveFailedMessage"));
    return box && box->isVisible() ? box : nullptr;
}

QString savedName(MainWindowProbe &p, const char *preset)
{
    return p.library().savedLibrary.value(preset).toMap().value("4_key_name").toString();
}

void renameKey4(MainWindowProbe &p, const QString &name)
{
    QLineEdit *field = p.keys().at(3)->boxForm().keyName;
    field->clear();
    QTest::keyClicks(field, name);
}

} // namespace

class TestWindowClose : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AppLook::apply(); }

    void nothingIsAskedWhenNothingIsUnsaved()
    {
        Editor editor;
        editor.start();
        Answerer answerer([](QMessageBox *box) { pressKey(box, Qt::Key_Escape); });
        QVERIFY(editor.window->close());
        QCoreApplication::processEvents();
        QVERIFY(!answerer.asked);
        QVERIFY(!editor.window->isVisible());
    }

    // Return saves (every unsaved preset, the current one and one left
    // with edits), Escape keeps the window and the edits, Discard closes
    // and leaves the file as it was.
    void eachAnswerDoesWhatItSays_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Return saves") << int(QMessageBox::Save) << true << true;
        QTest::newRow("Escape cancels") << int(QMessageBox::Cancel) << false << false;
        QTest::newRow("Discard") << int(QMessageBox::Discard) << true << false;
    }
    void eachAnswerDoesWhatItSays()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        const QString before = savedName(p, "Preset_000");
        renameKey4(p, QStringLiteral("FOUR"));
        // Preset 0 keeps its edit while preset 1 is current and edited.
        p.ui().presetmenu->setCurrentIndex(1);
        editor.settle();
        renameKey4(p, QStringLiteral("ONE"));

        Answerer answerer([answer](QMessageBox *box) {
            if (answer == QMessageBox::Save)
                pressKey(box, Qt::Key_Return);
            else if (answer == QMessageBox::Cancel)
                pressKey(box, Qt::Key_Escape);
            else
                box->button(QMessageBox::Discard)->click();
        });
        QCOMPARE(editor.window->close(), closed);
        QVERIFY(answerer.asked);
        QCOMPARE(answerer.text,
                 QStringLiteral("Save the changes to your presets before quitting?"));
        QCOMPARE(editor.window->isVisible(), !closed);
        QCOMPARE(savedName(p, "Preset_000"), saved ? QStringLiteral("FOUR") : before);
        QCOMPARE(p.library().hasUnsavedPresets(), !saved);

        // The library file holds what was saved.
        QFile file(editor.bundle.presetsPath(QStringLiteral("hosted_trevaskoadvanced.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject onFile = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(onFile.value("Preset_001").toObject().value("4_key_name").toString() ==
                     QStringLiteral("ONE"),
                 saved);
    }

    // Saving edits that cannot reach the file keeps them, and the window.
    void aSaveThatFailsKeepsTheWindowOpen()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        renameKey4(p, QStringLiteral("FOUR"));
        // A folder where the library file goes: no write can replace it.
        const QString library =
            editor.bundle.presetsPath(QStringLiteral("hosted_trevaskoadvanced.json"));
        QVERIFY(QFile::remove(library));
        QVERIFY(QDir().mkdir(library));

        Answerer answerer([](QMessageBox *box) { pressKey(box, Qt::Key_Return); });
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^WARNING: Save: the unsaved presets"));
        QVERIFY(!editor.window->close());
        QVERIFY(answerer.asked);
        QVERIFY(editor.window->isVisible());
        QVERIFY(p.library().hasUnsavedPresets());
        QCOMPARE(p.ui().save->styleSheet(), AppStyle::saveDirty());

        // The window says so: which file, and why.
        QMessageBox *message = failureMessage(editor.window.get());
        QVERIFY(message);
        QCOMPARE(message->text(), p.library().libraryPath + QStringLiteral(" was not written."));
        QVERIFY2(message->informativeText().startsWith("It could not be opened for writing ("),
                 qPrintable(message->informativeText()));
        const Standing standing = standingOf(message, message->button(QMessageBox::Ok));
        QVERIFY(standing.onTop && standing.active && standing.focusOnButton);
        QTest::keyClick(message, Qt::Key_Return);
        QTRY_VERIFY(!failureMessage(editor.window.get()));
        QVERIFY(editor.window->isVisible());
    }

    // With tool windows open, and one of them active, the question opens
    // above them as the active window, the keyboard on Save.
    void theQuestionOpensAboveTheToolWindows()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        renameKey4(p, QStringLiteral("FOUR"));
        QWidget *setlist = editor.setlist()->setlistWindowWidget();
        p.keys().at(3)->slotOpenWindow();
        editor.setlist()->slotShowSetlist();
        setlist->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(setlist));

        Standing standing;
        Answerer answerer([&standing](QMessageBox *box) {
            standing = standingOf(box, box->button(QMessageBox::Save));
            pressKey(box, Qt::Key_Escape);
        });
        QVERIFY(!editor.window->close());
        QVERIFY(answerer.asked);
        QVERIFY(standing.onTop);
        QVERIFY(standing.active);
        QVERIFY(standing.focusOnButton);
    }

    // File > Quit and its shortcut close through the same question.
    void quitAsksTheSameQuestion()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        auto *quit = editor.window->findChild<QAction *>(QStringLiteral("quit"));
        QVERIFY(quit);
        QCOMPARE(quit->text(), QStringLiteral("Quit"));
        QCOMPARE(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QCOMPARE(quit->parent()->objectName(), QStringLiteral("FileMenu"));
        renameKey4(p, QStringLiteral("FOUR"));

        editor.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.window.get()));
        {
            Answerer answerer([](QMessageBox *box) { pressKey(box, Qt::Key_Escape); });
            QTest::keyClick(editor.window.get(), Qt::Key_Q, Qt::ControlModifier);
            QVERIFY(answerer.asked);
            QVERIFY(editor.window->isVisible());
        }
        Answerer answerer([](QMessageBox *box) { pressKey(box, Qt::Key_Return); });
        quit->trigger();
        QVERIFY(answerer.asked);
        QVERIFY(!editor.window->isVisible());
        QCOMPARE(savedName(p, "Preset_000"), QStringLiteral("FOUR"));
    }
};

QTEST_MAIN(TestWindowClose)
#include "tst_windowclose.moc"
