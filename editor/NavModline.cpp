#include "editor/NavModline.h"

NavModline::NavModline(ModlineRowModel &model, const EngineServices &services, QWidget *parent)
    : ModlineRow(model, services, parent)
{
    m_form.setupUi(formHost(), model.modlineIndex());
    attachForm(m_form, ModlineWidgets::Variant::navRow(),
               QSize(Ui_navModlineForm::kWidth, Ui_navModlineForm::kHeight));
}
