#pragma once

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

// The five curve tables a modline's table stage reads. The tables themselves
// are constant data shared by the whole program; each modline owns one
// Tables object only for the name lookup.
class Tables : public QObject
{
    Q_OBJECT
public:
    static constexpr int kEntries = 128;

    explicit Tables(QObject *parent = nullptr);

    // Exactly "Linear", "Sine", "Cosine", "Exponential" and "Logarithmic".
    const QMap<QString, const quint8 *> &curveTables() const { return m_curveTables; }

    // The 128 entries of a curve, or nullptr for any other name.
    const quint8 *table(const QString &name) const { return m_curveTables.value(name, nullptr); }

    // The curve's entry for input clamped to 0..127. A name that is no curve
    // would read a missing table, so the clamped input passes unchanged and
    // the first miss of each name is reported.
    int lookup(const QString &name, int input);

private:
    QMap<QString, const quint8 *> m_curveTables;
    QSet<QString> m_reportedNames;
};
