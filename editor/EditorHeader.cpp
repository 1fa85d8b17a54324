#include "editor/EditorHeader.h"

#include "widgets/PrintableAsciiValidator.h"
#include "widgets/FieldValues.h"

EditorHeader::EditorHeader(const Widgets &widgets, const QString &entryPrefix)
    : m_widgets(widgets)
    , m_entryPrefix(entryPrefix)
{
    for (QLineEdit *edit : {widgets.boxName, widgets.windowName, widgets.prefix})
        edit->setValidator(new PrintableAsciiValidator(edit));
}

QString EditorHeader::fieldOf(const QObject *sender) const
{
    const Widgets &w = m_widgets;
    if (!sender)
        return QString();
    if (sender == w.boxName || sender == w.windowName)
        return QStringLiteral("name");
    if (sender == w.counterMin)
        return QStringLiteral("counter_min");
    if (sender == w.counterMax)
        return QStringLiteral("counter_max");
    if (sender == w.counterWrap)
        return QStringLiteral("counter_wrap");
    if (sender == w.prefix)
        return QStringLiteral("prefix");
    if (sender == w.displayMode)
        return QStringLiteral("displaymode");
    return QString();
}

QVariant EditorHeader::valueOf(const QObject *sender) const
{
    if (fieldOf(sender).isEmpty())
        return QVariant();
    return WidgetValues::stored(static_cast<const QWidget *>(sender));
}

void EditorHeader::recall(const QVariantMap &preset, bool hosted) const
{
    const Widgets &w = m_widgets;
    const auto value = [&](const char *field) {
        return preset.value(entryName(QLatin1String(field)));
    };
    WidgetValues::recall(w.boxName, value("name"));
    if (hosted) {
        WidgetValues::recall(w.counterMin, value("counter_min"));
        WidgetValues::recall(w.counterMax, value("counter_max"));
        WidgetValues::recall(w.counterWrap, value("counter_wrap"));
    }
    WidgetValues::recall(w.prefix, value("prefix"));
    WidgetValues::recall(w.windowName, value("name"));
    WidgetValues::recall(w.displayMode, value("displaymode"));
}

void EditorHeader::setCounterEnabled(bool hosted) const
{
    m_widgets.counterMin->setEnabled(hosted);
    m_widgets.counterMax->setEnabled(hosted);
    m_widgets.counterWrap->setEnabled(hosted);
}
