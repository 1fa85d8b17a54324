/*
 * Checks the factory preset that the presets code builds for each mode: its size and value types,
 * the entries that only hosted mode has, and the values of each family of names. It also checks
 * the order in which entries are set against the sorted order of the map, how repeated builds
 * refill PresetInterface's defaultPresetMap, and that writing the preset to JSON and reading it
 * back gives the same map and the same text. FactoryPreset::entries gives the ordered list of name
 * and value pairs. FactoryPreset::setEntries fills a map from that list, and the two slotConstruct
 * slots of PresetInterface build defaultPresetMap.
 */
#include "presets/FactoryPreset.h"
#include "core/JsonReader.h"
#include "core/JsonWriter.h"
#include "presets/PresetInterface.h"
#include "presets/PresetValues.h"

#include <QTest>

namespace {

struct TypeCounts
{
    // Values are tallied by exact type, and "others" must stay 0. A bool, a long long or an
    // invalid variant would therefore fail the test.
    int integers = 0, texts = 0, reals = 0, others = 0;
};

TypeCounts countTypes(const QVariantMap &map)
{
    TypeCounts counts;
    for (const QVariant &value : map) {
        switch (value.metaType().id()) {
        case QMetaType::Int:
            ++counts.integers;
            break;
        case QMetaType::QString:
            ++counts.texts;
            break;
        case QMetaType::Double:
            ++counts.reals;
            break;
        default:
            ++counts.others;
        }
    }
    return counts;
}

// The hosted-only names are the key counter limits and wrap, the init value, init mode and delay
// entries, and every nav_counter_ name. For example, "3_key_counter_wrap" and
// "key1_modline1_initvalue" are hosted-only.
bool isHostedOnly(const QString &name)
{
    static const QStringList suffixes{"_key_counter_min", "_key_counter_max", "_key_counter_wrap",
                                      "_initvalue",       "_initmode",        "_delay"};
    if (name.startsWith("nav_counter_"))
        return true;
    for (const QString &suffix : suffixes) {
        if (name.endsWith(suffix))
            return true;
    }
    return false;
}

} // namespace

class TestFactoryPreset : public QObject
{
    Q_OBJECT

private slots:
    void countsAndTypes_data();
    void countsAndTypes();
    void standaloneIsHostedLessHostedOnlyEntries();
    void valuesOfTheFamilies();
    void orderOfSettingAndOfTheMap();
    void standaloneBuildEmptiesHostedBuildWritesInPlace();
    void writtenAndReadBackEqual();
};

void TestFactoryPreset::countsAndTypes_data()
{
    QTest::addColumn<bool>("hosted");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("integers");
    QTest::addColumn<int>("texts");
    QTest::addColumn<int>("reals");
    // Each row's counts add up: 793 + 551 + 66 = 1410 and 958 + 617 + 66 = 1641. Hosted mode has
    // 231 more entries, made of 165 integers and 66 texts, with the same number of reals.
    QTest::newRow("standalone") << false << 1410 << 793 << 551 << 66;
    QTest::newRow("hosted") << true << 1641 << 958 << 617 << 66;
}

void TestFactoryPreset::countsAndTypes()
{
    QFETCH(bool, hosted);
    QFETCH(int, entries);
    PresetInterface presets;
    if (hosted)
        presets.slotConstructDefaultHostedMap();
    else
        presets.slotConstructDefaultStandaloneMap();
    const QVariantMap map = presets.defaultPresetMap;
    QCOMPARE(map.size(), entries);
    const TypeCounts counts = countTypes(map);
    // QTEST compares the value with the column of the same name in the current row.
    QTEST(counts.integers, "integers");
    QTEST(counts.texts, "texts");
    QTEST(counts.reals, "reals");
    QCOMPARE(counts.others, 0);
    // Every name is set once: the ordered list has no repeats.
    const auto list = FactoryPreset::entries(hosted ? FactoryPreset::Mode::Hosted
                                                    : FactoryPreset::Mode::Standalone);
    QCOMPARE(list.size(), entries);
}

void TestFactoryPreset::standaloneIsHostedLessHostedOnlyEntries()
{
    QVariantMap standalone, hosted;
    FactoryPreset::setEntries(standalone, FactoryPreset::Mode::Standalone);
    FactoryPreset::setEntries(hosted, FactoryPreset::Mode::Hosted);
    int hostedOnly = 0;
    for (auto it = hosted.cbegin(); it != hosted.cend(); ++it) {
        if (isHostedOnly(it.key())) {
            ++hostedOnly;
            QVERIFY2(!standalone.contains(it.key()), qPrintable(it.key()));
        } else {
            QVERIFY2(standalone.contains(it.key()), qPrintable(it.key()));
            // The types are compared as well as the values, so an int and an equal double in the
            // two modes would not pass.
            QCOMPARE(standalone.value(it.key()).metaType(), it.value().metaType());
            QCOMPARE(standalone.value(it.key()), it.value());
        }
    }
    // The 231 hosted-only entries are exactly the difference 1641 - 1410, so the standalone preset
    // holds nothing else.
    QCOMPARE(hostedOnly, 231);
    QCOMPARE(standalone.size(), hosted.size() - 231);
    // The relative order of the shared entries is the same.
    QStringList shared;
    for (const auto &entry : FactoryPreset::entries(FactoryPreset::Mode::Hosted)) {
        if (!isHostedOnly(entry.first))
            shared.append(entry.first);
    }
    QStringList standaloneOrder;
    for (const auto &entry : FactoryPreset::entries(FactoryPreset::Mode::Standalone))
        standaloneOrder.append(entry.first);
    // The standalone order equals the hosted order with the hosted-only names taken out.
    QCOMPARE(standaloneOrder, shared);
}

