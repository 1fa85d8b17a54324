#pragma once

#include "editor/ModlineForm.h"
#include "editor/ModlineRow.h"

// One modline row of a key window. What it shares with a nav pad row is
// ModlineRow's; a key row adds its form with the LED columns, its entries
// "key%1_modline%2_..." and the key's counter tables.
//
// Its model and chain are one of its KeyEngine's six, connected there; the
// model hands the LED modes to the engine's LED manager after every edit
// and recall.
class Modline : public ModlineRow
{
    Q_OBJECT
public:
    // model: a key row's model (its chain with Options::keyRow()), which
    // outlives the row.
    Modline(ModlineRowModel &model, const EngineServices &services, QWidget *parent = nullptr);
    // The same over a front kept by the row's owner view, which outlives
    // the row.
    Modline(ModlineRowFront &front, const EngineServices &services, QWidget *parent = nullptr);

    int keyIndex() const { return m_keyIndex; }
    // The form, every value page set up first.
    Ui_modlineForm &form()
    {
        m_form.buildEveryOutputPart();
        return m_form;
    }

private:
    void setUp();

    const int m_keyIndex;
    Ui_modlineForm m_form;
};
