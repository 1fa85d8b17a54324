/*
 * Builds the device's attribute statements from a setlist and the settings document, runs them
 * through the sysex protocol module to get the presets and settings images, and emits those for
 * sending. It also checks the bundled firmware file and parses the device's version reply.
 * composeStatements produces plain data, and buildImages turns it into bytes through a fresh
 * module context. slotComposeAttributeListFromSetlist chains the two and sends each image in turn.
 * The module keeps its results in namespace-level variables, so every call into it stays on the
 * GUI thread, and a composition may not start while another is still sending.
 */
#include "device/SysExComposer.h"

#include "core/GuiThread.h"
#include "core/ResourcePaths.h"
#include "core/SystemNames.h"
#include "device/DeviceLog.h"
#include "sysex/AttributeLanguage.h"
#include "sysex/FirmwareIdentity.h"
#include "sysex/ImageBuilder.h"
#include "sysex/SysExCodec.h"
#include "sysex/SysExConsole.h"

#include <QDebug>
#include <QFile>

namespace {
const QString kDeviceDestination = trevasko::kDevicePort1Name;

using A = StatementAtom;

// A missing key or a non-numeric value reads as 0, and textOf likewise yields an empty byte array,
// so every set statement is emitted even for fields the map lacks.
qint64 intOf(const QVariantMap &map, const QString &key)
{
    return map.value(key).toLongLong();
}

float realOf(const QVariantMap &map, const QString &key)
{
    return map.value(key).toFloat();
}

QByteArray textOf(const QVariantMap &map, const QString &key)
{
    return map.value(key).toString().toUtf8();
}

// Maps a display-mode label to its position in the list, from None at 0 to Immed Param at 4; an
// unknown or empty label gives -1.
int displayModeCode(const QString &text)
{
    static const QStringList modes = {QStringLiteral("None"), QStringLiteral("Always"),
                                      QStringLiteral("Once"), QStringLiteral("Initial/Return"),
                                      QStringLiteral("Immed Param")};
    return int(modes.indexOf(text));
}

// Collects statements in call order, which is the order the protocol module later processes them;
// each set helper appends one statement of the form set, name, value.
class StatementList
{
public:
    QList<AttributeStatement> m_list;

    void add(std::initializer_list<StatementAtom> atoms) { m_list.append(AttributeStatement(atoms)); }
    void setInt(const char *name, qint64 v)
    {
        add({A::word("set"), A::word(name), A::integer_(v)});
    }
    void setReal(const char *name, float v) { add({A::word("set"), A::word(name), A::real_(v)}); }
    void setText(const char *name, const QByteArray &v)
    {
        add({A::word("set"), A::word(name), A::text_(v)});
    }
    // A label outside the list adds no statement at all; Once, for example, becomes set
    // Display_Mode 2.
    void displayMode(const QString &text)
    {
        const int code = displayModeCode(text);
        if (code >= 0)
            setInt("Display_Mode", code);
    }
};

// Appends one modline's statements for a numbered key or the nav pad. Each preset key is the
// prefix plus a field name, so prefix key3_modline2_ reads key3_modline2_gain. The nav pad gets no
// LED menu fields.
void composeModline(
    StatementList &s, const QVariantMap &preset, const QString &prefix, int m, bool nav)
{
    auto key = [&](const char *field) { return prefix + QLatin1String(field); };
    s.setInt("Modline", m);
    s.setInt("On", intOf(preset, key("enable")));
    QByteArray source = textOf(preset, key("source"));
    if (nav) {
        qCDebug(lcDevice).noquote()
            << "nav source" << QStringLiteral("\"%1\"").arg(QString::fromUtf8(source));
        // The device only knows the nav pad's increment source by this name.
        if (source == "Nav Y Inc-Dec")
            source = "Nav_Y_Inc-Dec";
    }
    s.setText("Source", source);
    s.setReal("Gain", realOf(preset, key("gain")));
    s.setReal("Offset", realOf(preset, key("offset")));
    s.setText("Table", textOf(preset, key("table")));
    s.setInt("Min", intOf(preset, key("min")));
    s.setInt("Max", intOf(preset, key("max")));
    s.setInt("Slew", intOf(preset, key("slew")));
    const QString destination = preset.value(key("destination")).toString();
    s.setText("Destination", destination.toUtf8());
    // Note destinations carry note, velocity and channel, CC carries the controller number and
    // channel, and Bank, Program and Pitch Bend carry only the channel; any other destination gets
    // none of these statements.
    if (destination == QLatin1String("Note Set") || destination == QLatin1String("Note Live")) {
        s.setInt("Note_Number", intOf(preset, key("note")));
        s.setInt("Note_Velocity", intOf(preset, key("velocity")));
        s.setInt("Channel", intOf(preset, key("channel")));
    } else if (destination == QLatin1String("CC")) {
        s.setInt("Control_Number", intOf(preset, key("cc")));
        s.setInt("Channel", intOf(preset, key("channel")));
    } else if (destination == QLatin1String("Bank") || destination == QLatin1String("Program") ||
               destination == QLatin1String("Pitch Bend")) {
        s.setInt("Channel", intOf(preset, key("channel")));
    }
    s.setText("Device", textOf(preset, key("device")));
    if (!nav) {
        s.setText("LED_Menu_Red", textOf(preset, key("ledred")));
        s.setText("LED_Menu_Green", textOf(preset, key("ledgreen")));
    }
    s.setInt("Display_Linked", intOf(preset, key("displaylinked")));
}
} // namespace

