// A key's window and the nav pad's window built when first opened, after
// recalls, mode switches and menu refills that reached only their engines,
// show what windows built at once show, and their edits store the same
// entries and give the engine the same settings.

#include "../presets/LibraryFixture.h"
#include "core/TimerService.h"
#include "midi/MidiTypes.h"
#include "core/MenuVocabularies.h"
#include "editor/Key.h"
#include "editor/Modline.h"
#include "editor/NavKey.h"
#include "editor/NavModline.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

#include <array>
#include <functional>
#include <memory>

namespace {

constexpr int kKey = 2; // key 3

QString keyRow(int row, const char *field)
{
    return QStringLiteral("key%1_modline%2_%3").arg(kKey + 1).arg(row).arg(QLatin1String(field));
}
QString keyHeader(const char *field)
{
    return QStringLiteral("%1_key_%2").arg(kKey + 1).arg(QLatin1String(field));
}
QString navRow(int row, const char *field)
{
    return QStringLiteral("nav_modline%1_%2").arg(row).arg(QLatin1String(field));
}

const QString kShare = QStringLiteral("Trevasko Share");
const QString kExpander = QStringLiteral("Trevasko Expander");

// Preset A puts hosted-only choices and a shared port on key 3's row 2 and
// the nav pad's row 2; preset B differs where standalone mode recalls
// nothing (a key row's init and delay, the counters) and links the display
// to key 3's row 6, which its row count hides.
QVariantMap presetA()
{
    return merged(factoryPreset(QStringLiteral("hosted"), QStringLiteral("A")),
                  {{keyRow(2, "enable"), true},
                   {keyRow(2, "source"), "Top"},
                   {keyRow(2, "table"), "Counter Inc"},
                   {keyRow(2, "destination"), "Y Inc Set"},
                   {keyRow(2, "device"), kShare},
                   {keyRow(2, "initmode"), "Once"},
                   {keyRow(2, "initvalue"), 55},
                   {keyRow(2, "delay"), 300},
                   {keyRow(2, "channel"), 5},
                   {keyRow(2, "note"), 61},
                   {keyRow(2, "ledgreen"), "True"},
                   {keyRow(4, "enable"), true},
                   {keyHeader("counter_min"), 2},
                   {keyHeader("counter_max"), 9},
                   {keyHeader("counter_wrap"), true},
                   {keyHeader("name"), "K3"},
                   {keyHeader("prefix"), "P"},
                   {keyHeader("displaymode"), "Always"},
                   {navRow(2, "source"), "Nav Y"},
                   {navRow(2, "destination"), "CC"},
                   {navRow(2, "device"), kShare},
                   {navRow(2, "initvalue"), 17},
                   {QStringLiteral("nav_modlinemode"), 1},
                   {QStringLiteral("nav_counter_max"), 5},
                   {QStringLiteral("nav_name"), "NV"}});
}

QVariantMap presetB()
{
    return merged(factoryPreset(QStringLiteral("hosted"), QStringLiteral("B")),
                  {{keyRow(2, "initvalue"), 99},
                   {keyRow(6, "displaylinked"), 1},
                   {keyRow(2, "delay"), 10},
                   {keyHeader("counter_max"), 1},
                   {keyHeader("name"), "BB"},
                   {QStringLiteral("nav_counter_max"), 2},
                   {QStringLiteral("nav_modlinemode"), 0}});
}

// Preset B with rows 1 and 3 linked besides row 6, as a preset from a file
// may hold them.
QVariantMap presetLinkingThreeRows()
{
    return merged(presetB(), {{keyRow(1, "displaylinked"), 1}, {keyRow(3, "displaylinked"), 1}});
}
constexpr std::array kLinkedRows{0, 2, 5};

using Ports = QMap<QString, MIDIEndpointRef>;
const Ports kHostedPorts{{kShare, 3}, {kExpander, 2}, {QStringLiteral("Synth In"), 4}};
const Ports kStandalonePorts{{QStringLiteral("TRCOM Port 1"), 0}, {kExpander, 0}};

// Everything a window shows that a user reads or stores, by the widget's
// path of object names: values, menus, checks, pages, enabled and hidden
// states. The previews (raw, result, output value) follow the chain's
// traffic, not the settings, and are left out.
QStringList shown(QWidget *window)
{
    QStringList lines;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const QString name = w->objectName();
        if (name.isEmpty() || name == QLatin1String("raw") || name == QLatin1String("result") ||
            name == QLatin1String("outputvalue") || name.startsWith(QLatin1String("qt_")))
            continue;
        QString path = name;
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
            if (!p->objectName().isEmpty())
                path.prepend(p->objectName() + QLatin1Char('/'));
        }
        QString value;
        if (auto *box = qobject_cast<QComboBox *>(w)) {
            QStringList items;
            for (int i = 0; i < box->count(); ++i)
                items << box->itemText(i);
            value = QStringLiteral("%1 [%2]").arg(box->currentIndex()).arg(items.join(u'|'));
        } else if (auto *spin = qobject_cast<QSpinBox *>(w)) {
            value = QString::number(spin->value());
        } else if (auto *real = qobject_cast<QDoubleSpinBox *>(w)) {
            value = QString::number(real->value());
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            value = button->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            value = edit->text();
        } else if (auto *stack = qobject_cast<QStackedWidget *>(w)) {
            value = QString::number(stack->currentIndex());
        }
        lines << QStringLiteral("%1 = %2%3%4")
                     .arg(path, value, w->isEnabled() ? QString() : QStringLiteral(" disabled"),
                          w->isHidden() ? QStringLiteral(" hidden") : QString());
    }
    lines.sort();
    return lines;
}

