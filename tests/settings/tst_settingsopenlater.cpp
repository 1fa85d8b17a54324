// The settings window built when first opened: until then no widget exists
// and the document and the input lines serve alone; once built it shows what
// a window built at start-up shows after the same recalls, mode switches,
// edits, line values and calibration.

#include "SettingsFixture.h"

#include "settings/MidiInputLines.h"
#include "settings/TableInerface.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLabel>
#include <QQuickItem>
#include <QQuickWidget>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>

#include <optional>
#include <utility>

namespace {

QVariantMap doc(const QVariantMap &global)
{
    return {{QStringLiteral("Global"), global}};
}

// Every named widget of the window as it shows: its value or text, its
// items, whether it is enabled and whether it would be seen.
QMap<QString, QString> snapshot(QWidget *window)
{
    QMap<QString, QString> shown;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QString state = QStringLiteral("%1 %2 ").arg(widget->isEnabled()).arg(
            widget->isVisibleTo(window));
        if (auto *box = qobject_cast<QSpinBox *>(widget))
            state += QString::number(box->value());
        else if (auto *slider = qobject_cast<QAbstractSlider *>(widget))
            state += QString::number(slider->value());
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            state += QString::number(button->isChecked());
        else if (auto *menu = qobject_cast<QComboBox *>(widget)) {
            QStringList items;
            for (int i = 0; i < menu->count(); ++i)
                items.append(menu->itemText(i));
            state += QString::number(menu->currentIndex()) + items.join(QLatin1Char('|'));
        } else if (auto *label = qobject_cast<QLabel *>(widget))
            state += label->text();
        shown.insert(widget->objectName(), state);
    }
    return shown;
}

// Chooses a page by its tab, as the user does, without asking for the whole
// form.
void chooseTab(Settings &s, const char *tab)
{
    auto *button = s.findChild<QRadioButton *>(QLatin1String(tab));
    QVERIFY(button);
    button->click();
}

// How many blocks the calibration view of the window draws.
QVariant blocksOf(Settings &s)
{
    return s.calibrationTableView()->quickWidget()->rootObject()->property("blocksShown");
}

MIDIPacket packetOf(std::initializer_list<quint8> bytes)
{
    const QList<quint8> data(bytes);
    return MIDIPacket::fromBytes(data.constData(), int(data.size()));
}

} // namespace

class SettingsOpenLaterTest : public QObject
{
    Q_OBJECT

private slots:
    void openedLaterShowsWhatOneBuiltAtStartShows()
    {
        SettingsFixture f;
        f.writeDocument(doc({{"midib_settings_device", "Synth"},
                             {"midib_settings_enable", true},
                             {"midib_settings_messagetype", "CC"},
                             {"midib_settings_number", 7},
                             {"key3_settings_onthresh", 40},
                             {"global_gain", 1.5}}));
        // The later views of the same document and engine exist from the
        // start, as the main window's does; the fixture's is built at once.
        f.build();
        Settings openedMidway(*f.engine);
        Settings openedAtEnd(*f.engine);
        f.settings = std::make_unique<Settings>(*f.engine);
        Settings &early = *f.settings;
        early.form();
        f.document->slotReadSettings();
        f.document->slotRecallSettings();
        f.document->slotSetMode(QStringLiteral("hosted"));
        QVERIFY(openedMidway.findChildren<QWidget *>().isEmpty());

        f.lines().slotPopulateInputMenus({{"Synth", 1}, {"Other", 2}});
        f.lines().slotLineValue(1, 99);
        // Edits in the open window go into the document and its save.
        early.form().keySettings[0][Ui_settingsForm::OnThresh]->setValue(77);
        early.form().midiRows[2].device->setCurrentIndex(1);
        f.time.advance(SettingsDocument::kSaveDelayMs);
        // A calibration started in the open window, with the pedal's live
        // values.
        early.form().startcalibration_button->click();
        f.calibration().slotSetLiveValue(64);
        f.calibration().slotSetLiveValue(20);
        QVERIFY(!openedMidway.isWindowBuilt());
        QCOMPARE(snapshot(openedMidway.settingsWindowWidget()),
                 snapshot(early.settingsWindowWidget()));
        QCOMPARE(blocksOf(openedMidway), blocksOf(early));
        QCOMPARE(blocksOf(early).toInt(), 1);

        // The first key's tracker answers the stop: the capture failed.
        f.calibration().slotStopCalibration();
        f.calibration().slotCalibrationFailed();
        f.document->slotSetMode(QStringLiteral("standalone"));
        // A recall shows the recalled values; a line's value after it shows
        // over them.
        f.document->slotRecallSettings();
        f.lines().slotLineValue(3, 12);
        early.form().backlighting_enable->click();
        QVERIFY(!openedAtEnd.isWindowBuilt());
        const QMap<QString, QString> shown = snapshot(openedAtEnd.settingsWindowWidget());
        QCOMPARE(shown, snapshot(early.settingsWindowWidget()));
        QVERIFY(shown.value("calibrationcomplete").endsWith(QLatin1String(" FAILED")));
        QVERIFY(shown.value("midib_settings_inputvalue").endsWith(QLatin1String(" 0")));
        QVERIFY(shown.value("midid_settings_inputvalue").endsWith(QLatin1String(" 12")));
        QCOMPARE(f.lines().line(2).params().device, QStringLiteral("Synth"));
        QCOMPARE(blocksOf(openedAtEnd), blocksOf(early));
    }