SysExComposer::SysExComposer(QObject *parent)
    : QObject(parent)
{
    slotGetEmbeddedVersion();
}

// Statement order: global settings, each key's sensor settings, the nav pad thresholds, then every
// preset with its keys and nav modlines. All fields before the preset loop come from the Global
// map of the settings document.
QList<AttributeStatement> SysExComposer::composeStatements(const QList<QVariantMap> &setlist,
                                                           const QVariantMap &settingsDocument)
{
    StatementList s;
    const QVariantMap global = settingsDocument.value(QStringLiteral("Global")).toMap();

    s.setInt("Key_Response", intOf(global, QStringLiteral("sensorresponse_checkbox")));
    s.setReal("Global_Gain", realOf(global, QStringLiteral("global_gain")));
    // Key_Mode is written only while adjacent key mode is off. Lockout takes precedence over
    // multiple, and with neither flag set no Key_Mode statement is emitted.
    if (!global.value(QStringLiteral("adjacentkeymode")).toBool()) {
        if (global.value(QStringLiteral("keylockoutmode")).toBool())
            s.setInt("Key_Mode", 0);
        else if (global.value(QStringLiteral("multiplekeymode")).toBool())
            s.setInt("Key_Mode", 1);
    }
    const qint64 backlight = intOf(global, QStringLiteral("backlighting_enable"));
    // The statement holds the inverse of the setting: backlighting_enable 0 gives EL_Mode 1, and
    // any other value gives 0.
    s.setInt("EL_Mode", backlight == 0 ? 1 : 0);
    qCDebug(lcDevice) << " ---------------- el" << backlight;
    s.setInt("ProgramChangeInput", 16);

    for (int n = 1; n <= trevasko::kKeyCount; ++n) {
        // Selects key n for the set statements that follow, which is why the six sensor fields
        // come right after it; their map keys look like key4_settings_xdead.
        s.add({A::word("set"), A::word("key"), A::word("keynum"), A::integer_(n)});
        const auto k = [n](const char *field) {
            return QStringLiteral("key%1_settings_%2").arg(n).arg(QLatin1String(field));
        };
        s.setInt("Dead_X", intOf(global, k("xdead")));
        s.setInt("Accel_X", intOf(global, k("xaccel")));
        s.setInt("Dead_Y", intOf(global, k("ydead")));
        s.setInt("Accel_Y", intOf(global, k("yaccel")));
        s.setInt("On_Sens", intOf(global, k("onthresh")));
        s.setInt("Off_Sens", intOf(global, k("offthresh")));
    }

    // Selects the nav pad, so the Accel_Y written after the thresholds applies to the nav pad and
    // not to the last numbered key.
    s.add({A::word("set"), A::word("key"), A::word("nav")});
    s.setInt("North_On_Thresh", intOf(global, QStringLiteral("nav_north_settings_onthresh")));
    s.setInt("North_Off_Thresh", intOf(global, QStringLiteral("nav_north_settings_offthresh")));
    s.setInt("South_On_Thresh", intOf(global, QStringLiteral("nav_south_settings_onthresh")));
    s.setInt("South_Off_Thresh", intOf(global, QStringLiteral("nav_south_settings_offthresh")));
    s.setInt("East_On_Thresh", intOf(global, QStringLiteral("nav_east_settings_onthresh")));
    s.setInt("East_Off_Thresh", intOf(global, QStringLiteral("nav_east_settings_offthresh")));
    s.setInt("West_On_Thresh", intOf(global, QStringLiteral("nav_west_settings_onthresh")));
    s.setInt("West_Off_Thresh", intOf(global, QStringLiteral("nav_west_settings_offthresh")));
    s.setInt("Accel_Y", intOf(global, QStringLiteral("nav_settings_yaccel")));

    for (int i = 0; i < setlist.size(); ++i) {
        const QVariantMap &preset = setlist[i];
        // Presets are numbered from 0 by their position in the list; the list index is the only
        // slot information used.
        s.add({A::word("preset"), A::integer_(i)});
        s.setText("Scene_Name", textOf(preset, QStringLiteral("preset_displayname")));
        for (int n = 1; n <= trevasko::kKeyCount; ++n) {
            // Per-preset key fields use a different naming from the global ones, for example
            // 3_key_name here against key3_settings_xdead above.
            s.add({A::word("key"), A::integer_(n)});
            s.setText("Key_Name", textOf(preset, QStringLiteral("%1_key_name").arg(n)));
            s.setText("Prefix_Name", textOf(preset, QStringLiteral("%1_key_prefix").arg(n)));
            s.displayMode(preset.value(QStringLiteral("%1_key_displaymode").arg(n)).toString());
            for (int m = 1; m <= trevasko::kModlineCount; ++m)
                composeModline(s, preset, QStringLiteral("key%1_modline%2_").arg(n).arg(m), m,
                               false);
        }
        // Inside a preset the nav pad is addressed as key 11; its fields use the nav_ prefix, and
        // its modlines pass nav as true.
        s.add({A::word("key"), A::integer_(11)});
        const qint64 navMode = intOf(preset, QStringLiteral("nav_modlinemode"));
        qCDebug(lcDevice) << "nav modline mode" << navMode;
        s.setInt("Nav_Modline_Mode", navMode);
        s.setText("Key_Name", textOf(preset, QStringLiteral("nav_name")));
        s.displayMode(preset.value(QStringLiteral("nav_displaymode")).toString());
        s.setText("Prefix_Name", textOf(preset, QStringLiteral("nav_prefix")));
        for (int m = 1; m <= trevasko::kModlineCount; ++m)
            composeModline(s, preset, QStringLiteral("nav_modline%1_").arg(m), m, true);
    }
    s.add({A::word("download")});
    return s.m_list;
}