// What a view's window shows with every row built and every value page's
// fields, channel and port set up, as showing each would build them.
template <typename View> QStringList shownWhole(View &view)
{
    for (int m = 0; m < trevasko::kModlineCount; ++m)
        view.modline(m)->form();
    return shown(view.modline(0)->window());
}

// What a chain works from, as text.
QString settingsText(const ModlineChain &chain)
{
    const ModlineSettings &s = chain.settings();
    const ModlineTransformValues &t = s.transform;
    QStringList parts{QString::number(t.enabled), t.source, t.table, t.destination,
                      QString::number(t.gain), QString::number(t.offset),
                      QString::number(t.min), QString::number(t.max), QString::number(t.slew),
                      QString::number(t.delay), s.initMode, QString::number(s.initValue),
                      QString::number(s.displayLinked)};
    for (int d = int(ModlineDestination::NoteSet); d <= int(ModlineDestination::PolyAftertouch);
         ++d) {
        const ModlineMessageFields f = s.messageFields(ModlineDestination(d));
        parts << QStringLiteral("%1/%2/%3/%4/%5")
                     .arg(f.port)
                     .arg(f.channel)
                     .arg(f.number)
                     .arg(f.velocity)
                     .arg(f.mmcFunction);
    }
    return parts.join(u',');
}

// Two views of the same kind over two engines, both wired to one library as
// the main window wires them: "early" has its window built at once, as a
// window built at start-up; "late" only when a test asks for it.
template <typename View, typename Engine> struct Twins
{
    Twins(const std::function<Engine *(const EngineServices &)> &makeEngine, bool navPad)
        : library(QStringLiteral("hosted"),
                  libraryOf({presetA(), presetB(), presetLinkingThreeRows()}))
        , earlyEngine(makeEngine(services))
        , lateEngine(makeEngine(services))
        , early(*earlyEngine, services)
        , late(*lateEngine, services)
        , m_navPad(navPad)
    {
        early.slotConnectElements();
        late.slotConnectElements();
        earlyWindow();
        // The library's recall reaches the engines; the views show them.
        for (Engine *engine : {earlyEngine.get(), lateEngine.get()})
            QObject::connect(&library.library, &PresetInterface::signalRecallPreset, engine,
                             &Engine::recallPreset);
    }

    QWidget *earlyWindow()
    {
        if constexpr (std::is_same_v<View, Key>)
            return early.keyWindow();
        else
            return early.navWindow();
    }
    QWidget *lateWindow()
    {
        if constexpr (std::is_same_v<View, Key>)
            return late.keyWindow();
        else
            return late.navWindow();
    }

    // The main window's mode switch: the mode, the mode's menus, then the
    // device menus.
    void applyMode(const QString &mode, const Ports &ports)
    {
        const bool hosted = mode == QLatin1String("hosted");
        using V = MenuVocabularies;
        const QStringList sources =
            m_navPad ? (hosted ? V::hostedNavSources() : V::standaloneNavSources())
                     : (hosted ? V::hostedKeySources() : V::standaloneKeySources());
        const QStringList tables =
            hosted ? (m_navPad ? V::hostedNavTables() : V::hostedKeyTables())
                   : V::standaloneTables();
        const QStringList destinations =
            hosted ? V::hostedDestinations() : V::standaloneDestinations();
        for (Engine *engine : {earlyEngine.get(), lateEngine.get()}) {
            engine->setMode(mode);
            engine->setRowMenus(sources, destinations, tables);
            engine->setRowPorts(ports.keys());
        }
    }

    void refillPorts(const Ports &ports)
    {
        for (Engine *engine : {earlyEngine.get(), lateEngine.get()})
            engine->setRowPorts(ports.keys());
    }

    // Recalls, mode switches and port refills while only the early window
    // exists, ending in hosted mode with a port list that lacks the share.
    void play()
    {
        applyMode(QStringLiteral("hosted"), kHostedPorts);
        library.select(0);
        applyMode(QStringLiteral("standalone"), kStandalonePorts);
        library.select(1);
        library.select(0);
        applyMode(QStringLiteral("hosted"), kHostedPorts);
        library.select(1);
        refillPorts({{kExpander, 2}});
        library.select(0);
    }

    ManualTimerService time;
    EngineServices services{&time, &WorkerHosting::inlineHosting()};
    LibraryFixture library;
    std::unique_ptr<Engine> earlyEngine;
    std::unique_ptr<Engine> lateEngine;
    View early;
    View late;

private:
    bool m_navPad;
};

