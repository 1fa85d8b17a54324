#pragma once

#include "editor/ModlineForm.h"
#include "editor/ModlineRow.h"

// One modline row of a key window. What it shares with a nav pad row is
// ModlineRow's; a key row adds its form with the LED columns, its entries
// "key%1_modline%2_...", the key's counter tables and its LED modes, which
// it announces after every edit and recall.
//
// The owner and the main window connect the engine to chain():
//   cooker.signalTransformSource    -> chain().slotTransformSource
//   chain().signalSetSource         -> cooker.slotSetSource
//   chain().hosted_signalSendModlineOutput -> cooker and LED manager
//   chain().hosted_signalSendParamDisplayOutput -> display manager
//   chain().hosted_signalYIncSet / XIncSet -> cooker
//   chain().hosted_signalCounter    -> the key's counter
//   key's counter value             -> chain().slotCounterReturn
//   chain()'s nine MIDI signals     -> the output formatter
class Modline : public ModlineRow
{
    Q_OBJECT
public:
    Modline(int keyIndex,
            int modlineIndex,
            const EngineServices &services,
            QWidget *parent = nullptr);

    int keyIndex() const { return m_keyIndex; }
    Ui_modlineForm &form() { return m_form; }

public slots:
    void slotCounterReturn(int i);

signals:
    void hosted_signalSetLEDMode(int modlineNum, const QString &greenMode, const QString &redMode);

protected:
    void announceRowSettings() override;

private:
    const int m_keyIndex;
    Ui_modlineForm m_form;
};
