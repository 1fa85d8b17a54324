// The settings document and file: reading, writing byte for byte, recall
// into the window, storing the user's edits, the debounced save on the
// engine clock, damaged files, the device menus' refill, pages and mode.

#include "SettingsFixture.h"

#include "core/JsonReader.h"
#include "settings/FactorySettings.h"
#include "settings/MidiInputRelay.h"

#include <QApplication>
#include <QComboBox>
#include <QRegularExpression>
#include <QSignalSpy>

#include <cmath>
#include <functional>

namespace {

// Builds a settings document with global under the key Global on top of any other top-level
// members; a Global among them is replaced.
QVariantMap doc(const QVariantMap &global, const QVariantMap &others = {})
{
    QVariantMap d = others;
    d.insert(QStringLiteral("Global"), global);
    return d;
}

// The state a widget shows, in the type its setting has.
QVariant shown(QWidget *widget)
{
    // Spin boxes and sliders give an int, check boxes and radio buttons a bool, and line edits
    // their text.
    if (auto *box = qobject_cast<QSpinBox *>(widget))
        return box->value();
    if (auto *slider = qobject_cast<QSlider *>(widget))
        return slider->value();
    if (auto *box = qobject_cast<QCheckBox *>(widget))
        return box->isChecked();
    if (auto *button = qobject_cast<QRadioButton *>(widget))
        return button->isChecked();
    // A menu with no current item gives an invalid QVariant, which the recall rows expect when the
    // stored text matches no item.
    if (auto *menu = qobject_cast<QComboBox *>(widget))
        return menu->currentIndex() < 0 ? QVariant() : QVariant(menu->currentText());
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    // Any other widget, or the null a failed lookup returns, gives an invalid QVariant, so a
    // mistyped widget name fails the comparison.
    return {};
}

// Finds the widget by object name anywhere under the settings window; most recall rows use the
// setting's name, but the gain's widget is global_gain_slider.
QWidget *widgetNamed(Settings &settings, const QString &name)
{
    return settings.settingsWindowWidget()->findChild<QWidget *>(name);
}

} // namespace

// Each test builds its own SettingsFixture, whose manual clock f.time decides when the delayed
// save runs, so no test waits on real time.
class SettingsTest : public QObject
{
    Q_OBJECT

private slots:
    // A file with two Global entries and an Other member; after two edits and 501 ms the file
    // holds Global merged with the edits, and Other as it was.
    void editsAreWrittenByteExactlyAndOtherMembersSurvive()
    {
        SettingsFixture f;
        const QVariantMap others{{"Other", QVariantMap{{"kept", QVariantList{1, "a", 2.0}}}}};
        f.writeDocument(
            doc({{"key1_settings_onthresh", 10}, {"backlighting_enable", true}}, others));
        f.start();
        f.form().keySettings[0][Ui_settingsForm::OnThresh]->setValue(42);
        // The slider's 250 is stored as the double 2.5.
        f.form().global_gain_slider->setValue(250);
        // 501 ms is just past the 500 ms counted from the last edit, so the save has run.
        f.time.advance(501);
        // Keys come out in QVariantMap's sorted order, in JsonWriter's layout with spaces inside
        // braces and brackets, and doubles keep their .0.
        QCOMPARE(f.fileBytes(),
                 QByteArray("{ \"Global\" : { \"backlighting_enable\" : true, "
                            "\"global_gain\" : 2.5, \"key1_settings_onthresh\" : 42 }, "
                            "\"Other\" : { \"kept\" : [ 1, \"a\", 2.0 ] } }"));
        // Read back whole: every value with its type.
        SettingsDocument again(f.services);
        // A second document reading the same file must give the same map, with global_gain still a
        // double.
        again.slotReadSettings();
        QCOMPARE(again.document(), f.document->document());
        QCOMPARE(again.document().value("Global").toMap().value("global_gain").typeId(),
                 int(QMetaType::Double));
    }

    // Rows name a widget, the Global entries in the file, what the widget shows after start, and
    // the setting expected to warn, empty when none may.
    void recall_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QVariantMap>("global");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QString>("warning");

