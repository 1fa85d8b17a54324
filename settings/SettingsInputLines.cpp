// The device menus of the MIDI input lines and the lines' parameters.

#include "settings/Settings.h"

#include <QComboBox>
#include <QSignalBlocker>

void Settings::slotPopulateInputMenus(QMap<QString, MIDIEndpointRef> midiSources)
{
    // Only the names count: the lines match packets by their source's name.
    const QStringList names = midiSources.keys();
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
    // The lines follow what the menus now show, as they would after a save.
    slotSetMidiInputLineParams();
}

void Settings::slotSetMidiInputLineParams()
{
    for (int i = 0; i < kInputLineCount; ++i) {
        const Ui_settingsForm::MidiRow &row = m_ui.midiRows[i];
        MidiInput::Params params;
        params.enabled = row.enable->isChecked();
        params.device = row.device->currentText();
        params.channel = row.channel->value();
        params.messageType = row.messagetype->currentText();
        params.number = row.number->value();
        m_inputLines[size_t(i)].setParams(params);
    }
}

void Settings::slotShowInputValue(int line, int value)
{
    m_ui.midiRows[line].inputvalue->setValue(value);
}