using KeyTwins = Twins<Key, KeyEngine>;
using NavTwins = Twins<NavKey, NavEngine>;

std::unique_ptr<KeyTwins> keyTwins()
{
    return std::make_unique<KeyTwins>(
        [](const EngineServices &services) { return new KeyEngine(kKey, services); }, false);
}

std::unique_ptr<NavTwins> navTwins()
{
    return std::make_unique<NavTwins>(
        [](const EngineServices &services) { return new NavEngine(services); }, true);
}

// The widgets focus takes, Tab after Tab from start, until it comes back.
QList<QWidget *> tabWalk(QWidget *start)
{
    start->setFocus(Qt::TabFocusReason);
    QList<QWidget *> walk;
    for (int step = 0; step < 1000; ++step) {
        QWidget *focused = QApplication::focusWidget();
        if (!focused || (step > 0 && focused == start))
            break;
        walk << focused;
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    return walk;
}

// The names of the walk's widgets that lie wholly beyond the narrow
// window's right edge.
QStringList beyondTheNarrowEdge(const QList<QWidget *> &walk)
{
    QStringList names;
    for (QWidget *widget : walk) {
        if (widget->mapTo(widget->window(), QPoint(0, 0)).x() >= 935)
            names << widget->objectName();
    }
    names.removeDuplicates();
    names.sort();
    return names;
}

// A view's window with its rows 1 to 4 built as it opens (preset A shows
// four) and rows 5 and 6 after: narrow, what its edge cuts off takes no
// focus; wide, all of it does; narrowed under the focus, a key pressed then
// changes nothing unseen.
template <typename View>
void checkWhatTheNarrowWindowHidesTakesNoFocus(View &view,
                                              QWidget *window,
                                              QAbstractButton *displaySettings,
                                              QComboBox *cutOff,
                                              const QStringList &hidden)
{
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    view.slotWindowHeight(trevasko::kModlineCount);
    QWidget *start = view.modline(0)->template findChild<QCheckBox *>(QStringLiteral("enable"));

    QCOMPARE(beyondTheNarrowEdge(tabWalk(start)), QStringList());
    displaySettings->click();
    QCOMPARE(beyondTheNarrowEdge(tabWalk(start)), hidden);

    cutOff->setFocus(Qt::TabFocusReason);
    const int choice = cutOff->currentIndex();
    displaySettings->click();
    QVERIFY(!cutOff->hasFocus());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                    Qt::Key_Down);
    QCOMPARE(cutOff->currentIndex(), choice);
    QCOMPARE(beyondTheNarrowEdge(tabWalk(start)), QStringList());
    window->hide();
}

// Where a widget of the walk lies: "<header name>", "row<n>" for a field
// of row n (1..6), or "+" and "-" for the add and delete buttons.
QStringList partsWalked(const QList<QWidget *> &walk,
                        const QList<QWidget *> &header,
                        const std::function<QWidget *(int)> &row,
                        QWidget *add,
                        QWidget *remove)
{
    QStringList parts;
    for (QWidget *widget : walk) {
        QString part = widget == add ? QStringLiteral("+") : widget == remove ? QStringLiteral("-")
                     : header.contains(widget) ? widget->objectName() : QStringLiteral("?");
        for (int m = 0; m < trevasko::kModlineCount; ++m) {
            if (row(m) && row(m)->isAncestorOf(widget))
                part = QStringLiteral("row%1").arg(m + 1);
        }
        if (parts.isEmpty() || parts.last() != part || !part.startsWith(QLatin1String("row")))
            parts << part;
    }
    return parts;
}