void TestFactoryPreset::valuesOfTheFamilies()
{
    QVariantMap map;
    FactoryPreset::setEntries(map, FactoryPreset::Mode::Hosted);
    QCOMPARE(map.value("preset_name"), QVariant(QStringLiteral("Default Preset")));
    QCOMPARE(map.value("preset_displayname"), QVariant(QStringLiteral("DFLT")));
    QCOMPARE(map.value("1_key_name"), QVariant(QStringLiteral("1KEY")));
    QCOMPARE(map.value("9_key_name"), QVariant(QStringLiteral("9KEY")));
    // Key 10's name uses the digit 0, and the nav name repeats key 1's.
    QCOMPARE(map.value("10_key_name"), QVariant(QStringLiteral("0KEY")));
    QCOMPARE(map.value("nav_name"), QVariant(QStringLiteral("1KEY")));
    QCOMPARE(map.value("nav_modlinemode"), QVariant(1));
    QCOMPARE(map.value("nav_counter_max"), QVariant(127));
    QCOMPARE(map.value("3_key_counter_wrap"), QVariant(1));
    // The prefix is an empty string of type QString, not an invalid variant.
    QCOMPARE(map.value("3_key_prefix").metaType().id(), QMetaType::QString);
    QVERIFY(map.value("3_key_prefix").toString().isEmpty());
    QVERIFY(map.contains("nav_prefix") && map.value("nav_prefix").toString().isEmpty());

    int devices = 0;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString &name = it.key();
        // There are 66 device names: one for each of the six lines of the ten keys, plus one for
        // each of the six nav lines.
        if (name.contains("_device"))
            ++devices;
        if (name.endsWith("_gain"))
            QCOMPARE(it.value(), QVariant(1.0));
        if (name.endsWith("_oscroute"))
            QCOMPARE(it.value(), QVariant(QString()));
        if (name.startsWith("key")) {
            if (name.endsWith("_cc"))
                QCOMPARE(it.value(), QVariant(60));
            if (name.endsWith("_device"))
                QCOMPARE(it.value(), QVariant(QStringLiteral("TRCOM Port 1")));
        }
        // Nav lines differ from key lines: their cc is 1, their device is the expander, and they
        // have no LED entries.
        if (name.startsWith("nav_modline")) {
            QVERIFY2(!name.endsWith("_ledgreen") && !name.endsWith("_ledred"), qPrintable(name));
            if (name.endsWith("_cc"))
                QCOMPARE(it.value(), QVariant(1));
            if (name.endsWith("_device"))
                QCOMPARE(it.value(), QVariant(QStringLiteral("Trevasko Expander")));
        }
    }
    QCOMPARE(devices, 66);
    // Every block of every key equals key 1's first block, name aside.
    for (int k = 1; k <= 10; ++k) {
        for (int m = 1; m <= 6; ++m) {
            const QString prefix = QStringLiteral("key%1_modline%2_").arg(k).arg(m);
            int fields = 0;
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                if (it.key().startsWith(prefix)) {
                    ++fields;
                    QCOMPARE(it.value(), map.value("key1_modline1_" + it.key().mid(prefix.size())));
                }
            }
            QCOMPARE(fields, 24);
        }
    }
}

