/*
 * Drives the protocol module's receiver, firmware-file check, attribute statement interpreter and
 * composer with fuzz bytes. Reader turns raw bytes into atom values: small or wide integers, any
 * float bit pattern, and texts drawn mostly from kWords so statements match names the language
 * knows. Each protocol target makes its own context with trevasko_init and frees it with
 * trevasko_free. The statements target also releases the standalone image and settings after its
 * final download. The composer target maps a parsed JSON object to a setlist and a settings
 * document.
 */
#include "FuzzTargets.h"

#include "core/JsonReader.h"
#include "core/SystemNames.h"
#include "device/SysExComposer.h"
#include "sysex/AttributeLanguage.h"
#include "sysex/FirmwareIdentity.h"
#include "sysex/ImageBuilder.h"
#include "sysex/SysExCodec.h"
#include "sysex/SysExConsole.h"

#include <QByteArray>
#include <QVariant>

#include <cstring>

using namespace sysex;

namespace {
// Every word the language knows, and names from every table, so decoded
// statements reach the deep paths quickly.
const char *const kWords[] = {
    "set",
    "preset",
    "download",
    "key",
    "nav",
    "keynum",
    "Modline",
    "On",
    "Display_Mode",
    "Nav_Modline_Mode",
    "Key_Name",
    "Prefix_Name",
    "Dead_X",
    "Accel_X",
    "Dead_Y",
    "Accel_Y",
    "On_Sens",
    "Off_Sens",
    "Delta",
    "North_On_Thresh",
    "West_Off_Thresh",
    "Key_Mode",
    "Key_Response",
    "EL_Mode",
    "Pedal_Table",
    "pedalEdges",
    "pedalHysteresis",
    "pedalFilterLength",
    "Rot_Slew",
    "Global_Gain",
    "ProgramChangeInput",
    "Offset",
    "ProgramChangeChannelDIN",
    "Note_Channel",
    "Note_Velocity",
    "Velocity",
    "Note_Number",
    "Channel",
    "Control_Number",
    "MMC_Device_ID",
    "MMC_Function",
    "Garageband_Function",
    "HUI_Function",
    "HUI_Track",
    "Min",
    "Max",
    "Slew",
    "Source",
    "Device",
    "Bend_Device",
    "Destination",
    "Table",
    "Gain",
    "LED_Menu_Green",
    "LED_Menu_Red",
    "Display_Linked",
    "Scene_Name",
    "Modline 1 Output",
    "Modline 3 Output",
    "Modline 6 Output",
    "Pedal",
    "Nav Y",
    "Key 3 Pressed",
    "Other Key Pressed",
    "Nav_Y_Inc-Dec",
    "Pressure Live",
    "Toggle",
    trevasko::kDevicePort1Name.data(),
    trevasko::kExpanderName.data(),
    "CC",
    "Note Set",
    "Flash True",
    "Rewind",
    "Play",
    "",
    "\"",
    "\"AB",
};
// Text selectors below 0xF0 index kWords modulo this count, so every such selector picks a word,
// wrapping past the end.
constexpr int kWordCount = int(sizeof kWords / sizeof kWords[0]);
// Bounds the statements taken from one input, so an input of many short statements still ends
// quickly.
constexpr int kMaxStatements = 4000;

class Reader
{
public:
    Reader(const std::uint8_t *d, std::size_t n)
        : data(d)
        , size(n)
    {}
    bool atEnd() const { return pos >= size; }
    // Past the end every read yields 0 instead of failing, so integer() then gives -8 (kind 0 is
    // below 200, and 0 - 8) and text() gives the first word.
    std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
    std::int64_t integer()
    {
        // Mostly small numbers, sometimes wide ones.
        const std::uint8_t kind = byte();
        // Kinds 0 to 199 (most of the 256) give one byte minus 8, a value from -8 to 247.
        if (kind < 200)
            return std::int64_t(byte()) - 8;
        // Kinds 200 to 255 take eight bytes, most significant first, reaching any 64-bit value.
        std::int64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = (v << 8) | byte();
        return v;
    }
    float real()
    {
        std::uint32_t bits = 0;
        // Four bytes, most significant first, form the float's bit pattern, so NaN, infinities and
        // denormals all occur.
        for (int i = 0; i < 4; ++i)
            bits = (bits << 8) | byte();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    QByteArray text()
    {
        const std::uint8_t selector = byte();
        // Selectors 0xF0 to 0xFF give raw text instead of a word.
        if (selector < 0xF0)
            return QByteArray(kWords[selector % kWordCount]);
        // Three times the next byte, so 0 to 765 bytes, cut short where the input ends.
        const std::size_t length = byte() * 3u;
        QByteArray t;
        for (std::size_t i = 0; i < length && !atEnd(); ++i) {
            const char c = char(byte());
            // A zero byte becomes 'x' so the whole text survives being read as a C string.
            t.append(c == 0 ? 'x' : c);
        }
        return t;
    }

private:
    const std::uint8_t *data;
    std::size_t size;
    std::size_t pos = 0;
};

void feedReceiver(const std::uint8_t *data, std::size_t size)
{
    // A fresh context for each feed, with the receiver state and completion flag reset before the
    // bytes go in.
    ImageContext *context = trevasko_init();
    sx_init();
    sysex_completion_flag_clear();
    trevasko_midi_process_all(context, &context->device, data, int(size));
    trevasko_free(context);
}
} // namespace

int fuzzSysExReceiver(const std::uint8_t *data, std::size_t size)
{
    // Inputs over 1 MiB are skipped to keep each run short.
    if (size > 1 << 20)
        return 0;
    feedReceiver(data, size);
    // The same bytes behind a valid header and start byte, so they reach
    // the preamble and block states rather than dying in the header.
    QByteArray framed = QByteArray::fromHex("F0001B487A0100000000000000000000000001");
    framed.append(reinterpret_cast<const char *>(data), qsizetype(size));
    feedReceiver(reinterpret_cast<const std::uint8_t *>(framed.constData()),
                 std::size_t(framed.size()));
    return 0;
}

int fuzzFirmwareFile(const std::uint8_t *data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    ImageContext *context = trevasko_init();
    // The whole input goes through the load-time check as one file.
    firmware_file_check(context, &context->file, data, int(size));
    trevasko_free(context);
    return 0;
}

int fuzzAttributeStatements(const std::uint8_t *data, std::size_t size)
{
    Reader in(data, size);
    ImageContext *context = trevasko_init();
    QList<QByteArray> texts; // keep symbol texts alive while atoms point at them
    for (int n = 0; n < kMaxStatements && !in.atEnd(); ++n) {
        // Yields 0 to kMaxStatementAtoms + 1 atoms, so statements one longer than the limit also
        // reach the processor; the array holds exactly that many.
        const int count = in.byte() % (kMaxStatementAtoms + 2);
        Atom atoms[kMaxStatementAtoms + 1];
        for (int i = 0; i < count; ++i) {
            // Symbols take two of the four selector values, so they come half the time.
            switch (in.byte() % 4) {
            case 0:
                atoms[i] = atom_long(in.integer());
                break;
            case 1:
                atoms[i] = atom_float(in.real());
                break;
            default:
                atoms[i] = atom_sym(gensym(in.text().constData()));
                break;
            }
        }
        // A named download writes files under $HOME: the export has tests
        // of its own and stays out of fuzzing.
        if (count == 2 && atoms[0].a_type == A_SYM && atoms[1].a_type == A_SYM &&
            std::strcmp(atoms[0].a_w.w_sym, "download") == 0)
            continue;
        // Every statement runs on the same context, so what earlier statements set carries into
        // later ones.
        attribute_process(context, count, atoms);
    }
    // A closing bare download builds from whatever state the statements left.
    const Atom download = atom_sym(gensym("download"));
    attribute_process(context, 1, &download);
    trevasko_free(context);
    // Released after the context, so no input inherits another's standalone image or settings.
    free_standalone_image();
    free_standalone_settings();
    return 0;
}

int fuzzComposerInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 1 << 16)
        return 0;
    bool ok = false;
    const QVariant value = JsonReader().parse(
        QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), &ok);
    if (!ok)
        return 0;
    // An object: up to sixteen member objects are the setlist's presets; the
    // member "settings" (or the whole object) is the settings document.
    const QVariantMap map = value.toMap();
    QList<QVariantMap> setlist;
    // Only object-valued members count, in the map's key order, up to kSetlistSlotCount; a
    // top-level value that is not an object gives an empty map, so an empty setlist and empty
    // settings.
    for (auto it = map.cbegin(); it != map.cend() && setlist.size() < trevasko::kSetlistSlotCount;
         ++it) {
        if (it.value().typeId() == QMetaType::QVariantMap)
            setlist.append(it.value().toMap());
    }
    // A "settings" member that is not an object turns into an empty settings map.
    const QVariantMap settings = map.contains(QStringLiteral("settings"))
                                     ? map.value(QStringLiteral("settings")).toMap()
                                     : map;
    // Statements go straight into the image build; the result is dropped, so only crashes and
    // failed checks matter.
    SysExComposer::buildImages(SysExComposer::composeStatements(setlist, settings));
    return 0;
}