StandaloneImages SysExComposer::buildImages(const QList<AttributeStatement> &statements,
                                            const QByteArray &exportName)
{
    // The protocol module keeps namespace-level state, so builds must run on the GUI thread only.
    TREVASKO_ASSERT_GUI_THREAD();
    // A fresh context for each build. It is freed before the images are read, because the images
    // are read from sysex::image and sysex::settings rather than from the context.
    sysex::ImageContext *context = sysex::trevasko_init();
    for (const AttributeStatement &statement : statements) {
        // One slot to spare beyond the limit. A statement longer than kMaxStatementAtoms is
        // skipped whole and logged, never truncated.
        sysex::Atom atoms[sysex::kMaxStatementAtoms + 1];
        const int count = int(statement.size());
        if (count > sysex::kMaxStatementAtoms) {
            qCWarning(lcDevice).noquote()
                << "WARNING: statement of" << count << "atoms ignored:" << statementText(statement);
            continue;
        }
        for (int i = 0; i < count; ++i) {
            const StatementAtom &a = statement[i];
            switch (a.kind) {
            case StatementAtom::Integer:
                atoms[i] = sysex::atom_long(a.integer);
                break;
            case StatementAtom::Real:
                atoms[i] = sysex::atom_float(a.real);
                break;
            case StatementAtom::Text:
                // Text atoms become symbols through gensym, which receives the NUL-terminated data
                // of the QByteArray.
                atoms[i] = sysex::atom_sym(sysex::gensym(a.text.constData()));
                break;
            }
        }
        // A bare download statement gets the export name appended as a second symbol when one is
        // given, which makes the module also write the debug export; every other statement goes
        // through unchanged.
        const bool plainDownload = count == 1 && statement[0].kind == StatementAtom::Text &&
                                   statement[0].text == "download";
        if (plainDownload && !exportName.isEmpty()) {
            const sysex::Atom named[2] = {atoms[0],
                                          sysex::atom_sym(sysex::gensym(exportName.constData()))};
            sysex::attribute_process(context, 2, named);
        } else {
            sysex::attribute_process(context, count, atoms);
        }
    }
    sysex::trevasko_free(context);

    // Either image stays empty when the module produced none, and sendImage treats an empty image
    // as not built.
    StandaloneImages images;
    if (sysex::image)
        images.presets =
            QByteArray(reinterpret_cast<const char *>(sysex::image), sysex::imageLength);
    if (sysex::settings)
        images.settings =
            QByteArray(reinterpret_cast<const char *>(sysex::settings), sysex::settingsLength);
    // The module's buffers are released only after copying, so one build's images cannot carry
    // over into the next.
    sysex::free_standalone_image();
    sysex::free_standalone_settings();
    return images;
}

