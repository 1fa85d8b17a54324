// Replays a fuzzer's seed corpus through its entry point, each file as it is
// and with deterministic mutations, then random bytes, so every build (g++
// included) runs the inputs under its sanitizers. A failed check or a
// sanitizer's report ends the run.
//
//   test_fuzz_replay <name>   the corpus of tests/fuzz/<name>/corpus
//   test_fuzz_replay          checks that every entry point has a corpus

#include "FuzzTargets.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cstdio>

namespace {

const QString kCorpora = QStringLiteral(FUZZ_CORPORA);

void run(FuzzEntry entry, const QByteArray &bytes)
{
    entry(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
}

QByteArray mutated(QByteArray bytes, QRandomGenerator &random)
{
    const int edits = 1 + int(random.bounded(4));
    for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
        const int at = int(random.bounded(quint32(bytes.size())));
        switch (random.bounded(4)) {
        case 0:
            bytes[at] = char(bytes[at] ^ (1 << random.bounded(8)));
            break;
        case 1:
            bytes[at] = char(random.bounded(256));
            break;
        case 2:
            bytes.remove(at, int(random.bounded(8)));
            break;
        default:
            bytes.insert(at, bytes.mid(int(random.bounded(quint32(bytes.size()))), 8));
            break;
        }
    }
    return bytes;
}

int replay(const char *name)
{
    const FuzzEntry entry = fuzzTarget(name);
    if (!entry) {
        std::fprintf(stderr, "no fuzz entry point named %s\n", name);
        return 1;
    }
    const QDir dir(kCorpora + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("/corpus"));
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no corpus in %s\n", qPrintable(dir.path()));
        return 1;
    }
    QRandomGenerator random(0x5eed);
    for (const QString &file : files) {
        QFile input(dir.filePath(file));
        if (!input.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(input.fileName()));
            return 1;
        }
        const QByteArray seed = input.readAll();
        // Said first, so a failure's report names its seed.
        std::fprintf(stderr, "%s\n", qPrintable(input.fileName()));
        run(entry, seed);
        for (int round = 0; round < 40 && !seed.isEmpty(); ++round)
            run(entry, mutated(seed, random));
    }
    for (int round = 0; round < 50; ++round) {
        QByteArray noise(int(random.bounded(600)), '\0');
        for (char &c : noise)
            c = char(random.bounded(256));
        run(entry, noise);
    }
    std::printf("%s: %lld files replayed\n", name, static_cast<long long>(files.size()));
    return 0;
}

int everyTargetHasCorpus()
{
    int missing = 0;
    for (const FuzzTarget &target : fuzzTargets()) {
        const QDir dir(kCorpora + QLatin1Char('/') + QLatin1String(target.name) +
                       QStringLiteral("/corpus"));
        if (dir.entryList(QDir::Files).isEmpty()) {
            std::fprintf(stderr, "%s has no corpus in %s\n", target.name, qPrintable(dir.path()));
            ++missing;
        }
    }
    return missing == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    fuzzQuiet();
    return argc > 1 ? replay(argv[1]) : everyTargetHasCorpus();
}