void TestFactoryPreset::orderOfSettingAndOfTheMap()
{
    const auto hosted = FactoryPreset::entries(FactoryPreset::Mode::Hosted);
    // Positions counted from 1 as the layout gives them.
    auto nameAt = [&](int position) { return hosted.at(position - 1).first; };
    QCOMPARE(nameAt(1), QStringLiteral("preset_name"));
    QCOMPARE(nameAt(2), QStringLiteral("preset_displayname"));
    QCOMPARE(nameAt(3), QStringLiteral("1_key_name"));
    QCOMPARE(nameAt(6), QStringLiteral("1_key_counter_min"));
    QCOMPARE(nameAt(9), QStringLiteral("key1_modline1_enable"));
    QCOMPARE(nameAt(10), QStringLiteral("key1_modline1_initvalue"));
    QCOMPARE(nameAt(3 + 150 * 9), QStringLiteral("10_key_name"));
    QCOMPARE(nameAt(3 + 150 * 9 + 6), QStringLiteral("key10_modline1_enable"));
    QCOMPARE(nameAt(1502), QStringLiteral("key10_modline6_displaylinked"));
    QCOMPARE(nameAt(1503), QStringLiteral("nav_name"));
    QCOMPARE(nameAt(1505), QStringLiteral("nav_modlinemode"));
    QCOMPARE(nameAt(1509), QStringLiteral("nav_counter_wrap"));
    QCOMPARE(nameAt(1510), QStringLiteral("nav_modline1_enable"));
    QCOMPARE(nameAt(1620), QStringLiteral("nav_modline6_enable"));
    QCOMPARE(nameAt(1641), QStringLiteral("nav_modline6_displaylinked"));

    QVariantMap hostedMap, standaloneMap;
    FactoryPreset::setEntries(hostedMap, FactoryPreset::Mode::Hosted);
    FactoryPreset::setEntries(standaloneMap, FactoryPreset::Mode::Standalone);
    const QStringList hostedKeys = hostedMap.keys();
    // The map sorts its names as strings. "10_key_" sorts before "1_key_" because '0' comes before
    // '_'. All digit-led names come before "key...", and "nav..." and "preset..." sort last.
    QCOMPARE(hostedKeys.mid(0, 5),
             (QStringList{"10_key_counter_max", "10_key_counter_min", "10_key_counter_wrap",
                          "10_key_displaymode", "10_key_name"}));
    QCOMPARE(hostedKeys.at(hostedKeys.indexOf("9_key_prefix") + 1),
             QStringLiteral("key10_modline1_bankmsb"));
    QCOMPARE(hostedKeys.mid(hostedKeys.size() - 3),
             (QStringList{"nav_prefix", "preset_displayname", "preset_name"}));
    // Standalone mode has no counter entries, so its first name is key 10's displaymode.
    QCOMPARE(standaloneMap.firstKey(), QStringLiteral("10_key_displaymode"));
    QCOMPARE(standaloneMap.lastKey(), QStringLiteral("preset_name"));
}

void TestFactoryPreset::standaloneBuildEmptiesHostedBuildWritesInPlace()
{
    PresetInterface presets;
    presets.slotConstructDefaultHostedMap();
    const QVariantMap hosted = presets.defaultPresetMap;
    // Building twice gives the same map. Building standalone after hosted gives 1410 entries, so
    // the standalone build starts from an empty map.
    presets.slotConstructDefaultHostedMap();
    QCOMPARE(presets.defaultPresetMap, hosted);

    presets.slotConstructDefaultStandaloneMap();
    QCOMPARE(presets.defaultPresetMap.size(), 1410);
    const QVariantMap standalone = presets.defaultPresetMap;
    presets.slotConstructDefaultStandaloneMap();
    QCOMPARE(presets.defaultPresetMap, standalone);

    presets.slotConstructDefaultHostedMap();
    QCOMPARE(presets.defaultPresetMap, hosted);

    // The hosted build keeps foreign entries and resets changed ones.
    presets.defaultPresetMap.insert("Preset_Name", 5);
    presets.defaultPresetMap.insert("key1_modline1_gain", QStringLiteral("loud"));
    presets.slotConstructDefaultHostedMap();
    QCOMPARE(presets.defaultPresetMap.size(), 1642);
    QCOMPARE(presets.defaultPresetMap.value("key1_modline1_gain"), QVariant(1.0));
    presets.slotConstructDefaultStandaloneMap();
    QCOMPARE(presets.defaultPresetMap, standalone);
}

void TestFactoryPreset::writtenAndReadBackEqual()
{
    for (auto mode : {FactoryPreset::Mode::Standalone, FactoryPreset::Mode::Hosted}) {
        QVariantMap factory;
        FactoryPreset::setEntries(factory, mode);
        const QByteArray text = JsonWriter().serialize(factory);
        // The writer puts everything on one line in the map's sorted order, so the text starts
        // with the first sorted name of each mode and ends with the two preset entries.
        QVERIFY(text.startsWith(mode == FactoryPreset::Mode::Hosted
                                    ? R"({ "10_key_counter_max" : 127, )"
                                    : R"({ "10_key_displaymode" : "None", )"));
        QVERIFY(
            text.endsWith(R"("preset_displayname" : "DFLT", "preset_name" : "Default Preset" })"));
        // The names must come back in the same order. Each value is compared with
        // PresetValues::equal rather than with QVariant equality.
        const QVariantMap back = JsonReader().parse(text).toMap();
        QCOMPARE(back.keys(), factory.keys());
        for (auto it = factory.cbegin(); it != factory.cend(); ++it)
            QVERIFY2(PresetValues::equal(back.value(it.key()), it.value()), qPrintable(it.key()));
        // Serializing the map that was read back must give the same bytes as the first write.
        QCOMPARE(JsonWriter().serialize(back), text);
    }
}

QTEST_MAIN(TestFactoryPreset)
#include "tst_factorypreset.moc"