    void nothingButOpeningBuildsTheWindow()
    {
        SettingsFixture f;
        Settings &s = f.start();
        f.lines().slotPopulateInputMenus({{"Synth", 1}});
        f.lines().slotLineValue(0, 5);
        f.calibration().slotSetLiveValue(3);
        f.calibration().slotLoadTableOnStartup();
        s.slotResetCalibration();
        f.document->slotSetMode(QStringLiteral("standalone"));
        f.document->slotRecallSettings();
        QVERIFY(!s.isWindowBuilt());
        QVERIFY(s.findChildren<QWidget *>().isEmpty());

        QSignalSpy built(&s, &Settings::signalWindowBuilt);
        s.slotOpenSettings();
        QCOMPARE(built.size(), 1);
        QVERIFY(s.settingsWindowWidget()->isVisible());
        QCOMPARE(built.at(0).at(0).value<QWidget *>(), s.settingsWindowWidget());
        QVERIFY(!s.form().midiinputframe->isEnabled());
        s.slotOpenSettings();
        QCOMPARE(built.size(), 1);
    }

    // Opening builds the page the window opens on; a tab's page is built
    // before it is shown, so its widgets show with it.
    void openingBuildsItsPageAndATabBuildsItsOwn()
    {
        SettingsFixture f;
        Settings &s = f.start();
        QSignalSpy windowBuilt(&s, &Settings::signalWindowBuilt);
        QSignalSpy pageBuilt(&s, &Settings::signalPageBuilt);
        s.slotOpenSettings();
        QCOMPARE(windowBuilt.size(), 1);
        QVERIFY(s.isPageBuilt(Ui_settingsForm::GlobalPage));
        for (auto page : {Ui_settingsForm::KeyPage, Ui_settingsForm::InputPage,
                          Ui_settingsForm::PedalPage})
            QVERIFY(!s.isPageBuilt(page));
        QVERIFY(!s.findChild<QSpinBox *>(QStringLiteral("key1_settings_onthresh")));
        QVERIFY(!s.findChild<TableInerface *>());

        chooseTab(s, "settingsinputbutton");
        QCOMPARE(pageBuilt.size(), 1);
        QCOMPARE(pageBuilt.at(0).at(0).value<QWidget *>()->objectName(),
                 QStringLiteral("settingsinputpage"));
        QVERIFY(s.findChild<QComboBox *>(QStringLiteral("midia_settings_device"))->isVisible());
        QVERIFY(!s.isPageBuilt(Ui_settingsForm::KeyPage));
        chooseTab(s, "settingsglobalbutton");
        chooseTab(s, "settingsinputbutton");
        QCOMPARE(pageBuilt.size(), 1);
        QCOMPARE(windowBuilt.size(), 1);
    }