// Tab's walk through a window shown wide with six rows, from its first
// header widget: the header as the eye reads it, each row from the top with
// its fields from left to right (a value page chosen after the row was
// built among them), then + and -.
template <typename View>
void checkTabFollowsTheEye(View &view,
                           QWidget *window,
                           QAbstractButton *displaySettings,
                           const QList<QWidget *> &header,
                           QWidget *add,
                           QWidget *remove,
                           QComboBox *destination)
{
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    view.slotWindowHeight(trevasko::kModlineCount);
    displaySettings->click();
    // A value page set up only now, with its fields.
    destination->setCurrentIndex(destination->findText(QStringLiteral("CC")));

    const QList<QWidget *> walk = tabWalk(header.first());
    QStringList expected;
    for (QWidget *widget : header)
        expected << widget->objectName();
    for (int m = 1; m <= trevasko::kModlineCount; ++m)
        expected << QStringLiteral("row%1").arg(m);
    expected << QStringLiteral("+") << QStringLiteral("-");
    const auto row = [&view](int m) -> QWidget * { return view.modline(m); };
    QCOMPARE(partsWalked(walk, header, row, add, remove), expected);
    for (int m = 0; m < trevasko::kModlineCount; ++m) {
        int x = -1;
        for (QWidget *widget : walk) {
            if (!view.modline(m)->isAncestorOf(widget))
                continue;
            const int at = widget->mapTo(window, QPoint(0, 0)).x();
            QVERIFY2(at >= x, qPrintable(widget->objectName()));
            x = at;
        }
    }
    QVERIFY(walk.contains(view.modline(4)->template findChild<QSpinBox *>(QStringLiteral("cc"))));
    displaySettings->click();
    window->hide();
}

} // namespace

class TestLazyWindows : public QObject
{
    Q_OBJECT

private slots:
    void init() { registerMidiMetaTypes(); }

    void keyWindowOpenedLateShowsWhatTheEarlyOneShows();
    void navWindowOpenedLateShowsWhatTheEarlyOneShows();
    void rowsBuiltAfterTheirWindowShowWhatRowsBuiltAtOnceShow();
    void editsInALateWindowStoreAsInAnEarlyOne();
    void aValuePageBuiltWhenChosenShowsTheModelAndStoresItsEdits();
    void aWindowBuiltBeforeAnyRecallStoresItsHeaderEdits();
    void linkingARowUnlinksAHiddenRowAsInAnEarlyWindow();
    void whatTheProgramChangeCoverHidesTakesNoFocus();
    void tabFollowsTheEye();
    void whatTheNarrowWindowHidesTakesNoFocus();
    void buildingRowsOfAPresetLinkingSeveralRowsStoresNothing();
};

void TestLazyWindows::keyWindowOpenedLateShowsWhatTheEarlyOneShows()
{
    auto twins = keyTwins();
    twins->play();
    QVERIFY(!twins->late.hasWindow());
    QCOMPARE(settingsText(twins->lateEngine->chain(1)), settingsText(twins->earlyEngine->chain(1)));

    // The rows the count hides wait until asked for, and then show what rows
    // built at once show.
    QCOMPARE(twins->late.shownModlines(), 4);
    QVERIFY(twins->late.hasRow(3) && !twins->late.hasRow(4) && !twins->late.hasRow(5));
    const QStringList lateShown = shownWhole(twins->late);
    // Every row's fields and the header's, at least.
    QVERIFY(lateShown.size() > 6 * 40);
    QCOMPARE(lateShown, shownWhole(twins->early));
    QCOMPARE(twins->late.shownModlines(), twins->early.shownModlines());

    // What the stored preset says, with the share missing from the ports
    // and standalone's recalls of B leaving init and delay alone.
    const Ui_keyWindowForm &w = twins->late.windowForm();
    const Ui_modlineForm &row = twins->late.modline(1)->form();
    QCOMPARE(twins->late.shownModlines(), 4);
    QCOMPARE(twins->late.boxForm().keyName->text(), QStringLiteral("K3"));
    QCOMPARE(w.keyname->text(), QStringLiteral("K3"));
    QCOMPARE(w.displayprefix->text(), QStringLiteral("P"));
    QCOMPARE(w.leddisplaymode->currentText(), QStringLiteral("Always"));
    QCOMPARE(w.counterMin->value(), 2);
    QCOMPARE(w.counterMax->value(), 9);
    QVERIFY(w.counterWrap->isChecked() && w.counterMin->isEnabled());
    QVERIFY(row.enable->isChecked());
    QCOMPARE(row.source->currentText(), QStringLiteral("Top"));
    QCOMPARE(row.table->currentText(), QStringLiteral("Counter Inc"));
    QCOMPARE(row.destination->currentText(), QStringLiteral("Y Inc Set"));
    QCOMPARE(row.initmode->currentText(), QStringLiteral("Once"));
    QCOMPARE(row.initvalue->value(), 55);
    QCOMPARE(row.delay->value(), 300);
    QCOMPARE(row.notechannel->value(), 5);
    QCOMPARE(row.polynote->value(), 61);
    QCOMPARE(row.ledgreen->currentText(), QStringLiteral("True"));
    QCOMPARE(row.notedevice->currentIndex(), -1);

    // The port the menus lacked comes back with them, in both windows.
    twins->refillPorts(kHostedPorts);
    QCOMPARE(row.notedevice->currentText(), kShare);
    QCOMPARE(shownWhole(twins->late), shownWhole(twins->early));
    QCOMPARE(settingsText(twins->lateEngine->chain(1)), settingsText(twins->earlyEngine->chain(1)));
}