        const QString onthresh = "key3_settings_onthresh";
        QTest::newRow("spin box") << onthresh << QVariantMap{{onthresh, 42}} << QVariant(42) << "";
        // A real with no fraction shows as the int 12.
        QTest::newRow("spin box from a real")
            << onthresh << QVariantMap{{onthresh, 12.0}} << QVariant(12) << "";
        // A missing entry leaves the widget as it starts: 0 for a threshold, 1 for a channel.
        QTest::newRow("spin box missing") << onthresh << QVariantMap{} << QVariant(0) << "";
        QTest::newRow("channel missing shows 1")
            << "midia_settings_channel" << QVariantMap{} << QVariant(1) << "";
        // Values outside 0 to 127 are bounded to it quietly; one beyond an int or a huge real is
        // bounded too, but warns.
        QTest::newRow("above the range")
            << onthresh << QVariantMap{{onthresh, 500}} << QVariant(127) << "";
        // Text holding a number, leading space and all, is read as that number.
        QTest::newRow("a number as text")
            << onthresh << QVariantMap{{onthresh, " 42"}} << QVariant(42) << "";
        QTest::newRow("beyond an int")
            << onthresh << QVariantMap{{onthresh, qint64(4294967396)}} << QVariant(127) << onthresh;
        QTest::newRow("huge real")
            << onthresh << QVariantMap{{onthresh, 1e300}} << QVariant(127) << onthresh;
        QTest::newRow("below the range")
            << onthresh << QVariantMap{{onthresh, -5}} << QVariant(0) << "";
        // Text that is no number shows 0 and warns.
        QTest::newRow("text for a number")
            << onthresh << QVariantMap{{onthresh, "ten"}} << QVariant(0) << onthresh;

        const QString gain = "global_gain";
        QTest::newRow("gain 1.0") << "global_gain_slider" << QVariantMap{{gain, 1.0}}
                                  << QVariant(100) << "";
        // 0.29 times 100 comes out just below 29 in floating point, so only rounding shows 29
        // rather than 28.
        QTest::newRow("gain 0.29 rounds")
            << "global_gain_slider" << QVariantMap{{gain, 0.29}} << QVariant(29) << "";
        QTest::newRow("gain integer 2")
            << "global_gain_slider" << QVariantMap{{gain, 2}} << QVariant(200) << "";
        QTest::newRow("gain missing") << "global_gain_slider" << QVariantMap{} << QVariant(0) << "";
        // 1e20 is bounded to the slider's maximum, 500, with a warning.
        QTest::newRow("gain huge")
            << "global_gain_slider" << QVariantMap{{gain, 1e20}} << QVariant(500) << gain;

        const QString backlight = "backlighting_enable";
        QTest::newRow("check true")
            << backlight << QVariantMap{{backlight, true}} << QVariant(true) << "";
        // 1 and 0 check and uncheck the box, matching the factory map's int truth values.
        QTest::newRow("check 1") << backlight << QVariantMap{{backlight, 1}} << QVariant(true)
                                 << "";
        QTest::newRow("check 0") << backlight << QVariantMap{{backlight, 0}} << QVariant(false)
                                 << "";
        QTest::newRow("check missing") << backlight << QVariantMap{} << QVariant(false) << "";
        // Text is not taken as a truth value: the box stays unchecked and the setting warns.
        QTest::newRow("check text")
            << backlight << QVariantMap{{backlight, "yes"}} << QVariant(false) << backlight;

        const QString type = "midib_settings_messagetype";
        QTest::newRow("menu exact") << type << QVariantMap{{type, "CC"}} << QVariant("CC") << "";
        // Menu text must match an item exactly: another case selects nothing, and a number is no
        // text and warns.
        QTest::newRow("menu other case") << type << QVariantMap{{type, "cc"}} << QVariant() << "";
        QTest::newRow("menu missing") << type << QVariantMap{} << QVariant() << "";
        QTest::newRow("menu number") << type << QVariantMap{{type, 5}} << QVariant() << type;

