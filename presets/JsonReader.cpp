#include "presets/JsonReader.h"

#include <QIODevice>
#include <QVariantList>
#include <QVariantMap>

#include <simdjson.h>

#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

static_assert(JsonReader::padding >= qsizetype(simdjson::SIMDJSON_PADDING));

namespace {

// Turns the parsed document into QVariants. Lives for one parse: the string
// views it caches point into the parser's own buffers.
class Converter
{
public:
    QVariant value(simdjson::dom::element element)
    {
        using Type = simdjson::dom::element_type;
        switch (element.type()) {
        case Type::OBJECT: {
            const size_t level = depth++;
            if (names.size() <= level)
                names.resize(level + 1);
            // Library files list members in key order, so inserting at the
            // end is constant time; any other order still lands right.
            std::map<QString, QVariant> members;
            size_t position = 0;
            for (simdjson::dom::key_value_pair member : simdjson::dom::object(element)) {
                members.insert_or_assign(members.end(), name(level, position, member.key),
                                         value(member.value));
                ++position;
            }
            --depth;
            return QVariant(QVariantMap(std::move(members)));
        }
        case Type::ARRAY: {
            QVariantList items;
            for (simdjson::dom::element item : simdjson::dom::array(element))
                items.append(value(item));
            return QVariant(items);
        }
        case Type::INT64: {
            const int64_t number = element.get_int64().value_unsafe();
            if (number < 0)
                return QVariant(qint64(number));
            return QVariant(quint64(number));
        }
        case Type::UINT64:
            return QVariant(quint64(element.get_uint64().value_unsafe()));
        case Type::DOUBLE:
            return QVariant(element.get_double().value_unsafe());
        case Type::STRING:
            return QVariant(text(element.get_string().value_unsafe()));
        case Type::BOOL:
            return QVariant(element.get_bool().value_unsafe());
        case Type::NULL_VALUE:
            break;
        }
        return QVariant();
    }

private:
    struct Name
    {
        std::string_view utf8;
        QString text;
    };

    // Objects at one depth (the presets of a library) usually list the same
    // names in the same order: the name at a position is first compared with
    // the one the previous object had there, which is cheaper than a lookup.
    QString name(size_t level, size_t position, std::string_view utf8)
    {
        // By index: nested objects may grow names meanwhile.
        std::vector<Name> &expected = names[level];
        if (position < expected.size() && expected[position].utf8 == utf8)
            return expected[position].text;
        QString result = text(utf8);
        if (position < expected.size())
            expected[position] = Name{utf8, result};
        else if (position == expected.size())
            expected.push_back(Name{utf8, result});
        return result;
    }

    // Entry names and menu texts repeat in every preset; long texts rarely
    // do and would only fill the table.
    static constexpr size_t longestShared = 64;

    QString text(std::string_view utf8)
    {
        if (utf8.size() > longestShared)
            return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        auto found = shared.find(utf8);
        if (found != shared.end())
            return found->second;
        QString result = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        shared.emplace(utf8, result);
        return result;
    }

    std::unordered_map<std::string_view, QString> shared;
    std::vector<std::vector<Name>> names;
    size_t depth = 0;
};

} // namespace

QVariant
JsonReader::parsePadded(const char *data, qsizetype size, qsizetype capacity, bool *ok) const
{
    // A parser per call: its buffers grow with the text (several times a
    // large library's size) and are released as soon as the text is read.
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    const simdjson::padded_string_view view(data, size_t(size), size_t(capacity));
    if (parser.parse(view).get(root) != simdjson::SUCCESS) {
        if (ok)
            *ok = false;
        return QVariant();
    }
    if (ok)
        *ok = true;
    return Converter().value(root);
}

QVariant JsonReader::parse(QByteArrayView text, bool *ok) const
{
    QByteArray padded(text.size() + padding, '\0');
    if (!text.isEmpty())
        std::memcpy(padded.data(), text.data(), size_t(text.size()));
    return parsePadded(padded.constData(), text.size(), padded.size(), ok);
}

QVariant JsonReader::read(QIODevice &device, bool *ok, qint64 *bytesRead) const
{
    QByteArray buffer;
    qsizetype size = 0;
    if (!device.isSequential()) {
        // One allocation with the parser's padding after the text, no copy.
        const qint64 expected = std::max<qint64>(device.size() - device.pos(), 0);
        buffer.resize(qsizetype(expected) + padding);
        while (size < expected) {
            const qint64 got = device.read(buffer.data() + size, expected - size);
            if (got <= 0)
                break;
            size += qsizetype(got);
        }
        std::memset(buffer.data() + size, 0, size_t(buffer.size() - size));
    }
    // A device that grew meanwhile, or a sequential one, is read to its end.
    const QByteArray rest = device.readAll();
    if (!rest.isEmpty()) {
        buffer.truncate(size);
        buffer.append(rest);
        size = buffer.size();
        buffer.append(QByteArray(padding, '\0'));
    }
    if (bytesRead)
        *bytesRead = size;
    if (buffer.size() < size + padding) {
        const qsizetype old = buffer.size();
        buffer.resize(size + padding);
        std::memset(buffer.data() + old, 0, size_t(buffer.size() - old));
    }
    return parsePadded(buffer.constData(), size, buffer.size(), ok);
}
