#pragma once

// A walk over a view's fields, each edited as the user would edit it: the
// edit is written once, through the view's front into the engine or the
// row's model it shows; the front stores one entry (its name, its value of
// the field's type, preset -1) into the library and has it checked; what
// the engine then holds is what was stored, and the view is not made to
// show the engine again.

#include "editor/ModlineRow.h"
#include "hosted/ModlineOwnerEngine.h"
#include "hosted/ModlineRowModel.h"
#include "presets/PresetInterface.h"
#include "widgets/FieldValues.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <functional>

struct FieldEdit
{
    // The widget's object name, under the walk's root.
    const char *widget;
    // The entry's field, after the entry prefix.
    const char *field;
    // What the edit stores, of the type it is stored as.
    QVariant stored;
    // How many stores the edit makes (typing stores once per keystroke, a
    // name typed in the box also through the window's mirror).
    int stores = 1;
};

// The user's edit of a widget to a value: a click on a check box or radio
// button (the value its click gives it), a chosen menu item, the text
// typed into an emptied line edit, a spin box's new value.
inline void editAsUser(QWidget *widget, const QVariant &value)
{
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        button->click();
    } else if (auto *menu = qobject_cast<QComboBox *>(widget)) {
        menu->setCurrentIndex(menu->findText(value.toString()));
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        edit->clear();
        QTest::keyClicks(edit, value.toString());
    } else if (auto *box = qobject_cast<QDoubleSpinBox *>(widget)) {
        box->setValue(value.toDouble());
    } else if (auto *box = qobject_cast<QSpinBox *>(widget)) {
        box->setValue(value.toInt());
    }
}

// Walks the edits. storeSender: the view's front or the row's front the
// fields are written into, which stores them; shownChanged: its signal
// that makes the view show the engine again, which no edit may emit.
// engineValue: what the engine holds for a field now. working: the
// library's working entry of that name.
template <typename Sender, typename ShownSignal>
void walkFieldEdits(const QList<FieldEdit> &edits,
                    QWidget *root,
                    Sender *storeSender,
                    ShownSignal shownChanged,
                    const QString &entryPrefix,
                    PresetInterface *library,
                    const std::function<QVariant(const QString &field)> &engineValue,
                    const std::function<QVariant(const QString &entry)> &working)
{
    QSignalSpy stores(storeSender, &Sender::signalStoreValue);
    QSignalSpy checks(library, &PresetInterface::signalPresetDirty);
    QSignalSpy shown(storeSender, shownChanged);
    for (const FieldEdit &edit : edits) {
        const QString name = QLatin1String(edit.widget);
        auto *widget = root->findChild<QWidget *>(name);
        QVERIFY2(widget, edit.widget);
        stores.clear();
        checks.clear();
        editAsUser(widget, edit.stored);
        const QString entry = entryPrefix + QLatin1String(edit.field);
        QVERIFY2(stores.count() == edit.stores,
                 qPrintable(QStringLiteral("%1: %2 stores").arg(name).arg(stores.count())));
        const QVariantList last = stores.last();
        QCOMPARE(last.at(0).toString(), entry);
        QVERIFY2(last.at(1).typeId() == edit.stored.typeId(), edit.widget);
        QCOMPARE(last.at(1), edit.stored);
        QCOMPARE(last.at(2).toInt(), -1);
        // Every store is followed by the library's dirty check.
        QCOMPARE(checks.count(), edit.stores);
        QCOMPARE(working(entry), edit.stored);
        QVERIFY2(engineValue(QLatin1String(edit.field)) == edit.stored, edit.widget);
    }
    QCOMPARE(shown.count(), 0);
}

// Every widget of a row that stores the field shows the value, as a recall
// of the stored entry would show it.
inline bool rowShowsField(ModlineRow *row, const QString &field, const QVariant &value)
{
    const ModlineWidgets &widgets = row->widgets();
    for (QWidget *widget : widgets.storingWidgets()) {
        if (widgets.fieldOf(widget) == field && FieldValues::stored(widget) != value)
            return false;
    }
    return true;
}

