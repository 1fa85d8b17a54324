#pragma once

#include "editor/ModlineForm.h"
#include "editor/ModlineRow.h"

// One of the six rows of the nav pad's window. It stores, recalls and runs
// its chain as a key's row does (ModlineRow); it differs in its form (no
// LED columns), its entries "nav_modline%1_...", its chain (no counter
// tables, no increment destinations, no outputs back to a cooker or LEDs)
// and its widgets (the delay is stored in both modes, and the init value,
// init mode and delay are recalled in both).
//
// Its model and chain are one of the NavEngine's six, connected there.
class NavModline : public ModlineRow
{
    Q_OBJECT
public:
    // model: a nav row's model (its chain with Options::navRow()), which
    // outlives the row.
    NavModline(ModlineRowModel &model, const EngineServices &services, QWidget *parent = nullptr);
    // The same over a front kept by the row's owner view, which outlives
    // the row.
    NavModline(ModlineRowFront &front, const EngineServices &services, QWidget *parent = nullptr);

    // The form, every value page set up first.
    Ui_navModlineForm &form()
    {
        m_form.buildEveryOutputPart();
        return m_form;
    }

private:
    void setUp();

    Ui_navModlineForm m_form;
};
