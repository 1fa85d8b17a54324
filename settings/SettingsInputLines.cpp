// The inputs page: the device menus list the MIDI input lines' sources, and
// the value boxes show the lines' values.

#include "settings/MidiInputLines.h"
#include "settings/Settings.h"

#include <QComboBox>
#include <QSignalBlocker>

void Settings::fillDeviceMenus(const QStringList &names)
{
    if (!m_settingsWindow)
        return;
    const QVariantMap global = m_document.global();
    for (QComboBox *menu : std::as_const(m_inputDeviceMenus)) {
        // The program refills the menu: nothing is stored and no save is
        // started. The stored device is chosen again when it is offered; one
        // that is not plugged in stays stored for when it is.
        const QSignalBlocker blocker(menu);
        menu->clear();
        menu->addItems(names);
        const QVariant stored = global.value(menu->objectName());
        if (stored.typeId() == QMetaType::QString)
            selectExactText(menu, stored.toString());
        else
            menu->setCurrentIndex(-1);
    }
}

void Settings::showInputValue(int line, int value)
{
    if (isPageBuilt(Ui_settingsForm::InputPage))
        m_ui->midiRows[line].inputvalue->setValue(value);
}