QString SysExComposer::statementText(const AttributeStatement &statement)
{
    QStringList parts;
    for (int i = 0; i < statement.size(); ++i) {
        const StatementAtom &a = statement[i];
        switch (a.kind) {
        case StatementAtom::Integer:
            parts << QString::number(a.integer);
            break;
        case StatementAtom::Real:
            parts << QString::number(double(a.real)) + QLatin1Char('f');
            break;
        case StatementAtom::Text: {
            // Every word but a final value is a keyword of the statement.
            const bool value = i == statement.size() - 1 && statement.size() > 1;
            const QString text = QString::fromUtf8(a.text);
            // For example, set Source with the text LFO prints as set Source "LFO", while preset 0
            // stays unquoted because its last atom is an integer.
            parts << (value ? QStringLiteral("\"%1\"").arg(text) : text);
            break;
        }
        }
    }
    return parts.join(QLatin1Char(' '));
}

// bytes is cleared after the emit. This relies on the same-thread connection described at the
// signal: the send has finished with the pointer by the time emit returns.
void SysExComposer::sendImage(const char *messageID, QByteArray &bytes, const char *freeingLine)
{
    // An image the build did not produce is logged and skipped; the caller still sends the other
    // one.
    if (bytes.isEmpty()) {
        qCWarning(lcDevice).noquote() << "WARNING:" << messageID << "not built: nothing sent";
        return;
    }
    emit signalSendSysEx(QString::fromLatin1(messageID),
                         reinterpret_cast<unsigned char *>(bytes.data()), int(bytes.size()),
                         kDeviceDestination);
    qCDebug(lcDevice) << freeingLine;
    bytes.clear();
}