        const QString route = "oscc_input_route";
        QTest::newRow("line edit")
            << route << QVariantMap{{route, "/foo"}} << QVariant("/foo") << "";
        QTest::newRow("key safety")
            << "adjacentkeymode" << QVariantMap{{"adjacentkeymode", true}} << QVariant(true) << "";
        // The key safety modes are radio buttons; keylockoutmode sorts before multiplekeymode, so
        // the later entry, multiplekeymode, is the one selected.
        QTest::newRow("key safety, later true wins")
            << "multiplekeymode" << QVariantMap{{"keylockoutmode", true}, {"multiplekeymode", 1}}
            << QVariant(true) << "";
        // false unselects nothing: multiplekeymode, selected at start, stays selected.
        QTest::newRow("no key safety keeps the selection")
            << "multiplekeymode" << QVariantMap{{"multiplekeymode", false}} << QVariant(true) << "";
        // The value display shows a stored value too, although changes to it are never stored.
        QTest::newRow("value display")
            << "midia_settings_inputvalue" << QVariantMap{{"midia_settings_inputvalue", 99}}
            << QVariant(99) << "";
    }
    void recall()
    {
        QFETCH(QString, widget);
        QFETCH(QVariantMap, global);
        QFETCH(QVariant, expected);
        QFETCH(QString, warning);
        SettingsFixture f;
        f.writeDocument(doc(global));
        // Expected warnings are declared before start, since the recall during start prints them.
        if (!warning.isEmpty()) {
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^WARNING: the setting \"%1\"")
                                                        .arg(QRegularExpression::escape(warning))));
        }
        Settings &s = f.start();
        QCOMPARE(shown(widgetNamed(s, widget)), expected);
        // A recall stores nothing and changes nothing in the document.
        QVERIFY(!f.document->isSavePending());
        // The document must still equal what was written: the recall adds no defaults and does not
        // rewrite bounded values.
        QCOMPARE(f.global(), global);
    }

    // NaN and both infinities each warn, and their widgets stay at 0 or unchecked.
    void numbersThatAreNotFiniteAreRejected()
    {
        SettingsFixture f;
        Settings &s = f.start();
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^WARNING: the setting \"global_gain\""));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^WARNING: the setting \"key1_settings_xdead\""));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^WARNING: the setting \"backlighting_enable\""));
        s.slotRecallPreset({{"global_gain", qQNaN()},
                            {"key1_settings_xdead", qInf()},
                            {"backlighting_enable", -qInf()}},
                           {});
        QCOMPARE(f.form().global_gain_slider->value(), 0);
        QCOMPARE(f.form().keySettings[0][Ui_settingsForm::XDead]->value(), 0);
        QVERIFY(!f.form().backlighting_enable->isChecked());
    }

    void store()
    {
        using Action = std::function<void(Ui_settingsForm &)>;
        // The cases show what stores: value changes on spin boxes, sliders and menus do even from
        // code, while check boxes, line edits and radio buttons store only when clicked or typed
        // into.
        const struct
        {
            const char *name;
            Action act;
            QVariantMap stored;
            // pending tells whether a save is scheduled: pedal smoothing schedules one without
            // storing a Global entry, while the value display and a tab switch do neither.
            bool pending;
        } cases[] = {
            {"spin box",
             [](Ui_settingsForm &ui) {
                 // keySettings[9] is key10 in the setting name.
                 ui.keySettings[9][Ui_settingsForm::OffThresh]->setValue(9);
             },
             {{"key10_settings_offthresh", 9}},
             true},
            {"typing into a spin box",
             [](Ui_settingsForm &ui) {
                 QSpinBox *box = ui.navOnThresh[Ui_settingsForm::East];
                 box->selectAll();
                 // Typing replaces the selected text, so 7 is stored whatever the box held before.
                 QTest::keyClicks(box, "7");
             },
             {{"nav_east_settings_onthresh", 7}},
             true},
            {"gain slider",
             [](Ui_settingsForm &ui) { ui.global_gain_slider->setValue(250); },
             {{"global_gain", 2.5}},
             true},
            {"gain reset",
             [](Ui_settingsForm &ui) { ui.global_gain_resetbutton->click(); },
             {{"global_gain", 1.0}},
             true},
            {"clicked check box",
             [](Ui_settingsForm &ui) { ui.backlighting_enable->click(); },
             {{"backlighting_enable", true}},
             true},
            {"check box set by the program",
             [](Ui_settingsForm &ui) { ui.midiRows[0].enable->setChecked(true); },
             {},
             false},
            {"menu",
             [](Ui_settingsForm &ui) { ui.midiRows[2].messagetype->setCurrentIndex(2); },
             {{"midic_settings_messagetype", "Program Change"}},
             true},
            {"typed route",
             [](Ui_settingsForm &ui) {
                 // The OSC frame starts disabled and a disabled widget takes no key events, so it
                 // is enabled before typing.
                 ui.oscinputframe->setEnabled(true);
                 QTest::keyClicks(ui.oscRows[0].route, "a");
             },
             {{"osca_input_route", "a"}},
             true},
            {"route set by the program",
             [](Ui_settingsForm &ui) { ui.oscRows[0].route->setText("/a"); },
             {},
             false},
            {"key safety",
             [](Ui_settingsForm &ui) { ui.adjacentkeymode->click(); },
             {{"adjacentkeymode", true}, {"multiplekeymode", false}},
             true},
            {"value display",
             [](Ui_settingsForm &ui) { ui.midiRows[0].inputvalue->setValue(5); },
             {},
             false},
            {"pedal smoothing",
             [](Ui_settingsForm &ui) { ui.pedalsmoothing->setValue(50); },
             {},
             true},
            {"tab", [](Ui_settingsForm &ui) { ui.settingskeybutton->click(); }, {}, false},
        };
        for (const auto &c : cases) {
            SettingsFixture f;
            Settings &s = f.start();
            // Connecting the widgets again, as the start-up does, must not
            // make one edit store twice.
            s.slotConnectElements();
            // Counting signalStoreValue makes a doubled connection show up as two stores for one
            // edit.
            QSignalSpy stores(&s, &Settings::signalStoreValue);
            c.act(f.form());
            QVERIFY2(f.global() == c.stored, c.name);
            // A key safety click stores two entries, the chosen mode as true and the one it
            // replaces as false, so two signals.
            QVERIFY2(stores.size() == c.stored.size(), c.name);
            for (const auto &[name, value] : c.stored.asKeyValueRange())
                QVERIFY2(f.global().value(name).typeId() == value.typeId(), c.name);
            QVERIFY2(f.document->isSavePending() == c.pending, c.name);
        }
    }

    // Three edits 100 ms apart, then 400 ms more: each edit restarts the countdown, so at 500 ms
    // after the last edit nothing is written yet.
    void aBurstOfEditsIsWrittenOnce()
    {
        SettingsFixture f;
        f.start();
        // signalSetBacklight is sent once per save, so its count is the number of saves that ran.
        QSignalSpy saves(f.document.get(),
                         &SettingsDocument::signalSetBacklight); // sent once per save
        QSpinBox *box = f.form().keySettings[0][Ui_settingsForm::XDead];
        for (int value : {1, 2, 3}) {
            box->setValue(value);
            f.time.advance(100);
        }
        f.time.advance(400); // 500 ms after the last edit
        QVERIFY(f.fileBytes().isEmpty());
        QCOMPARE(saves.size(), 0);
        // One deadline is all that waits: nothing ticks meanwhile.
        QCOMPARE(f.time.activeTimerCount(), 1);
        // One more millisecond runs the save, and only the final value, 3, is written.
        f.time.advance(1);
        QCOMPARE(f.fileBytes(), JsonWriter().serialize(doc({{"key1_settings_xdead", 3}})));
        QCOMPARE(saves.size(), 1);
        QVERIFY(!f.document->isSavePending());
        // After the save no timer is left, and 5 s later still only one save has run.
        QCOMPARE(f.time.activeTimerCount(), 0);
        f.time.advance(5000);
        QCOMPARE(saves.size(), 1);
    }

    // Live pedal values update their display without storing or holding back the save: the yaccel
    // edit is written 501 ms after it, though live values came in every 50 ms.
    void livePedalValuesNeitherStoreNorHoldTheSaveBack()
    {
        SettingsFixture f;
        f.start();
        f.calibration().slotSetLiveValue(64);
        QCOMPARE(f.form().livepedalvalue->value(), 64);
        QVERIFY(!f.document->isSavePending());
        f.form().nav_settings_yaccel->setValue(5);
        for (int i = 0; i < 10; ++i) {
            f.time.advance(50);
            // After ten steps of 50 ms, 500 ms have passed since the edit.
            f.calibration().slotSetLiveValue(i);
        }
        f.time.advance(1);
        QCOMPARE(f.fileBytes(), JsonWriter().serialize(doc({{"nav_settings_yaccel", 5}})));
        QVERIFY(!f.global().contains("livepedalvalue"));
    }

    void aPendingSaveIsWrittenWhenTheProgramEnds()
    {
        SettingsFixture f;
        f.start();
        f.form().keySettings[4][Ui_settingsForm::YAccel]->setValue(77);
        f.time.advance(10);
        // Ending the fixture writes the save still pending 10 ms after the edit, without waiting
        // out the delay.
        f.end();
        QCOMPARE(f.fileBytes(), JsonWriter().serialize(doc({{"key5_settings_yaccel", 77}})));
    }

    void aMissingFileIsCreatedEmptyAndFilledByTheFirstSave()
    {
        SettingsFixture f;
        // With no file, start creates an empty one, the document is empty, and multiplekeymode is
        // still the selected key safety.
        f.start();
        QVERIFY(QFile::exists(f.path()));
        QVERIFY(f.fileBytes().isEmpty());
        QVERIFY(f.document->document().isEmpty());
        QCOMPARE(f.form().global_gain_slider->value(), 0);
        QVERIFY(f.form().multiplekeymode->isChecked());
        // scenechange_enable starts disabled, and clicking a disabled button does nothing, so it
        // is enabled first.
        f.form().scenechange_enable->setEnabled(true);
        f.form().scenechange_enable->click();
        f.time.advance(501);
        QCOMPARE(f.fileBytes(), QByteArray("{ \"Global\" : { \"scenechange_enable\" : true } }"));
    }

    void damagedFilesAreKeptAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("garbage") << QByteArray(
            "{ \"Global\" : { \"key1_settings_onthresh\" : 10, ");
        QTest::newRow("not an object") << QByteArray("[ 1, 2 ]");
        // 1e999 is too large for a double, so the file is refused rather than read as infinity.
        QTest::newRow("number beyond JSON")
            << QByteArray("{ \"Global\" : { \"global_gain\" : 1e999 } }");
        QTest::newRow("Global not an object") << QByteArray("{ \"Global\" : 5, \"Other\" : 1 }");
    }
    void damagedFilesAreKeptAside()
    {
        QFETCH(QByteArray, bytes);
        SettingsFixture f;
        f.writeFile(bytes);
        // A single warning names the file and its copy, the same path with .unreadable added.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression("^WARNING: .*settings.json could not be read; it was "
                                           "copied to .*settings.json.unreadable"));
        f.start();
        QFile copy(f.path() + ".unreadable");
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // The copy keeps the damaged bytes exactly.
        QCOMPARE(copy.readAll(), bytes);
        QVERIFY(f.global().isEmpty());
        // The program goes on with what it could read, and saves over the
        // damaged file only now that a copy is kept.
        f.form().keySettings[0][Ui_settingsForm::XDead]->setValue(1);
        f.time.advance(501);
        // The next save replaces the damaged file with a readable one holding just the edit.
        QCOMPARE(JsonReader().parse(f.fileBytes()).toMap().value("Global").toMap(),
                 (QVariantMap{{"key1_settings_xdead", 1}}));
        // Only the last row's file parses into an object, and its Other member is kept; the other
        // rows have no Other to keep.
        QCOMPARE(f.document->document().contains("Other"), bytes.contains("Other"));
    }

    void entriesTheWindowCannotShowAreKeptAsTheyAre()
    {
        SettingsFixture f;
        // Entries the window refuses or does not know are written back untouched: the two numbers
        // and "yes" only warn, and unknown_setting is a list no widget shows.
        const QVariantMap global{{"key1_settings_onthresh", 1e300},
                                 {"key2_settings_onthresh", qint64(4294967396)},
                                 {"backlighting_enable", "yes"},
                                 {"unknown_setting", QVariantList{1, 2}}};
        f.writeDocument(doc(global));
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression("^WARNING: the setting \"key1_settings_onthresh\""));
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression("^WARNING: the setting \"key2_settings_onthresh\""));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^WARNING: the setting \"backlighting_enable\""));
        f.start();
        // The widget for key2 shows the bounded 127, while the file keeps the original number.
        QCOMPARE(f.form().keySettings[1][Ui_settingsForm::OnThresh]->value(), 127);
        f.form().keySettings[2][Ui_settingsForm::OnThresh]->setValue(3);
        f.time.advance(501);
        QVariantMap expected = global;
        expected.insert("key3_settings_onthresh", 3);
        // Saving the one edit writes the rest of Global exactly as it was read.
        QCOMPARE(f.fileBytes(), JsonWriter().serialize(doc(expected)));
    }

    void refillingTheDeviceMenusStoresNothing()
    {
        SettingsFixture f;
        f.writeDocument(doc({{"midia_settings_device", "Synth B"},
                             {"midia_settings_enable", true},
                             {"midia_settings_channel", 2},
                             {"midia_settings_messagetype", "CC"},
                             {"midia_settings_number", 7}}));
        Settings &s = f.start();
        QComboBox *menu = f.form().midiRows[0].device;
        // Eight device menus, one for each MIDI row, a to h.
        QCOMPARE(s.deviceMenus().size(), 8);
        QVERIFY(s.deviceMenus().contains(menu));

        // Synth B is not listed: the menu selects nothing, the stored device stays Synth B, and
        // line a has an empty device until it is listed again.
        f.lines().slotPopulateInputMenus({{"Synth A", 1}});
        QCOMPARE(menu->count(), 1);
        QCOMPARE(menu->currentIndex(), -1);
        QCOMPARE(f.global().value("midia_settings_device"), QVariant("Synth B"));
        QCOMPARE(f.lines().line(0).params().device, QString());
        QVERIFY(!f.document->isSavePending());

        // Once Synth B is listed again the menu selects it and line a takes back its stored row,
        // still without a save.
        f.lines().slotPopulateInputMenus({{"alpha", 4}, {"Zeta", 3}, {"Synth B", 2}, {"Synth A", 1}});
        QCOMPARE(menu->itemText(0), QStringLiteral("Synth A"));
        QCOMPARE(menu->itemText(3), QStringLiteral("alpha"));
        QCOMPARE(menu->currentText(), QStringLiteral("Synth B"));
        // Row b has no stored device, so its menu selects nothing.
        QCOMPARE(f.form().midiRows[1].device->currentIndex(), -1);
        QVERIFY(!f.document->isSavePending());
        QCOMPARE(f.global().value("midia_settings_device"), QVariant("Synth B"));
        QCOMPARE(f.lines().line(0).params(), (MidiInput::Params{true, "Synth B", 2, "CC", 7}));

        // The user's choice is a setting like any other.
        menu->setCurrentIndex(0);
        // The user's choice is stored at once and schedules a save.
        QCOMPARE(f.global().value("midia_settings_device"), QVariant("Synth A"));
        QVERIFY(f.document->isSavePending());
    }

    // Row edits reach the MIDI line only when the save runs: at 500 ms line h is still disabled,
    // at 501 ms it has the whole row.
    void theLinesTakeTheRowsAtTheEndOfTheCountdown()
    {
        SettingsFixture f;
        f.start();
        f.lines().slotPopulateInputMenus({{"Synth", 1}});
        Ui_settingsForm::MidiRow &row = f.form().midiRows[7];
        row.enable->click();
        row.device->setCurrentIndex(0);
        row.channel->setValue(10);
        // Menu index 1 is CC, as the line's params below show.
        row.messagetype->setCurrentIndex(1);
        row.number->setValue(64);
        f.time.advance(500);
        QVERIFY(!f.lines().line(7).params().enabled);
        f.time.advance(1);
        QCOMPARE(f.lines().line(7).params(), (MidiInput::Params{true, "Synth", 10, "CC", 64}));
        // Row index 7 is line H, named by its letter.
        QCOMPARE(f.lines().line(7).instance(), QStringLiteral("H"));
    }

    // A row edited while its line's values stream in: the values shown in
    // its value box store nothing and hold no save back, so the line keeps
    // the old row until the countdown the edit started ends, and takes the
    // edit then.
    void aRowEditedWhileItsLineStreamsTakesTheEditAtTheSave()
    {
        SettingsFixture f;
        f.writeDocument(doc({{"midia_settings_device", "Synth"},
                             {"midia_settings_enable", true},
                             {"midia_settings_channel", 1},
                             {"midia_settings_messagetype", "CC"},
                             {"midia_settings_number", 7}}));
        f.start();
        f.lines().slotPopulateInputMenus({{"Synth", 1}});
        QSignalSpy heard(&f.lines().relay(), &MidiInputRelay::signalSendInputToModlines);
        // A control change from the source, as the receive thread hands it
        // to the line, and on to the engine's thread (this one here).
        const auto send = [&f](quint8 controller, quint8 value) {
            const quint8 bytes[] = {0xB0, controller, value};
            const MIDIPacket packet = MIDIPacket::fromBytes(bytes, 3);
            f.lines().line(0).slotReceiveInput(&packet, QStringLiteral("Synth"));
            // processEvents delivers the relayed value on this thread before the next send.
            QCoreApplication::processEvents();
        };
        QSpinBox *valueBox = f.form().midiRows[0].inputvalue;

        // The edit to number 8 at time 0 starts the countdown; until it ends, line a still matches
        // controller 7.
        f.form().midiRows[0].number->setValue(8);
        QList<int> expected;
        for (int step = 0; step < 10; ++step) {
            send(7, quint8(step));
            // During the countdown the values on controller 8 are ignored, so only the steps 0 to
            // 9 on controller 7 are heard.
            send(8, quint8(100 + step));
            expected.append(step);
            f.time.advance(50);
        }
        QCOMPARE(valueBox->value(), 9);
        QVERIFY(f.document->isSavePending());
        // Advancing by the rest of kSaveDelayMs runs the save, and only then does line a take
        // number 8.
        f.time.advance(SettingsDocument::kSaveDelayMs - 500);
        QVERIFY(!f.document->isSavePending());
        QCOMPARE(f.lines().line(0).params().number, 8);
        send(7, 50);
        send(8, 51);
        // After the save, controller 7's 50 is ignored and controller 8's 51 is heard.
        expected.append(51);

        QList<int> values;
        for (const QList<QVariant> &value : std::as_const(heard))
            values.append(value.at(0).toInt());
        QCOMPARE(values, expected);
        QCOMPARE(valueBox->value(), 51);
        // Values shown in the box are never stored, however many arrive.
        QVERIFY(!f.global().contains("midia_settings_inputvalue"));
        QCOMPARE(f.global().value("midia_settings_number").toInt(), 8);
    }

    void tabsShowTheirPageAtTheirSize()
    {
        SettingsFixture f;
        Settings &s = f.start();
        QCOMPARE(s.settingsWindowWidget()->size(), QSize(320, 396));
        QCOMPARE(s.settingsWindowWidget()->windowTitle(), QStringLiteral("Settings"));
        // Heights are indexed by page; the clicks run 2, 1, 3, 0 so the first click already
        // changes the window from its start height of 396.
        const int heights[] = {396, 480, 495, 415};
        for (int page : {2, 1, 3, 0}) {
            f.form().tabButton(page)->click();
            QCOMPARE(f.form().settingsViews->currentIndex(), page);
            QCOMPARE(s.settingsWindowWidget()->size(), QSize(320, heights[page]));
        }
        // Switching tabs does not show the hidden window.
        QVERIFY(s.settingsWindowWidget()->isHidden());
        QVERIFY(s.isHidden());
    }

    void theModeEnablesItsWidgets()
    {
        SettingsFixture f;
        // In hosted mode scene change is disabled and MIDI input enabled; standalone turns both
        // around and disables the OSC input too.
        Settings &s = f.start("hosted");
        QVERIFY(!f.form().scenechange_enable->isEnabled());
        QVERIFY(f.form().midiinputframe->isEnabled());
        f.document->slotSetMode("standalone");
        QCOMPARE(s.currentMode(), QStringLiteral("standalone"));
        QVERIFY(f.form().scenechange_enable->isEnabled());
        QVERIFY(!f.form().midiinputframe->isEnabled());
        QVERIFY(!f.form().oscinputframe->isEnabled());
    }

    void factorySettingsReplaceGlobalAndKeepTheRest()
    {
        SettingsFixture f;
        f.writeDocument(doc({{"scenechange_enable", true}, {"sensorresponse_checkbox", false}},
                            {{"Other", "x"}}));
        f.start();
        f.form();
        QSignalSpy sent(f.document.get(), &SettingsDocument::signalSetBacklight);
        // The factory write replaces Global with the factory map and keeps Other.
        f.document->slotWriteDefaultSettings();
        const QVariantMap written = JsonReader().parse(f.fileBytes()).toMap();
        QCOMPARE(written.value("Global").toMap(), FactorySettings::map());
        QCOMPARE(written.value("Other"), QVariant("x"));
        // Writing them sends nothing, starts no save and leaves the window.
        QCOMPARE(sent.size(), 0);
        QVERIFY(!f.document->isSavePending());
        // The window still shows scenechange_enable checked, as recalled from the file, although
        // the factory map has no such entry.
        QVERIFY(f.form().scenechange_enable->isChecked());
    }
};

// QTEST_MAIN builds a QApplication, which the settings window needs.
QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
