#include "presets/LibraryText.h"

#include "core/JsonWriter.h"
#include "core/ParallelParts.h"
#include "presets/HeldPreset.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace {

// Libraries from this many members on are written by as many threads as
// there are cores: expanding the held texts is most of a save.
constexpr size_t kMembersForThreads = 64;

struct Member
{
    QString name;
    const QVariant *value = nullptr;
    HeldPreset held;
    // The whole member, name and value, unless held: "\"name\" : value".
    QByteArray text;
    // Where its text begins in the file.
    qsizetype at = 0;
};

} // namespace

std::optional<QByteArray> LibraryText::compose(const PresetLibrary &library)
{
    const JsonWriter writer;
    std::vector<Member> members;
    members.reserve(size_t(library.size()));
    for (auto it = library.cbegin(); it != library.cend(); ++it) {
        Member member;
        member.name = it.key();
        member.value = &it.value();
        if (it.value().metaType() == QMetaType::fromType<HeldPreset>())
            member.held = it.value().value<HeldPreset>();
        members.push_back(std::move(member));
    }
    const size_t parts = members.size() >= kMembersForThreads ? ParallelParts::cores() : 1;
    // Each thread takes the next member not taken yet, so that a thread the
    // system holds back leaves its members to the others.
    std::atomic<size_t> next = 0;
    auto eachMember = [&members, &next](auto &&work) {
        for (size_t i = next.fetch_add(1, std::memory_order_relaxed); i < members.size();
             i = next.fetch_add(1, std::memory_order_relaxed))
            work(members[i]);
    };
    // A member not held is written as the only member of an object, which
    // puts it at the level it has in the file; the braces are dropped.
    std::atomic<bool> writable = true;
    ParallelParts::run(parts, [&](size_t) {
        eachMember([&](Member &member) {
            if (!writable.load(std::memory_order_relaxed))
                return;
            bool ok = false;
            if (member.held.isNull()) {
                const QByteArray object =
                    writer.serialize(QVariantMap{{member.name, *member.value}}, &ok);
                if (ok)
                    member.text = object.sliced(2, object.size() - 4);
            } else {
                member.text = writer.serialize(member.name, &ok) + " : ";
            }
            if (!ok)
                writable = false;
        });
    });
    if (!writable)
        return std::nullopt;
    qsizetype size = 4;
    for (Member &member : members) {
        if (size > 4)
            size += 2;
        member.at = size - 2;
        size += member.text.size() + member.held.textSize();
    }
    QByteArray text(size, Qt::Uninitialized);
    char *out = text.data();
    std::memcpy(out, "{ ", 2);
    std::memcpy(out + size - 2, " }", 2);
    next = 0;
    ParallelParts::run(parts, [&](size_t) {
        eachMember([out](const Member &member) {
            char *at = out + member.at;
            if (member.at > 2) {
                std::memcpy(at - 2, ", ", 2);
            }
            std::memcpy(at, member.text.constData(), size_t(member.text.size()));
            member.held.copyText(at + member.text.size());
        });
    });
    return text;
}
