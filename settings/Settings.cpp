#include "settings/Settings.h"

#include "core/GuardedJsonFile.h"
#include "core/ResourcePaths.h"
#include "core/SystemNames.h"
#include "core/TimerService.h"
#include "settings/FactorySettings.h"
#include "settings/MidiInputRelay.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>

#include <cmath>
#include <optional>

namespace {

const QString globalMember = QStringLiteral("Global");
const QString gainSliderName = QStringLiteral("global_gain_slider");
const QString gainSetting = QStringLiteral("global_gain");
const QString livePedalName = QStringLiteral("livepedalvalue");

bool isNumberType(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// What a recalled entry gives a widget. A missing entry gives nothing and is
// not worth a word; an entry the widget cannot take (a text for a number, a
// number that is not finite) is reported and treated as missing.
class EntryReader
{
public:
    EntryReader(const QVariantMap &preset, const QString &name)
        : m_name(name)
        , m_entry(preset.value(name))
    {}

    // A finite number, from an integer or a real.
    std::optional<double> number() const
    {
        if (!m_entry.isValid())
            return std::nullopt;
        if (isNumberType(m_entry)) {
            const double value = m_entry.toDouble();
            if (std::isfinite(value))
                return value;
        }
        reject("a finite number");
        return std::nullopt;
    }

    // The number within [min, max], rounded; a missing entry reads as 0,
    // raised to the minimum. Clamping comes before any cast, so no value of
    // the file can overflow one.
    double numberInRange(double min, double max, double scale = 1.0) const
    {
        const std::optional<double> value = number();
        if (!value)
            return qBound(min, 0.0, max);
        const double scaled = *value * scale;
        if (scaled < min || scaled > max) {
            qDebug().noquote() << QStringLiteral(
                                      "WARNING: the setting \"%1\" holds %2, outside %3 to %4; "
                                      "the window shows the nearest end")
                                      .arg(m_name)
                                      .arg(*value)
                                      .arg(min / scale)
                                      .arg(max / scale);
        }
        return qBound(min, scaled, max);
    }

    int integerInRange(int min, int max, double scale = 1.0) const
    {
        return int(std::lround(numberInRange(min, max, scale)));
    }

    // A truth value: true or false, or a number (0 is false).
    bool truth() const
    {
        if (!m_entry.isValid())
            return false;
        if (m_entry.typeId() == QMetaType::Bool)
            return m_entry.toBool();
        if (isNumberType(m_entry) && std::isfinite(m_entry.toDouble()))
            return m_entry.toDouble() != 0;
        reject("a truth value");
        return false;
    }

    std::optional<QString> text() const
    {
        if (!m_entry.isValid())
            return std::nullopt;
        if (m_entry.typeId() == QMetaType::QString)
            return m_entry.toString();
        reject("a text");
        return std::nullopt;
    }

private:
    void reject(const char *wanted) const
    {
        qDebug().noquote() << QStringLiteral(
                                  "WARNING: the setting \"%1\" is not %2 (%3); the window "
                                  "shows it as missing")
                                  .arg(m_name, QLatin1String(wanted),
                                       QLatin1String(m_entry.metaType().name()));
    }

    QString m_name;
    QVariant m_entry;
};

bool isClass(const QWidget *widget, const char *className)
{
    return qstrcmp(widget->metaObject()->className(), className) == 0;
}

// Widgets whose children Qt builds itself.
bool keepsInternalWidgets(const QWidget *widget)
{
    return qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSlider *>(widget);
}

void collectWidgets(const QWidget *parent, QList<QWidget *> &found)
{
    for (QObject *child : parent->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        found.append(widget);
        if (!keepsInternalWidgets(widget))
            collectWidgets(widget, found);
    }
}

} // namespace

Settings::Settings(const EngineServices &services, QWidget *parent)
    : QWidget(parent)
{
    hide();
    saveTimer = services.time->createTimer(this);
    saveTimer->setSingleShot(true);
    connect(saveTimer, &EngineTimer::timeout, this, &Settings::slotSaveSettingsTimeout);

    settingsWindow = new QWidget(this, Qt::Tool | Qt::WindowStaysOnTopHint |
                                           Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    settingsWindow->hide();
    ui.setupUi(settingsWindow);
    settingsWindow->setWindowTitle(QStringLiteral("Settings"));

    slotSetJSONPath();

    static const char letters[] = "ABCDEFGH";
    for (int i = 0; i < inputLineCount; ++i)
        inputLines[size_t(i)].setInstance(QString(QLatin1Char(letters[i])));
    inputRelay = new MidiInputRelay(inputLines, services, this);

    slotConnectElements();

    ui.settingsViews->setCurrentIndex(0);
    for (int page = 0; page < 4; ++page)
        connect(ui.tabButton(page), &QRadioButton::clicked, this, &Settings::slotViewSelector);

    slotRecallSettings();

    // The OSC settings are shown and kept, never used.
    ui.oscinputframe->setEnabled(false);
    buildCalibrationView(services);
    settingsWindow->setFixedSize(settingsWindow->width(), 396);
}

Settings::~Settings()
{
    flushPendingSave();
}

bool Settings::isSavePending() const
{
    return saveTimer->isActive();
}

void Settings::flushPendingSave()
{
    if (!saveTimer->isActive())
        return;
    saveTimer->stop();
    slotWriteSettings();
}

// ---- the file

void Settings::slotSetJSONPath()
{
    settingsPath = ResourcePaths::presetsDir() + QStringLiteral("settings.json");
}

void Settings::slotReadSettings()
{
    // A "Global" member that is not an object would be replaced by the
    // first edit: the file is kept aside as it is before that can happen.
    const auto globalUnusable = [](const QVariantMap &document) {
        return document.contains(globalMember) &&
               document.value(globalMember).typeId() != QMetaType::QVariantMap;
    };
    const GuardedJsonFile::Read file = GuardedJsonFile::read(
        settingsPath, jsonParser, [&globalUnusable](const GuardedJsonFile::Read &read) {
            return !read.blank && (!read.isObject() || globalUnusable(read.content.toMap()));
        });
    if (!file.isOpen()) {
        qDebug() << "WARNING: Settings JSON not found";
        if (file.protect)
            protectUnreadableFile = true;
        return;
    }
    protectUnreadableFile = file.protect;
    settingsRoot = file.isObject() ? file.content.toMap() : QVariantMap();
    if (globalUnusable(settingsRoot))
        settingsRoot.remove(globalMember);
}

void Settings::slotWriteSettings()
{
    const auto result = GuardedJsonFile::write(
        settingsPath, protectUnreadableFile, [this]() -> std::optional<QByteArray> {
            bool serialized = false;
            QByteArray text = jsonSerializer.serialize(settingsRoot, &serialized);
            if (!serialized) {
                qDebug().noquote()
                    << QStringLiteral("WARNING: %1 was not written: the settings hold a real that "
                                      "is not a finite number")
                           .arg(settingsPath);
                return std::nullopt;
            }
            return text;
        });
    if (result == GuardedJsonFile::WriteResult::OpenFailed)
        qDebug() << "Settings not found on write";
}

// ---- store and recall

void Settings::slotStoreSettings(QString name, QVariant value)
{
    QVariantMap global = settingsRoot.value(globalMember).toMap();
    global.insert(name, value);
    settingsRoot.insert(globalMember, global);
}

void Settings::slotRecallSettings()
{
    const QVariant global = settingsRoot.value(globalMember);
    const QVariantMap preset =
        global.typeId() == QMetaType::QVariantMap ? global.toMap() : QVariantMap();
    emit signalRecallSettings(preset, settingsRoot);
}

void Settings::slotRecallPreset(QVariantMap preset, QVariantMap settings)
{
    Q_UNUSED(settings);
    slotDisconnectElements();
    for (QWidget *widget : formWidgets())
        recallWidget(widget, preset);
    slotConnectElements();
    slotEmitAllSettings();
}

QList<QWidget *> Settings::formWidgets() const
{
    QList<QWidget *> found;
    collectWidgets(settingsWindow, found);
    return found;
}

void Settings::selectExactText(QComboBox *menu, const QString &text)
{
    menu->setCurrentIndex(menu->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void Settings::recallWidget(QWidget *widget, const QVariantMap &preset)
{
    const QString name = widget->objectName();
    if (isClass(widget, "QSpinBox")) {
        auto *box = static_cast<QSpinBox *>(widget);
        box->setValue(EntryReader(preset, name).integerInRange(box->minimum(), box->maximum()));
    } else if (isClass(widget, "QDoubleSpinBox")) {
        auto *box = static_cast<QDoubleSpinBox *>(widget);
        box->setValue(EntryReader(preset, name).numberInRange(box->minimum(), box->maximum()));
    } else if (isClass(widget, "QSlider")) {
        if (name != gainSliderName)
            return;
        auto *slider = static_cast<QSlider *>(widget);
        // Rounded: a gain of 0.29 is 28.999... hundredths as a real, and
        // truncating it would move the slider down one step per restart.
        slider->setValue(EntryReader(preset, gainSetting)
                             .integerInRange(slider->minimum(), slider->maximum(), 100.0));
    } else if (isClass(widget, "QCheckBox")) {
        static_cast<QCheckBox *>(widget)->setChecked(EntryReader(preset, name).truth());
    } else if (isClass(widget, "QComboBox")) {
        auto *menu = static_cast<QComboBox *>(widget);
        const std::optional<QString> text = EntryReader(preset, name).text();
        if (text)
            selectExactText(menu, *text);
        else
            menu->setCurrentIndex(-1);
    } else if (isClass(widget, "QLineEdit")) {
        static_cast<QLineEdit *>(widget)->setText(
            EntryReader(preset, name).text().value_or(QString()));
    } else if (isClass(widget, "QRadioButton")) {
        // Unchecking the selected button of an exclusive group does nothing,
        // so a group never loses its selection here.
        static_cast<QRadioButton *>(widget)->setChecked(EntryReader(preset, name).truth());
    }
}

// ---- connections

void Settings::slotConnectElements()
{
    connect(ui.global_gain_resetbutton, &QToolButton::clicked, this, &Settings::slotResetGlobalGain,
            Qt::UniqueConnection);
    for (QWidget *widget : formWidgets())
        connectWidget(widget);
    connect(inputRelay, &MidiInputRelay::signalLineValue, this, &Settings::slotShowInputValue,
            Qt::UniqueConnection);
    connect(this, &Settings::signalRecallSettings, this, &Settings::slotRecallPreset,
            Qt::UniqueConnection);
    connect(this, &Settings::signalStoreValue, this, &Settings::slotStoreSettings,
            Qt::UniqueConnection);
    connect(ui.startcalibration_button, &QToolButton::clicked, this,
            &Settings::slotStartCalibration, Qt::UniqueConnection);
    connect(ui.resetcalibration_button, &QToolButton::clicked, this,
            &Settings::slotResetCalibration, Qt::UniqueConnection);
}

void Settings::slotDisconnectElements()
{
    for (QWidget *widget : formWidgets())
        disconnectWidget(widget);
    disconnect(inputRelay, &MidiInputRelay::signalLineValue, this, &Settings::slotShowInputValue);
    disconnect(this, &Settings::signalRecallSettings, this, &Settings::slotRecallPreset);
    disconnect(this, &Settings::signalStoreValue, this, &Settings::slotStoreSettings);
    disconnect(ui.startcalibration_button, &QToolButton::clicked, this,
               &Settings::slotStartCalibration);
    disconnect(ui.resetcalibration_button, &QToolButton::clicked, this,
               &Settings::slotResetCalibration);
}

void Settings::connectWidget(QWidget *widget)
{
    const QString name = widget->objectName();
    const auto unique = Qt::UniqueConnection;
    if (isClass(widget, "QSpinBox")) {
        // Value displays show incoming values and are never stored.
        if (!name.contains(QLatin1String("value")))
            connect(static_cast<QSpinBox *>(widget), &QSpinBox::valueChanged, this,
                    &Settings::slotValueChanged, unique);
    } else if (isClass(widget, "QDoubleSpinBox")) {
        connect(static_cast<QDoubleSpinBox *>(widget), &QDoubleSpinBox::valueChanged, this,
                &Settings::slotValueChanged, unique);
    } else if (isClass(widget, "QSlider")) {
        connect(static_cast<QSlider *>(widget), &QSlider::valueChanged, this,
                &Settings::slotValueChanged, unique);
    } else if (isClass(widget, "QCheckBox")) {
        // Only a click stores: a box set by the program does not.
        connect(static_cast<QCheckBox *>(widget), &QCheckBox::clicked, this,
                &Settings::slotValueChanged, unique);
    } else if (isClass(widget, "QComboBox")) {
        auto *menu = static_cast<QComboBox *>(widget);
        connect(menu, &QComboBox::currentIndexChanged, this, &Settings::slotValueChanged, unique);
        if (name.contains(QLatin1String("_settings_device")) && !inputDeviceMenus.contains(menu))
            inputDeviceMenus.append(menu);
    } else if (isClass(widget, "QLineEdit")) {
        // Only typing stores.
        connect(static_cast<QLineEdit *>(widget), &QLineEdit::textEdited, this,
                &Settings::slotValueChanged, unique);
    } else if (isClass(widget, "QRadioButton")) {
        // The key safety buttons, not the tabs; both the newly selected and
        // the deselected button store.
        if (name.contains(QLatin1String("sensorresponse")) || name.contains(QLatin1String("mode")))
            connect(static_cast<QRadioButton *>(widget), &QRadioButton::toggled, this,
                    &Settings::slotValueChanged, unique);
    }
}

void Settings::disconnectWidget(QWidget *widget)
{
    // Every change signal the connect walk may have used; disconnecting one
    // that was never connected does nothing.
    if (auto *box = qobject_cast<QSpinBox *>(widget))
        disconnect(box, &QSpinBox::valueChanged, this, &Settings::slotValueChanged);
    else if (auto *box = qobject_cast<QDoubleSpinBox *>(widget))
        disconnect(box, &QDoubleSpinBox::valueChanged, this, &Settings::slotValueChanged);
    else if (auto *slider = qobject_cast<QSlider *>(widget))
        disconnect(slider, &QSlider::valueChanged, this, &Settings::slotValueChanged);
    else if (auto *box = qobject_cast<QCheckBox *>(widget))
        disconnect(box, &QCheckBox::clicked, this, &Settings::slotValueChanged);
    else if (auto *menu = qobject_cast<QComboBox *>(widget))
        disconnect(menu, &QComboBox::currentIndexChanged, this, &Settings::slotValueChanged);
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        disconnect(edit, &QLineEdit::textEdited, this, &Settings::slotValueChanged);
    else if (auto *button = qobject_cast<QRadioButton *>(widget))
        disconnect(button, &QRadioButton::toggled, this, &Settings::slotValueChanged);
}

// ---- edits and the debounced save

void Settings::slotValueChanged()
{
    QObject *source = sender();
    if (!source)
        return;
    const QString name = source->objectName();
    // The live pedal display is moved by the program many times a second:
    // it is no setting and must not hold a pending save back.
    if (name == livePedalName)
        return;
    // Every change moves the one deadline on, so a burst is written once.
    saveTimer->start(saveDelayMs);

    auto *widget = qobject_cast<QWidget *>(source);
    if (!widget)
        return;
    QString settingName = name;
    QVariant value;
    if (isClass(widget, "QSpinBox")) {
        value = static_cast<QSpinBox *>(widget)->value();
    } else if (isClass(widget, "QDoubleSpinBox")) {
        value = static_cast<QDoubleSpinBox *>(widget)->value();
    } else if (isClass(widget, "QSlider")) {
        if (name != gainSliderName)
            return;
        settingName = gainSetting;
        value = static_cast<QSlider *>(widget)->value() * 0.01;
    } else if (isClass(widget, "QCheckBox")) {
        value = static_cast<QCheckBox *>(widget)->isChecked();
    } else if (isClass(widget, "QComboBox")) {
        value = static_cast<QComboBox *>(widget)->currentText();
    } else if (isClass(widget, "QLineEdit")) {
        value = static_cast<QLineEdit *>(widget)->text();
    } else if (isClass(widget, "QRadioButton")) {
        value = static_cast<QRadioButton *>(widget)->isChecked();
    } else {
        return;
    }
    emit signalStoreValue(settingName, value);
}

void Settings::slotSaveSettingsTimeout()
{
    slotWriteSettings();
    slotEmitAllSettings();
    slotSetMidiInputLineParams();
}

// ---- the window

void Settings::slotResetGlobalGain()
{
    ui.global_gain_slider->setValue(100);
}

void Settings::slotOpenSettings()
{
    settingsWindow->show();
    settingsWindow->raise();
}

void Settings::slotViewSelector()
{
    qDebug() << "slotViewSelectorCalled";
    static const int heights[4] = {396, 480, 495, 415};
    for (int page = 0; page < 4; ++page) {
        if (sender() == ui.tabButton(page)) {
            ui.settingsViews->setCurrentIndex(page);
            settingsWindow->setFixedSize(windowWidth, heights[page]);
            return;
        }
    }
}

void Settings::slotSetMode(QString m)
{
    mode = m;
    const bool hosted = mode == trevasko::kHostedMode;
    ui.scenechange_enable->setEnabled(!hosted);
    ui.midiinputframe->setEnabled(hosted);
}

// ---- factory settings

void Settings::slotConstructSettingsDefaultMap()
{
    FactorySettings::setEntries(defaultSettingsMap);
}

void Settings::slotWriteDefaultSettings()
{
    slotConstructSettingsDefaultMap();
    settingsRoot.insert(globalMember, defaultSettingsMap);
    slotWriteSettings();
}