void TestLazyWindows::navWindowOpenedLateShowsWhatTheEarlyOneShows()
{
    auto twins = navTwins();
    twins->play();
    QVERIFY(!twins->late.hasWindow());
    QCOMPARE(twins->lateEngine->isProgramChangeMode(), twins->earlyEngine->isProgramChangeMode());

    const int rows = twins->late.shownModlines();
    QVERIFY(rows < trevasko::kModlineCount);
    QVERIFY(twins->late.hasRow(rows - 1) && !twins->late.hasRow(rows));
    QCOMPARE(shownWhole(twins->late), shownWhole(twins->early));
    const Ui_navKeyWindowForm &w = twins->late.windowForm();
    const Ui_navModlineForm &row = twins->late.modline(1)->form();
    QVERIFY(w.navpadmode_programchange->isChecked());
    QVERIFY(twins->late.modlineCover()->isVisibleTo(twins->lateWindow()));
    QCOMPARE(w.counterMax->value(), 5);
    QCOMPARE(twins->late.boxForm().keyName->text(), QStringLiteral("NV"));
    QCOMPARE(row.source->currentText(), QStringLiteral("Nav Y"));
    QCOMPARE(row.destination->currentText(), QStringLiteral("CC"));
    QCOMPARE(row.initvalue->value(), 17);
    QCOMPARE(row.controldevice->currentIndex(), -1);

    twins->refillPorts(kHostedPorts);
    QCOMPARE(row.controldevice->currentText(), kShare);
    QCOMPARE(shownWhole(twins->late), shownWhole(twins->early));
    QCOMPARE(settingsText(twins->lateEngine->chain(1)), settingsText(twins->earlyEngine->chain(1)));
}

// A window built with two rows shown: the rows it leaves hidden take the
// recalls, mode switches and menu refills through their models, and show
// what rows built at once show when built.
void TestLazyWindows::rowsBuiltAfterTheirWindowShowWhatRowsBuiltAtOnceShow()
{
    auto twins = keyTwins();
    twins->late.slotWindowHeight(2);
    twins->lateWindow();
    QVERIFY(twins->late.hasRow(1) && !twins->late.hasRow(2));
    twins->play();
    twins->applyMode(QStringLiteral("standalone"), kStandalonePorts);
    // Row 5 was never shown; row 6 was built while preset B linked it.
    QVERIFY(!twins->late.hasRow(4) && twins->late.hasRow(5));

    QCOMPARE(shownWhole(twins->late), shownWhole(twins->early));
    for (int m = 0; m < trevasko::kModlineCount; ++m)
        QCOMPARE(settingsText(twins->lateEngine->chain(m)),
                 settingsText(twins->earlyEngine->chain(m)));
    const Ui_modlineForm &row = twins->late.modline(4)->form();
    QVERIFY(row.modlinedisplayenable->group() == &twins->late.displayGroup());
    // Standalone mode reached it: init mode serves hosted mode only.
    QVERIFY(row.source->isEnabled() && !row.initmode->isEnabled());
}

