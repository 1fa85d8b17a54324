/*
 * Builds a nav row on either a model or an owner's front; both constructors end in setUp, which
 * lays out the row's nav form.
 */
#include "editor/NavModline.h"

NavModline::NavModline(ModlineRowModel &model, const EngineServices &services, QWidget *parent)
    : ModlineRow(model, services, parent)
{
    setUp();
}

NavModline::NavModline(ModlineRowFront &front, const EngineServices &services, QWidget *parent)
    : ModlineRow(front, services, parent)
{
    setUp();
}

void NavModline::setUp()
{
    // The form's setupUi takes the row's index, which the base constructor has already set.
    m_form.setupUi(formHost(), modlineIndex());
    attachForm(m_form, ModlineWidgets::Variant::navRow(),
               QSize(Ui_navModlineForm::kWidth, Ui_navModlineForm::kHeight));
}
