#include "presets/HeldPreset.h"

#include "core/JsonReader.h"
#include "core/JsonWriter.h"

#include <QVariant>

#include <cstring>
#include <new>

namespace {

// Fast to make and fast to read back: every preset of a library is held at
// each read, and the text of every one is written at each save.
constexpr int kCompressionLevel = 1;

// A text is held compressed when that takes at most this share of it.
constexpr qsizetype kCompressedAtMostNum = 3;
constexpr qsizetype kCompressedAtMostDen = 4;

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
    QByteArray compressed = qCompress(reinterpret_cast<const uchar *>(text.data()),
                                      qsizetype(text.size()), kCompressionLevel);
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
    QByteArray text = qUncompress(m_data->bytes);
    // The only way it fails is for want of memory; a text cut short must
    // never pass for the preset.
    if (text.size() != m_data->textSize)
        throw std::bad_alloc();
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
    const QByteArray text = this->text();
    std::memcpy(out, text.constData(), size_t(m_data->textSize));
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
    return m_data ? qsizetype(sizeof(Data)) + m_data->bytes.capacity() +
                        m_data->name.capacity() * 2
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