// The same edits in both windows: the same entries stored in the same
// order, the same dirty checks, the same settings in the engine.
void TestLazyWindows::editsInALateWindowStoreAsInAnEarlyOne()
{
    auto twins = keyTwins();
    twins->play();
    twins->lateWindow();

    struct Spies
    {
        explicit Spies(Key &key)
            : stores(&key.front(), &ModlineOwnerFront::signalStoreValue)
            , rowStores(&key.front().row(1), &ModlineRowFront::signalStoreValue)
        {}
        QSignalSpy stores;
        QSignalSpy rowStores;
    };
    Spies early(twins->early);
    Spies late(twins->late);

    const QList<std::function<void(Key &)>> edits{
        [](Key &k) { k.modline(1)->form().cc->setValue(33); },
        [](Key &k) { k.modline(1)->form().source->setCurrentText(QStringLiteral("Y Live")); },
        [](Key &k) { k.modline(1)->form().destination->setCurrentText(QStringLiteral("CC")); },
        [](Key &k) { k.modline(1)->form().controldevice->setCurrentText(kExpander); },
        [](Key &k) { k.modline(1)->form().gain->setValue(0.25); },
        [](Key &k) { k.modline(1)->form().ledred->setCurrentText(QStringLiteral("True")); },
        [](Key &k) { k.windowForm().counterMax->setValue(12); },
        [](Key &k) { QTest::keyClicks(k.windowForm().displayprefix, QStringLiteral("Q")); },
        [](Key &k) { QTest::keyClicks(k.boxForm().keyName, QStringLiteral("X")); },
    };
    for (const auto &edit : edits) {
        edit(twins->early);
        edit(twins->late);
    }

    QVERIFY(!late.rowStores.isEmpty() && !late.stores.isEmpty());
    QCOMPARE(late.stores, early.stores);
    QCOMPARE(late.rowStores, early.rowStores);
    QCOMPARE(settingsText(twins->lateEngine->chain(1)), settingsText(twins->earlyEngine->chain(1)));
    QCOMPARE(twins->lateEngine->counterLimits().max, 12);
    QCOMPARE(twins->lateEngine->displaySettings().name,
             twins->earlyEngine->displaySettings().name);
}

// Only one row of a window links the display. A linked row the count hides
// is in the window's group of display radios all the same, so linking
// another row unlinks it, in the engine too, as in a window built at once.
void TestLazyWindows::linkingARowUnlinksAHiddenRowAsInAnEarlyWindow()
{
    auto twins = keyTwins();
    twins->play();
    twins->library.select(1);
    twins->lateWindow();
    QVERIFY(twins->lateEngine->chain(5).settings().displayLinked);

    for (Key *view : {&twins->early, &twins->late})
        view->modline(0)->displayRadio()->click();

    QVERIFY(!twins->lateEngine->chain(5).settings().displayLinked);
    QVERIFY(twins->lateEngine->chain(0).settings().displayLinked);
    QCOMPARE(settingsText(twins->lateEngine->chain(5)), settingsText(twins->earlyEngine->chain(5)));
    QVERIFY(twins->late.modline(5)->isHidden());
}

// A preset linking several rows: the rows built for it, when the window
// opens after the recall, when the recall reaches an open window, or when
// the count grows, store nothing, leave the engine's links as they are and
// show what a window built at once shows. A click then links one row only,
// a row linked already or not.
void TestLazyWindows::buildingRowsOfAPresetLinkingSeveralRowsStoresNothing()
{
    struct Case
    {
        bool openedBeforeTheRecall;
        int clickedRow;
    };
    for (const auto [openedBeforeTheRecall, clickedRow] : {Case{false, 1}, Case{true, 0}}) {
        auto twins = keyTwins();
        twins->play();
        int stores = 0;
        const auto count = [&](auto *sender, auto storeSignal) {
            QObject::connect(sender, storeSignal, sender, [&stores] { ++stores; });
        };
        for (Key *view : {&twins->early, &twins->late}) {
            count(&view->front(), &ModlineOwnerFront::signalStoreValue);
            for (int m = 0; m < trevasko::kModlineCount; ++m)
                count(&view->front().row(m), &ModlineRowFront::signalStoreValue);
        }
        if (openedBeforeTheRecall)
            twins->lateWindow();
        twins->library.select(2);
        twins->lateWindow();
        QVERIFY(twins->late.hasRow(5) && twins->late.modline(5)->isHidden());
        for (Key *view : {&twins->early, &twins->late})
            view->slotWindowHeight(trevasko::kModlineCount);

        QCOMPARE(stores, 0);
        for (const int m : kLinkedRows) {
            QVERIFY(twins->lateEngine->chain(m).settings().displayLinked);
            QVERIFY(twins->late.modline(m)->displayRadio()->isChecked());
        }
        QCOMPARE(shownWhole(twins->late), shownWhole(twins->early));

        for (Key *view : {&twins->early, &twins->late})
            view->modline(clickedRow)->displayRadio()->click();
        for (int m = 0; m < trevasko::kModlineCount; ++m) {
            QCOMPARE(twins->lateEngine->chain(m).settings().displayLinked, m == clickedRow);
            QCOMPARE(settingsText(twins->lateEngine->chain(m)),
                     settingsText(twins->earlyEngine->chain(m)));
        }
        QCOMPARE(shownWhole(twins->late), shownWhole(twins->early));
    }
}