// What a row's model holds for a field, as the chain works with it (the
// LED modes and the OSC route, which no chain takes, as the model keeps
// them); a field several destinations share reads as invalid unless all of
// them hold the same.
inline QVariant rowEngineValue(const ModlineRowModel &model, const QString &field)
{
    const ModlineSettings s = model.chain().settings();
    const ModlineTransformValues &t = s.transform;
    using D = ModlineDestination;
    const auto shared = [&s](const QList<D> &destinations, auto part) -> QVariant {
        const QVariant first = part(s.messageFields(destinations.first()));
        for (const D d : destinations) {
            if (part(s.messageFields(d)) != first)
                return {};
        }
        return first;
    };
    const QList<D> channels{D::NoteSet,   D::NoteLive,   D::CC,         D::Bank,
                            D::Program,   D::PitchBend,  D::Aftertouch, D::PolyAftertouch};
    const QHash<QString, std::function<QVariant()>> values{
        {"enable", [&] { return QVariant(t.enabled); }},
        {"initmode", [&] { return QVariant(s.initMode); }},
        {"initvalue", [&] { return QVariant(s.initValue); }},
        {"source", [&] { return QVariant(t.source); }},
        {"gain", [&] { return QVariant(double(t.gain)); }},
        {"offset", [&] { return QVariant(t.offset); }},
        {"table", [&] { return QVariant(t.table); }},
        {"min", [&] { return QVariant(t.min); }},
        {"max", [&] { return QVariant(t.max); }},
        {"slew", [&] { return QVariant(t.slew); }},
        {"delay", [&] { return QVariant(t.delay); }},
        {"destination", [&] { return QVariant(t.destination); }},
        {"note",
         [&] {
             return shared({D::NoteSet, D::PolyAftertouch},
                           [](const ModlineMessageFields &f) { return QVariant(f.number); });
         }},
        {"velocity",
         [&] {
             return shared({D::NoteSet, D::NoteLive},
                           [](const ModlineMessageFields &f) { return QVariant(f.velocity); });
         }},
        {"cc", [&] { return QVariant(s.messageFields(D::CC).number); }},
        {"bankmsb", [&] { return QVariant(s.messageFields(D::Bank).number); }},
        {"mmcid", [&] { return QVariant(s.messageFields(D::MMC).number); }},
        {"mmcfunction", [&] { return QVariant(s.messageFields(D::MMC).mmcFunction); }},
        {"channel",
         [&] {
             return shared(channels,
                           [](const ModlineMessageFields &f) { return QVariant(f.channel); });
         }},
        {"device",
         [&] {
             return shared(channels + QList<D>{D::MMC},
                           [](const ModlineMessageFields &f) { return QVariant(f.port); });
         }},
        {"oscroute", [&] { return QVariant(model.chosen().oscRoute); }},
        {"ledgreen", [&] { return QVariant(model.chosen().ledGreen); }},
        {"ledred", [&] { return QVariant(model.chosen().ledRed); }},
        {"displaylinked", [&] { return QVariant(s.displayLinked); }},
    };
    const auto found = values.constFind(field);
    return found == values.constEnd() ? QVariant() : (*found)();
}

// A header field as its engine holds it.
inline QVariant headerEngineValue(const ModlineOwnerEngine &engine,
                                  const KeyCounterLimits &counter,
                                  const QString &field)
{
    const ModlineOwnerEngine::DisplaySettings &display = engine.displaySettings();
    if (field == QLatin1String("name"))
        return display.name;
    if (field == QLatin1String("prefix"))
        return display.prefix;
    if (field == QLatin1String("displaymode"))
        return display.mode;
    if (field == QLatin1String("counter_min"))
        return counter.min;
    if (field == QLatin1String("counter_max"))
        return counter.max;
    if (field == QLatin1String("counter_wrap"))
        return counter.wrap;
    return {};
}
