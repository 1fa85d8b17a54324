#include "presets/HeldPreset.h"

#include "core/JsonReader.h"
#include "core/JsonWriter.h"

#include <QVariant>
#include <QtEndian>

#include <zlib.h>

#include <cstring>
#include <new>

namespace {

// Fast to make and fast to read back: every preset of a library is held at
// each read, and the text of every one is written at each save.
constexpr int kCompressionLevel = 1;

// A text is held compressed when that takes at most this share of it.
constexpr qsizetype kCompressedAtMostNum = 3;
constexpr qsizetype kCompressedAtMostDen = 4;

// qCompress's format: the text's length in four bytes, most significant
// first, then the zlib stream.
constexpr qsizetype kLengthBytes = 4;

// A zlib stream per thread, reset for each text rather than set up anew:
// setting up a deflate stream takes a few hundred kilobytes, which every
// preset of a library read would otherwise take and give back.
class Deflater
{
public:
    Deflater() { m_ready = deflateInit(&m_stream, kCompressionLevel) == Z_OK; }
    ~Deflater()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    // qCompress(text) at kCompressionLevel; empty when it failed.
    QByteArray compress(QByteArrayView text)
    {
        if (!m_ready || deflateReset(&m_stream) != Z_OK)
            return qCompress(reinterpret_cast<const uchar *>(text.data()), text.size(),
                             kCompressionLevel);
        const uLong bound = deflateBound(&m_stream, uLong(text.size()));
        QByteArray out(kLengthBytes + qsizetype(bound), Qt::Uninitialized);
        qToBigEndian(quint32(text.size()), out.data());
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
        m_stream.avail_in = uInt(text.size());
        m_stream.next_out = reinterpret_cast<Bytef *>(out.data() + kLengthBytes);
        m_stream.avail_out = uInt(bound);
        if (deflate(&m_stream, Z_FINISH) != Z_STREAM_END)
            return QByteArray();
        out.truncate(kLengthBytes + qsizetype(m_stream.total_out));
        return out;
    }

private:
    z_stream m_stream{};
    bool m_ready = false;
};

// The same for reading the texts back (qUncompress), straight into where
// the text goes.
class Inflater
{
public:
    Inflater() { m_ready = inflateInit(&m_stream) == Z_OK; }
    ~Inflater()
    {
        if (m_ready)
            inflateEnd(&m_stream);
    }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    // Writes the text of compressed, size bytes, to out; false when it
    // does not give exactly that.
    bool expand(const QByteArray &compressed, char *out, qsizetype size)
    {
        if (!m_ready || compressed.size() < kLengthBytes ||
            qFromBigEndian<quint32>(compressed.constData()) != quint32(size) ||
            inflateReset(&m_stream) != Z_OK)
            return false;
        m_stream.next_in =
            reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData() + kLengthBytes));
        m_stream.avail_in = uInt(compressed.size() - kLengthBytes);
        m_stream.next_out = reinterpret_cast<Bytef *>(out);
        m_stream.avail_out = uInt(size);
        return inflate(&m_stream, Z_FINISH) == Z_STREAM_END && m_stream.total_out == uLong(size);
    }

private:
    z_stream m_stream{};
    bool m_ready = false;
};

Deflater &deflater()
{
    thread_local Deflater stream;
    return stream;
}

Inflater &inflater()
{
    thread_local Inflater stream;
    return stream;
}

// A QVariant holding a held preset gives its entries to toMap() and to
// whatever converts it, the writer included.
void registerConversion()
{
    static const bool registered = QMetaType::registerConverter<HeldPreset, QVariantMap>(
        [](const HeldPreset &held) { return held.expanded(); });
    Q_UNUSED(registered);
}

} // namespace

std::optional<HeldPreset> HeldPreset::fromText(QByteArrayView text)
{
    QByteArrayView nameText;
    if (!text.startsWith('{') ||
        !JsonWriter::isWriterText(text, QByteArrayView("preset_name"), &nameText))
        return std::nullopt;
    registerConversion();
    auto data = std::make_shared<Data>();
    data->textSize = text.size();
    QByteArray compressed = deflater().compress(text);
    // Nothing comes back when compressing failed (out of memory): the text
    // is then held as it is.
    data->compressed = !compressed.isEmpty() && compressed.size() * kCompressedAtMostDen <=
                                                    text.size() * kCompressedAtMostNum;
    data->bytes = data->compressed ? std::move(compressed) : text.toByteArray();
    data->bytes.squeeze();
    // A text without escapes is its own characters, all ASCII; the rest is
    // the reader's, as the entries would give it.
    if (nameText.size() >= 2 && nameText.front() == '"' && !nameText.contains('\\'))
        data->name = QString::fromLatin1(nameText.sliced(1, nameText.size() - 2));
    else if (!nameText.isEmpty())
        data->name = JsonReader().parse(nameText).toString();
    HeldPreset held;
    held.m_data = std::move(data);
    return held;
}

QByteArray HeldPreset::text() const
{
    if (!m_data)
        return QByteArray();
    if (!m_data->compressed)
        return m_data->bytes;
    QByteArray text(m_data->textSize, Qt::Uninitialized);
    copyText(text.data());
    return text;
}

qsizetype HeldPreset::textSize() const
{
    return m_data ? m_data->textSize : 0;
}

void HeldPreset::copyText(char *out) const
{
    if (!m_data)
        return;
    if (!m_data->compressed) {
        std::memcpy(out, m_data->bytes.constData(), size_t(m_data->textSize));
        return;
    }
    // The only way it fails is for want of memory (the bytes are the
    // program's own); a text cut short must never pass for the preset.
    if (!inflater().expand(m_data->bytes, out, m_data->textSize))
        throw std::bad_alloc();
}

QString HeldPreset::name() const
{
    return m_data ? m_data->name : QString();
}

PresetMap HeldPreset::expanded() const
{
    if (!m_data)
        return PresetMap();
    return JsonReader().parse(text()).toMap();
}

PresetMap HeldPreset::expanded(JsonTextReader &reader) const
{
    if (!m_data)
        return PresetMap();
    return reader.parse(text()).toMap();
}

qsizetype HeldPreset::heldBytes() const
{
    return m_data ? qsizetype(sizeof(Data)) + m_data->bytes.capacity() + m_data->name.capacity() * 2
                  : 0;
}

bool operator==(const HeldPreset &a, const HeldPreset &b)
{
    return a.m_data == b.m_data || (a.m_data && b.m_data && a.text() == b.text());
}

PresetMap ExpandedPresets::expand(const HeldPreset &held)
{
    for (qsizetype i = 0; i < m_kept.size(); ++i) {
        if (m_kept.at(i).held.sharesTextWith(held)) {
            if (i > 0)
                m_kept.move(i, 0);
            return m_kept.constFirst().entries;
        }
    }
    if (m_kept.size() >= kKept)
        m_kept.removeLast();
    m_kept.prepend(Kept{held, held.expanded(m_reader)});
    return m_kept.constFirst().entries;
}
