/*
 * Finds a form's fields by walking its widgets against a policy table, then reads and recalls
 * their values through FieldValues. bindForm splits the table into exact-name rows, hashed by
 * name, and all others, kept in table order; ruleFor uses both to find the lowest matching row
 * without comparing every row, and bindLate reuses that split. Each bound Field is appended to
 * m_fields, with its position in m_index for lookups by widget, and recallAll goes through
 * m_fields in binding order.
 */
#include "widgets/FieldBinder.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>

#include <cstring>

namespace {

bool isInternal(const QObject *object)
{
    return object->objectName().startsWith(QLatin1String("qt_"));
}

// Spin boxes, combo boxes and sliders are fields of their own; whatever
// they hold inside is theirs.
bool ownsItsChildren(const QWidget *widget)
{
    return qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSlider *>(widget);
}

void collect(QWidget *parent, QList<QWidget *> &found)
{
    for (QObject *child : parent->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        // A skipped internal widget's children are not visited either.
        if (!widget || isInternal(widget))
            continue;
        found.append(widget);
        // The owning widget itself is collected; only its children are left out.
        if (!ownsItsChildren(widget))
            collect(widget, found);
    }
}

bool matches(const FieldBinder::Rule &rule, FieldBinder::Change kind, const QString &name)
{
    // A rule of kind None matches a widget of any kind.
    if (rule.kind != FieldBinder::Change::None && rule.kind != kind)
        return false;
    if (*rule.name == '\0')
        return true;
    const QLatin1String wanted(rule.name);
    return rule.match == FieldBinder::Rule::Match::Exact ? name == wanted : name.contains(wanted);
}

} // namespace

FieldBinder::FieldBinder(const QString &noun)
    : m_noun(noun)
{}

QList<QWidget *> FieldBinder::walk(QWidget *root)
{
    QList<QWidget *> found;
    if (root)
        collect(root, found);
    return found;
}

FieldBinder::Change FieldBinder::changeOf(const QWidget *widget)
{
    // Exact class names only: a subclass of any of these gets None and is never bound by a table.
    // TextChanged is not listed, so a table-bound line edit gets TextEdited; a TextChanged field
    // comes only through bind.
    static const std::pair<const char *, Change> classes[] = {
        {"QSpinBox", Change::SpinValue},     {"QDoubleSpinBox", Change::DoubleValue},
        {"QSlider", Change::SliderValue},    {"QCheckBox", Change::Clicked},
        {"QComboBox", Change::CurrentIndex}, {"QLineEdit", Change::TextEdited},
        {"QRadioButton", Change::Toggled},
    };
    const char *name = widget->metaObject()->className();
    for (const auto &[className, change] : classes) {
        if (std::strcmp(name, className) == 0)
            return change;
    }
    return Change::None;
}

void FieldBinder::bindForm(QWidget *root, const QList<Rule> &table)
{
    m_table = table;
    // Only the table and its split are replaced; fields bound by an earlier bindForm stay in
    // m_fields.
    m_exactRows.clear();
    m_otherRows.clear();
    for (qsizetype i = 0; i < table.size(); ++i) {
        const Rule &rule = table.at(i);
        if (*rule.name != '\0' && rule.match == Rule::Match::Exact)
            m_exactRows[QString::fromLatin1(rule.name)].append(i);
        else
            m_otherRows.append(i);
    }
    for (QWidget *widget : walk(root))
        bindByTable(widget);
}

bool FieldBinder::bindLate(QWidget *widget)
{
    // With no form walked the table is empty, ruleFor finds nothing and this gives false.
    if (!widget || m_index.contains(widget))
        return false;
    return bindByTable(widget);
}

const FieldBinder::Rule *FieldBinder::ruleFor(Change change, const QString &name) const
{
    // first starts at the table size, meaning no row yet. Example: an exact row 5 and a Contains
    // row 2 both match "gain": the exact pass sets first to 5, the second pass still reaches row
    // 2, which decides; a matching row 7 would never be reached.
    qsizetype first = m_table.size();
    for (qsizetype i : m_exactRows.value(name)) {
        if (matches(m_table.at(i), change, name)) {
            first = i;
            break;
        }
    }
    for (qsizetype i : m_otherRows) {
        if (i >= first)
            break;
        if (matches(m_table.at(i), change, name)) {
            first = i;
            break;
        }
    }
    // Points into m_table, so it is valid until the next bindForm.
    return first == m_table.size() ? nullptr : &m_table.at(first);
}

bool FieldBinder::bindByTable(QWidget *widget)
{
    const Change change = changeOf(widget);
    if (change == Change::None)
        return false;
    const QString name = widget->objectName();
    const Rule *rule = ruleFor(change, name);
    // A first matching row with isField false keeps the widget unbound and hides every later row.
    if (!rule || !rule->isField)
        return false;
    bind({widget, *rule->field ? QString::fromLatin1(rule->field) : name, change, rule->scale,
          rule->connected, rule->stored, rule->recalled, rule->hostedOnly});
    return true;
}

void FieldBinder::bind(const Field &field)
{
    // The index is taken before the append, so it is the new field's position.
    m_index.insert(field.widget, m_fields.size());
    m_fields.append(field);
}

const FieldBinder::Field *FieldBinder::fieldOf(const QObject *widget) const
{
    const auto found = m_index.constFind(widget);
    // Points into m_fields; a later bind that appends may move it.
    return found == m_index.constEnd() ? nullptr : &m_fields.at(*found);
}

QVariant FieldBinder::valueOf(const Field &field) const
{
    return FieldValues::stored(field.widget, field.scale);
}

QString FieldBinder::nameOf(const QObject *widget) const
{
    const Field *field = fieldOf(widget);
    return field ? field->name : QString();
}

QVariant FieldBinder::valueOf(const QObject *widget) const
{
    const Field *field = fieldOf(widget);
    return field ? valueOf(*field) : QVariant();
}

void FieldBinder::recall(const Field &field, const QVariant &entry, const QString &entryName) const
{
    FieldValues::recall(field.widget, reader(entry, entryName), field.scale);
}

void FieldBinder::recallAll(const QVariantMap &preset, const QString &prefix, bool hosted) const
{
    for (const Field &field : m_fields) {
        if (!field.recalled || (field.hostedOnly && !hosted))
            continue;
        const QString entryName = prefix + field.name;
        // A missing entry gives an invalid QVariant, which the reader treats as missing without a
        // warning.
        recall(field, preset.value(entryName), entryName);
    }
}