    // The first frame that paints a tab chosen shows its page, built as
    // the tab was pressed, in the window at the page's size; the window
    // grows within the screen.
    void aTabIsPaintedChosenWithItsPageOnScreen()
    {
        SettingsFixture f;
        Settings &s = f.start();
        s.slotOpenSettings();
        auto *window = s.findChild<QWidget *>(QStringLiteral("settingsForm"));
        QVERIFY(window && window->isWindow());
        const QRect area = window->screen()->availableGeometry();
        // Room for the global page's 396 pixels, not for the inputs' 495.
        window->move(area.left() + 10, area.bottom() - 420);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(area.contains(window->frameGeometry()));

        auto *tab = s.findChild<QRadioButton *>(QStringLiteral("settingsinputbutton"));
        struct FirstChosenFrame : QObject
        {
            QRadioButton *tab;
            Settings &settings;
            QWidget *window;
            std::optional<std::pair<bool, int>> seen;
            FirstChosenFrame(QRadioButton *t, Settings &s, QWidget *w)
                : tab(t), settings(s), window(w)
            {
                tab->installEventFilter(this);
            }
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint && tab->isChecked() && !seen) {
                    const QWidget *page =
                        window->findChild<QWidget *>(QStringLiteral("settingsinputpage"));
                    seen = {settings.isPageBuilt(Ui_settingsForm::InputPage) && page &&
                                page->isVisible(),
                            window->height()};
                }
                return false;
            }
        } watch(tab, s, window);
        // What the window draws and when it grows, once the tab is checked:
        // the window system shows a grown window with what it last drew, so
        // the new page is drawn before the window grows, never the old page
        // after.
        struct Frames : QObject
        {
            QWidget *window;
            QRadioButton *tab;
            QStringList seen;
            Frames(QWidget *w, QRadioButton *t)
                : window(w), tab(t)
            {
                window->installEventFilter(this);
            }
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (!tab->isChecked())
                    return false;
                const QWidget *input =
                    window->findChild<QWidget *>(QStringLiteral("settingsinputpage"));
                const QString page = input && input->isVisible() ? QStringLiteral("inputs")
                                                                 : QStringLiteral("global");
                if (event->type() == QEvent::Paint)
                    seen << QStringLiteral("%1 drawn at %2").arg(page).arg(window->height());
                else if (event->type() == QEvent::Resize)
                    seen << QStringLiteral("grown to %1").arg(window->height());
                return false;
            }
        } frames(window, tab);
        QTest::mouseClick(tab, Qt::LeftButton);
        QTRY_VERIFY(frames.seen.size() >= 3);
        frames.seen.removeDuplicates();
        QCOMPARE(frames.seen, (QStringList{QStringLiteral("inputs drawn at 396"),
                                           QStringLiteral("grown to 495"),
                                           QStringLiteral("inputs drawn at 495")}));
        // The tab is first drawn chosen with its page, before the window
        // grows to the page's height.
        QVERIFY(watch.seen);
        QVERIFY(watch.seen->first);
        QCOMPARE(watch.seen->second, 396);
        QCOMPARE(window->height(), 495);
        QVERIFY2(area.contains(window->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(window->frameGeometry().x())
                                .arg(window->frameGeometry().y())
                                .arg(window->frameGeometry().width())
                                .arg(window->frameGeometry().height())));
        window->hide();
    }

    // Pages built one by one at different moments (the keys after an edit
    // on the window, the pedal page during a calibration, the inputs after
    // a mode switch and the lines' values) show what a window built whole
    // shows, and an edit on a page built later stores the same entry.
    void pagesBuiltLaterShowWhatOneBuiltWholeShows()
    {
        SettingsFixture f;
        f.writeDocument(doc({{"midib_settings_device", "Synth"},
                             {"midib_settings_enable", true},
                             {"key3_settings_onthresh", 40},
                             {"nav_east_settings_offthresh", 6},
                             {"global_gain", 1.5}}));
        f.build();
        Settings byTabs(*f.engine);
        f.settings = std::make_unique<Settings>(*f.engine);
        Settings &whole = *f.settings;
        whole.form();
        f.document->slotReadSettings();
        f.document->slotRecallSettings();
        f.document->slotSetMode(QStringLiteral("hosted"));
        byTabs.slotOpenSettings();
        f.lines().slotPopulateInputMenus({{"Synth", 1}, {"Other", 2}});

        QSignalSpy storedWhole(&whole, &Settings::signalStoreValue);
        QSignalSpy storedByTabs(&byTabs, &Settings::signalStoreValue);
        chooseTab(byTabs, "settingskeybutton");
        auto *onThresh = byTabs.findChild<QSpinBox *>(QStringLiteral("key3_settings_onthresh"));
        QCOMPARE(onThresh->value(), 40);
        onThresh->setValue(41);
        whole.form().keySettings[2][Ui_settingsForm::OnThresh]->setValue(41);
        QCOMPARE(storedByTabs.size(), 1);
        QCOMPARE(storedByTabs.at(0), storedWhole.at(0));
        QCOMPARE(f.global().value("key3_settings_onthresh").toInt(), 41);

        whole.form().startcalibration_button->click();
        for (int value : {64, 20, 90})
            f.calibration().slotSetLiveValue(value);
        chooseTab(byTabs, "settingspedalbutton");
        QVERIFY(byTabs.findChild<QLabel *>(QStringLiteral("rockyourpedal"))->isVisible());
        f.calibration().slotSetLiveValue(30);

        f.document->slotSetMode(QStringLiteral("standalone"));
        f.lines().slotLineValue(1, 99);
        chooseTab(byTabs, "settingsinputbutton");
        chooseTab(byTabs, "settingsglobalbutton");

        for (int page = 0; page < Ui_settingsForm::PageCount; ++page)
            QVERIFY(byTabs.isPageBuilt(Ui_settingsForm::Page(page)));
        const QMap<QString, QString> shown = snapshot(byTabs.settingsWindowWidget());
        QCOMPARE(shown, snapshot(whole.settingsWindowWidget()));
        QVERIFY(shown.value("midib_settings_inputvalue").endsWith(QLatin1String(" 99")));
        QVERIFY(shown.value("key3_settings_onthresh").endsWith(QLatin1String(" 41")));
        QCOMPARE(blocksOf(byTabs), blocksOf(whole));
        QCOMPARE(blocksOf(byTabs).toInt(), 3);
    }

    void theLinesFollowTheDocumentWithNoWindow()
    {
        SettingsBundle b;
        b.writeDocument(doc({{"midia_settings_device", "Synth"},
                             {"midia_settings_enable", true},
                             {"midia_settings_channel", 2},
                             {"midia_settings_messagetype", "CC"},
                             {"midia_settings_number", 7}}));
        SettingsDocument document(b.services);
        document.slotReadSettings();
        document.slotRecallSettings();
        MidiInputLines lines(document, b.services);
        QSignalSpy offered(&lines, &MidiInputLines::signalSourcesChanged);
        QSignalSpy values(&lines.line(0), &MidiInput::signalSendInputToModlines);
        const MIDIPacket cc = packetOf({0xB1, 7, 100});

        // The lines listen once the sources are known.
        lines.line(0).slotReceiveInput(&cc, QStringLiteral("Synth"));
        QCOMPARE(values.size(), 0);
        lines.slotSetSources({QStringLiteral("Synth")});
        QCOMPARE(offered.size(), 1);
        lines.line(0).slotReceiveInput(&cc, QStringLiteral("Synth"));
        QCOMPARE(values.size(), 1);
        QCOMPARE(values.at(0).at(0).toInt(), 100);
        QCOMPARE(values.at(0).at(1).toString(), QStringLiteral("A"));

        // An edit counts from the save on.
        document.slotStoreSettings(QStringLiteral("midia_settings_number"), 8);
        document.restartSaveCountdown();
        lines.line(0).slotReceiveInput(&cc, QStringLiteral("Synth"));
        QCOMPARE(values.size(), 2);
        b.time.advance(SettingsDocument::kSaveDelayMs);
        lines.line(0).slotReceiveInput(&cc, QStringLiteral("Synth"));
        QCOMPARE(values.size(), 2);
        const MIDIPacket cc8 = packetOf({0xB1, 8, 1});
        lines.line(0).slotReceiveInput(&cc8, QStringLiteral("Synth"));
        QCOMPARE(values.size(), 3);
    }

    void aLineReadsItsEntriesAsItsRowShowsThem_data()
    {
        QTest::addColumn<QVariantMap>("global");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("number");

        const QStringList synth{QStringLiteral("Synth")};
        QTest::newRow("nothing stored") << QVariantMap() << synth << false << "" << 1 << "" << 0;
        QTest::newRow("everything")
            << QVariantMap{{"midic_settings_enable", true},
                           {"midic_settings_device", "Synth"},
                           {"midic_settings_channel", 16},
                           {"midic_settings_messagetype", "Program Change"},
                           {"midic_settings_number", 127}}
            << synth << true << "Synth" << 16 << "Program Change" << 127;
        QTest::newRow("numbers bounded")
            << QVariantMap{{"midic_settings_channel", 0}, {"midic_settings_number", 300}} << synth
            << false << "" << 1 << "" << 127;
        QTest::newRow("device not offered")
            << QVariantMap{{"midic_settings_device", "Synth"}} << QStringList() << false << ""
            << 1 << "" << 0;
        QTest::newRow("names exactly, case included")
            << QVariantMap{{"midic_settings_device", "synth"},
                           {"midic_settings_messagetype", "cc"}}
            << synth << false << "" << 1 << "" << 0;
        QTest::newRow("wrong types")
            << QVariantMap{{"midic_settings_device", 3},
                           {"midic_settings_channel", "nine"},
                           {"midic_settings_enable", 1}}
            << synth << true << "" << 1 << "" << 0;
        QTest::newRow("integers as text")
            << QVariantMap{{"midic_settings_channel", "9"}, {"midic_settings_number", " 300"}}
            << synth << false << "" << 9 << "" << 127;
    }

    void aLineReadsItsEntriesAsItsRowShowsThem()
    {
        QFETCH(QVariantMap, global);
        QFETCH(QStringList, sources);
        const MidiInput::Params params = MidiInputLines::paramsOf(global, 2, sources);
        QTEST(params.enabled, "enabled");
        QTEST(params.device, "device");
        QTEST(params.channel, "channel");
        QTEST(params.messageType, "type");
        QTEST(params.number, "number");
    }
};

QTEST_MAIN(SettingsOpenLaterTest)
#include "tst_settingsopenlater.moc"