void SysExComposer::slotComposeAttributeListFromSetlist(QList<QVariantMap> setlist,
                                                        QVariantMap settingsMapGlobal)
{
    TREVASKO_ASSERT_GUI_THREAD();
    // The send waits with events running; a second click must not start a
    // composition over the module state the first one is still using.
    if (m_composing) {
        qCWarning(lcDevice)
            << "WARNING: Send To Trevasko ignored: the previous send is still running.";
        return;
    }
    // The flag is cleared only after both sends and the completion signal, since a send can run
    // events and re-enter this slot.
    m_composing = true;
    // No export name is passed, so the debug export is not written.
    StandaloneImages images = buildImages(composeStatements(setlist, settingsMapGlobal));
    sendImage("standalone presets image", images.presets, "freeing image");
    sendImage("standalone settings image", images.settings, "freeing settings");
    // Emitted even when neither image was built.
    emit signalUpdateComplete();
    m_composing = false;
}

void SysExComposer::slotGetEmbeddedVersion()
{
    TREVASKO_ASSERT_GUI_THREAD();
    // Reset first, so any failure below leaves the Not Found state and an empty firmware image,
    // which hasFirmware reports as false.
    m_embeddedBuild = -1;
    m_embeddedVersion = QStringLiteral("Not Found");
    m_firmwareImage.clear();

    QFile file(ResourcePaths::resourcesDir() + QStringLiteral("Trevasko.syx"));
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcDevice) << "WARNING: Trevasko.syx not found.";
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    sysex::ImageContext *context = sysex::trevasko_init();
    // The check fills context->file; build and version are copied from it before the context is
    // freed.
    const sysex::FirmwareFileCheck check = sysex::firmware_file_check(
        context, &context->file, reinterpret_cast<const unsigned char *>(bytes.constData()),
        int(bytes.size()));
    // Only a file that passes the check is kept, so slotUpdateFirmware never sends one that failed
    // it.
    if (check == sysex::FW_FILE_OK) {
        m_firmwareImage = bytes;
        m_embeddedBuild = context->file.build;
        m_embeddedVersion = QString::fromLatin1(context->file.version);
    } else {
        qCWarning(lcDevice).noquote()
            << "WARNING: Trevasko.syx" << sysex::firmware_file_check_text(check)
            << "- no firmware to offer.";
    }
    sysex::trevasko_free(context);
}

void SysExComposer::slotGetConnectedVersion(QByteArray reply)
{
    TREVASKO_ASSERT_GUI_THREAD();
    sysex::ImageContext *context = sysex::trevasko_init();
    // Each reply is read on its own, whatever an earlier message left behind.
    sysex::sx_init();
    // Together with sx_init, this resets the module's parser state and completion flag before the
    // reply is parsed.
    sysex::sysex_completion_flag_clear();
    sysex::trevasko_midi_process_all(context, &context->device,
                                     reinterpret_cast<const unsigned char *>(reply.constData()),
                                     int(reply.size()));
    // Whatever the parse left in context->device is taken, even when the reply held no version;
    // both values are copied before the context is freed.
    m_connectedBuild = context->device.build;
    m_connectedVersion = QString::fromLatin1(context->device.version);
    sysex::trevasko_free(context);
    // Carries both pairs; the embedded one is whatever the last slotGetEmbeddedVersion loaded.
    emit signalSendBuildNums(m_connectedBuild, m_connectedVersion, m_embeddedBuild,
                             m_embeddedVersion);
}

void SysExComposer::slotUpdateFirmware()
{
    TREVASKO_ASSERT_GUI_THREAD();
    if (m_firmwareImage.isEmpty()) {
        qCWarning(lcDevice) << "WARNING: no firmware file to send.";
        return;
    }
    // The image is not cleared after sending, so the firmware can be sent again.
    emit signalSendSysEx(QStringLiteral("update firmware"),
                         reinterpret_cast<unsigned char *>(m_firmwareImage.data()),
                         int(m_firmwareImage.size()), kDeviceDestination);
}
