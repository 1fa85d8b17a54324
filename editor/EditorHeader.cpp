/*
 * Ties the header widgets of a key or nav window to their preset entries through a FieldBinder,
 * and writes the engine's values back into the widgets. The constructor adds the validators and
 * binds each field once, in recall order. Change slots pass their sender to fieldOf and valueOf to
 * learn which entry changed and what it now holds. recall hands the preset and this editor's entry
 * prefix to the binder. show and setCounterEnabled work on the widgets directly.
 */
#include "editor/EditorHeader.h"

#include "widgets/PrintableAsciiValidator.h"

EditorHeader::EditorHeader(const Widgets &widgets, const QString &entryPrefix)
    : m_widgets(widgets)
    , m_entryPrefix(entryPrefix)
{
    // Each validator has its edit as parent, so Qt deletes it along with the edit.
    for (QLineEdit *edit : {widgets.boxName, widgets.windowName, widgets.prefix})
        edit->setValidator(new PrintableAsciiValidator(edit));
    using Change = FieldBinder::Change;
    // Both name widgets store the same "name" entry.
    const QString name = QStringLiteral("name");
    // The box name stores the user's typing only; the window name and the
    // prefix also what the program puts there (the box name's mirror).
    m_fields.bind({.widget = widgets.boxName, .name = name, .change = Change::TextEdited});
    // hostedOnly marks the counter fields, which connect and recall only in hosted mode.
    m_fields.bind({.widget = widgets.counterMin,
                   .name = QStringLiteral("counter_min"),
                   .change = Change::SpinValue,
                   .hostedOnly = true});
    m_fields.bind({.widget = widgets.counterMax,
                   .name = QStringLiteral("counter_max"),
                   .change = Change::SpinValue,
                   .hostedOnly = true});
    m_fields.bind({.widget = widgets.counterWrap,
                   .name = QStringLiteral("counter_wrap"),
                   .change = Change::Clicked,
                   .hostedOnly = true});
    m_fields.bind({.widget = widgets.prefix,
                   .name = QStringLiteral("prefix"),
                   .change = Change::TextChanged});
    m_fields.bind({.widget = widgets.windowName, .name = name, .change = Change::TextChanged});
    m_fields.bind({.widget = widgets.displayMode,
                   .name = QStringLiteral("displaymode"),
                   .change = Change::CurrentIndex});
}

QString EditorHeader::fieldOf(const QObject *sender) const
{
    return m_fields.nameOf(sender);
}

QVariant EditorHeader::valueOf(const QObject *sender) const
{
    return m_fields.valueOf(sender);
}

void EditorHeader::recall(const QVariantMap &preset, bool hosted) const
{
    m_fields.recallAll(preset, m_entryPrefix, hosted);
}

void EditorHeader::show(const Shown &shown) const
{
    const Widgets &w = m_widgets;
    w.boxName->setText(shown.name);
    // Without counter limits, the counter boxes keep the values they already show.
    if (shown.counter) {
        w.counterMin->setValue(shown.counter->min);
        w.counterMax->setValue(shown.counter->max);
        w.counterWrap->setChecked(shown.counter->wrap);
    }
    w.prefix->setText(shown.prefix);
    w.windowName->setText(shown.name);
    // When no item matches exactly, findText returns -1, and setting that index leaves the combo
    // box with no current item.
    w.displayMode->setCurrentIndex(
        w.displayMode->findText(shown.displayMode, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void EditorHeader::setCounterEnabled(bool hosted) const
{
    m_widgets.counterMin->setEnabled(hosted);
    m_widgets.counterMax->setEnabled(hosted);
    m_widgets.counterWrap->setEnabled(hosted);
}