// Choosing a destination whose page a row has not shown yet sets up its
// channel and port: they show what the row's model holds, and their edits
// store and reach the engine as those of a page set up at once.
void TestLazyWindows::aValuePageBuiltWhenChosenShowsTheModelAndStoresItsEdits()
{
    auto twins = keyTwins();
    twins->play();
    twins->lateWindow();
    Modline *early = twins->early.modline(1);
    Modline *late = twins->late.modline(1);
    early->form();
    QVERIFY(!late->findChild<QSpinBox *>(QStringLiteral("controlchannel")));
    const ModlineMessageFields model =
        late->model().chosen().settings.messageFields(ModlineDestination::CC);

    QSignalSpy earlyStores(&early->front(), &ModlineRowFront::signalStoreValue);
    QSignalSpy lateStores(&late->front(), &ModlineRowFront::signalStoreValue);
    for (Modline *row : {early, late})
        row->findChild<QComboBox *>(QStringLiteral("destination"))
            ->setCurrentText(QStringLiteral("CC"));
    auto *channel = late->findChild<QSpinBox *>(QStringLiteral("controlchannel"));
    auto *port = late->findChild<QComboBox *>(QStringLiteral("controldevice"));
    QVERIFY(channel && port && channel->isVisibleTo(late));
    QCOMPARE(channel->value(), model.channel);
    // The ports lack the model's port: the menu shows none and stands for it.
    QCOMPARE(model.port, kShare);
    QCOMPARE(port->currentIndex(), -1);
    QCOMPARE(late->model().chosen().settings.messageFields(ModlineDestination::CC).port, kShare);

    for (Modline *row : {early, late}) {
        row->findChild<QSpinBox *>(QStringLiteral("controlchannel"))->setValue(11);
        row->findChild<QComboBox *>(QStringLiteral("controldevice"))->setCurrentText(kExpander);
    }
    QCOMPARE(lateStores.count(), 3);
    QCOMPARE(lateStores, earlyStores);
    QCOMPARE(settingsText(twins->lateEngine->chain(1)), settingsText(twins->earlyEngine->chain(1)));
    QCOMPARE(twins->lateEngine->chain(1).settings().messageFields(ModlineDestination::CC).channel,
             11);
}

// A window opened before the library's first recall reaches it still takes
// the user's header edits into the preset and the engine.
void TestLazyWindows::aWindowBuiltBeforeAnyRecallStoresItsHeaderEdits()
{
    auto keys = keyTwins();
    QSignalSpy keyStores(&keys->late.front(), &ModlineOwnerFront::signalStoreValue);
    keys->lateWindow();
    QTest::keyClicks(keys->late.windowForm().displayprefix, QStringLiteral("Q"));
    QCOMPARE(keyStores.count(), 1);
    QCOMPARE(keyStores.at(0).at(0).toString(), keyHeader("prefix"));
    QCOMPARE(keys->lateEngine->displaySettings().prefix, QStringLiteral("Q"));

    auto pads = navTwins();
    QSignalSpy navStores(&pads->late.front(), &ModlineOwnerFront::signalStoreValue);
    pads->lateWindow();
    QTest::keyClicks(pads->late.windowForm().displayprefix, QStringLiteral("Q"));
    QCOMPARE(navStores.count(), 1);
    QCOMPARE(navStores.at(0).at(0).toString(), QStringLiteral("nav_prefix"));
}

// Tab walks past the header's name, display mode and prefix and each row's
// LED menus and display switch while the display settings are hidden, in
// rows built with the window and later; Down on a hidden LED menu once
// changed it unseen.
void TestLazyWindows::whatTheNarrowWindowHidesTakesNoFocus()
{
    auto keys = keyTwins();
    keys->play();
    Key &key = keys->late;
    checkWhatTheNarrowWindowHidesTakesNoFocus(
        key, key.keyWindow(), key.windowForm().ledDisplayCheckBox,
        key.modline(1)->template findChild<QComboBox *>(QStringLiteral("ledgreen")),
        {"displayprefix", "keyname", "leddisplaymode", "ledgreen", "ledred",
         "modlinedisplayenable"});

    auto pads = navTwins();
    pads->play();
    // Preset B's pad is in modline mode: no cover lies over its rows.
    pads->library.select(1);
    NavKey &nav = pads->late;
    checkWhatTheNarrowWindowHidesTakesNoFocus(
        nav, nav.navWindow(), nav.windowForm().showLEDSettings, nav.windowForm().leddisplaymode,
        {"displayprefix", "keyname", "leddisplaymode", "modlinedisplayenable"});
}

// In program change mode the cover keeps the rows and their buttons from
// the mouse, and from the keyboard: a row field that has the focus loses it,
// Down then changes no row, and Tab passes the rows by, rows built while
// covered too; back in modline mode Tab reaches them again.
void TestLazyWindows::whatTheProgramChangeCoverHidesTakesNoFocus()
{
    auto pads = navTwins();
    pads->play();
    pads->library.select(1);
    NavKey &nav = pads->late;
    const Ui_navKeyWindowForm &w = nav.windowForm();
    QWidget *window = nav.navWindow();
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QVERIFY(w.navpadmode_modline->isChecked());
    QVERIFY(!nav.hasRow(5));

    const auto underTheCover = [&nav, &w](const QList<QWidget *> &walk) {
        QStringList names;
        for (QWidget *widget : walk) {
            bool inRow = false;
            for (int m = 0; m < trevasko::kModlineCount; ++m)
                inRow = inRow || (nav.hasRow(m) && nav.modline(m)->isAncestorOf(widget));
            if (inRow || widget == w.addmodline || widget == w.deletemodline)
                names << widget->objectName();
        }
        return names;
    };
    QVERIFY(!underTheCover(tabWalk(w.navpadmode_modline)).isEmpty());

    auto *mode = nav.modline(0)->findChild<QComboBox *>(QStringLiteral("initmode"));
    QVERIFY(mode);
    mode->setFocus(Qt::TabFocusReason);
    QVERIFY(mode->hasFocus());
    const int choice = mode->currentIndex();
    QSignalSpy rowStores(&nav.front().row(0), &ModlineRowFront::signalStoreValue);
    w.navpadmode_programchange->click();
    QVERIFY(nav.modlineCover()->isVisible());
    QVERIFY(!mode->hasFocus());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                    Qt::Key_Down);
    QCOMPARE(mode->currentIndex(), choice);
    QCOMPARE(rowStores.count(), 0);

    // Six rows, the last two built under the cover, and the display
    // settings shown, which widen the cover.
    nav.slotWindowHeight(trevasko::kModlineCount);
    QVERIFY(nav.hasRow(5));
    w.showLEDSettings->click();
    const QList<QWidget *> covered = tabWalk(w.navpadmode_programchange);
    QCOMPARE(underTheCover(covered), QStringList());
    QVERIFY(covered.contains(w.counterMin));
    QVERIFY(covered.contains(w.showLEDSettings));
    // The display fields below the header's line lie under the cover too.
    QVERIFY(!covered.contains(w.keyname));

    w.navpadmode_modline->click();
    QVERIFY(nav.modlineCover()->isHidden());
    const QList<QWidget *> open = tabWalk(w.navpadmode_modline);
    QVERIFY(open.contains(mode));
    QVERIFY(open.contains(nav.modline(5)->findChild<QComboBox *>(QStringLiteral("initmode"))));
    QVERIFY(open.contains(w.addmodline));
    QVERIFY(open.contains(w.keyname));
    window->hide();
}

// Tab follows the eye in a key's window and the nav pad's: the header from
// the top left to the top right (and the display fields under the switch),
// each row from the top, then + and - at the bottom left.
void TestLazyWindows::tabFollowsTheEye()
{
    auto keys = keyTwins();
    keys->play();
    Key &key = keys->late;
    const Ui_keyWindowForm &k = key.windowForm();
    checkTabFollowsTheEye(key, key.keyWindow(), k.ledDisplayCheckBox,
                          {k.counterMin, k.counterMax, k.counterWrap, k.ledDisplayCheckBox,
                           k.keyname, k.leddisplaymode, k.displayprefix},
                          k.addmodline, k.deletemodline,
                          key.modline(4)->findChild<QComboBox *>(QStringLiteral("destination")));

    auto pads = navTwins();
    pads->play();
    pads->library.select(1);
    NavKey &nav = pads->late;
    const Ui_navKeyWindowForm &n = nav.windowForm();
    checkTabFollowsTheEye(nav, nav.navWindow(), n.showLEDSettings,
                          {n.navpadmode_modline, n.counterMin, n.counterMax, n.counterWrap,
                           n.showLEDSettings, n.displayprefix, n.leddisplaymode, n.keyname},
                          n.addmodline, n.deletemodline,
                          nav.modline(4)->findChild<QComboBox *>(QStringLiteral("destination")));
}

QTEST_MAIN(TestLazyWindows)
#include "tst_lazywindows.moc"
